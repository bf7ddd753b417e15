// libsoup hands over the connection after "101 Switching Protocols"; from there the frames go
// through remote::FrameReader and remote::SendQueue, and nothing else holds a phone's bytes.

#include "platform/gtk/gtk.remote_channel.hpp"

#include "remote/phone_message.hpp"

namespace rivo::shell::gtk {
namespace {

// A phone that went away without a word (out of Wi-Fi range) is noticed within a minute: it is
// pinged every 20 s, and one that has sent nothing, not even a pong, for 50 s is cut off.
constexpr std::int64_t k_ping_every_ms = 20'000;
constexpr std::int64_t k_silent_for_ms = 50'000;
// After the player's close, the phone's own close is awaited this long.
constexpr std::int64_t k_close_wait_ms = 2'000;
// Reads per wake-up, so one busy phone cannot starve the session's clock.
constexpr int k_reads_per_wake = 8;

std::int64_t now_ms() { return g_get_monotonic_time() / 1000; }

void destroy_source(GSource *&source) {
  if (!source) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}

} // namespace

PhoneChannel::PhoneChannel(GIOStream *stream, Events events)
    : m_stream(G_IO_STREAM(g_object_ref(stream))),
      m_in(G_POLLABLE_INPUT_STREAM(g_io_stream_get_input_stream(stream))),
      m_out(G_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(stream))),
      m_events(std::move(events)), m_reader(remote::k_longest_message), m_heard_ms(now_ms()),
      m_pinged_ms(m_heard_ms) {
  m_read_source = g_pollable_input_stream_create_source(m_in, nullptr);
  g_source_set_callback(m_read_source, G_SOURCE_FUNC(on_readable), this, nullptr);
  g_source_attach(m_read_source, nullptr);
  m_timer = g_timeout_source_new(1000);
  g_source_set_callback(m_timer, on_tick, this, nullptr);
  g_source_attach(m_timer, nullptr);
}

PhoneChannel::~PhoneChannel() {
  m_events.closed = nullptr;
  finish();
  g_object_unref(m_stream);
}

void PhoneChannel::send(std::string_view text, remote::SendQueue::Kind kind) {
  if (m_state != State::open) return;
  queue(remote::server_frame(remote::Opcode::text, text), kind);
}

void PhoneChannel::queue(std::string frame, remote::SendQueue::Kind kind) {
  // Everything for this phone waits in one bounded queue: a phone that does not read is cut off
  // instead of the player holding what it will not take.
  if (!m_queue.push(std::move(frame), kind)) return finish();
  flush();
}

void PhoneChannel::close(std::uint16_t code, std::string_view reason) {
  if (m_state != State::open) return;
  m_state = State::closing;
  m_close_by_ms = now_ms() + k_close_wait_ms;
  queue(remote::close_frame(code, reason), remote::SendQueue::Kind::close);
}

void PhoneChannel::close_now(std::uint16_t code, std::string_view reason) {
  if (m_state == State::open) {
    m_state = State::closing;
    m_queue.push(remote::close_frame(code, reason), remote::SendQueue::Kind::close);
    flush();
  }
  finish();
}

gboolean PhoneChannel::on_readable(GObject *, gpointer self) {
  return static_cast<PhoneChannel *>(self)->read_some();
}

gboolean PhoneChannel::read_some() {
  char buffer[4096];
  for (int round = 0; round < k_reads_per_wake && m_state != State::closed; ++round) {
    GError *raw_error = nullptr;
    const gssize got =
        g_pollable_input_stream_read_nonblocking(m_in, buffer, sizeof buffer, nullptr, &raw_error);
    if (got < 0) {
      const bool later = g_error_matches(raw_error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
      g_error_free(raw_error);
      if (later) return G_SOURCE_CONTINUE;
      finish();
      return G_SOURCE_REMOVE;
    }
    if (got == 0) {
      finish();
      return G_SOURCE_REMOVE;
    }
    m_heard_ms = now_ms();
    for (const auto &event : m_reader.feed({buffer, static_cast<std::size_t>(got)})) {
      handle(event);
    }
    if (m_reader.done()) {
      // Nothing more is read from a phone that closed or broke a rule.
      if (m_read_source) {
        g_source_unref(m_read_source);
        m_read_source = nullptr;
      }
      return G_SOURCE_REMOVE;
    }
  }
  return m_state == State::closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void PhoneChannel::handle(const remote::ChannelEvent &event) {
  using Kind = remote::ChannelEvent::Kind;
  switch (event.kind) {
  case Kind::text:
    if (m_state == State::open && m_events.text) m_events.text(event.payload);
    break;
  case Kind::ping:
    if (m_state == State::open) {
      queue(remote::server_frame(remote::Opcode::pong, event.payload),
            remote::SendQueue::Kind::pong);
    }
    break;
  case Kind::pong:
    break;
  case Kind::close:
    m_phone_closed = true;
    if (m_state == State::open) {
      m_state = State::closing;
      m_close_by_ms = now_ms() + k_close_wait_ms;
      // The phone's code is echoed, as the protocol asks.
      queue(event.code == remote::k_close_no_code ? remote::server_frame(remote::Opcode::close, {})
                                                  : remote::close_frame(event.code, {}),
            remote::SendQueue::Kind::close);
    } else {
      flush();
    }
    break;
  case Kind::fault: {
    const char *reason = event.code == remote::k_close_too_big  ? "message too large"
                         : event.code == remote::k_close_binary ? "text messages only"
                                                                : "not a WebSocket frame";
    close(event.code, reason);
    break;
  }
  }
}

gboolean PhoneChannel::on_writable(GObject *, gpointer self) {
  auto *channel = static_cast<PhoneChannel *>(self);
  channel->flush();
  return G_SOURCE_CONTINUE;
}

void PhoneChannel::flush() {
  while (m_state != State::closed && !m_queue.empty()) {
    const std::string_view next = m_queue.next();
    GError *raw_error = nullptr;
    const gssize wrote = g_pollable_output_stream_write_nonblocking(m_out, next.data(), next.size(),
                                                                    nullptr, &raw_error);
    if (wrote < 0) {
      const bool later = g_error_matches(raw_error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
      g_error_free(raw_error);
      if (!later) return finish();
      if (!m_write_source) {
        m_write_source = g_pollable_output_stream_create_source(m_out, nullptr);
        g_source_set_callback(m_write_source, G_SOURCE_FUNC(on_writable), this, nullptr);
        g_source_attach(m_write_source, nullptr);
      }
      return;
    }
    m_queue.written(static_cast<std::size_t>(wrote));
  }
  destroy_source(m_write_source);
  if (m_state == State::closing && m_phone_closed && m_queue.empty()) finish();
}

gboolean PhoneChannel::on_tick(gpointer self) {
  static_cast<PhoneChannel *>(self)->tick();
  return G_SOURCE_CONTINUE;
}

void PhoneChannel::tick() {
  const std::int64_t now = now_ms();
  if (m_state == State::closing && now >= m_close_by_ms) return finish();
  if (m_state != State::open) return;
  if (now - m_heard_ms >= k_silent_for_ms) return finish();
  if (now - m_pinged_ms >= k_ping_every_ms) {
    m_pinged_ms = now;
    queue(remote::server_frame(remote::Opcode::ping, {}), remote::SendQueue::Kind::ping);
  }
}

void PhoneChannel::finish() {
  if (m_state == State::closed) return;
  m_state = State::closed;
  destroy_source(m_read_source);
  destroy_source(m_write_source);
  destroy_source(m_timer);
  g_io_stream_close(m_stream, nullptr, nullptr);
  if (auto closed = std::move(m_events.closed)) closed();
}

} // namespace rivo::shell::gtk
