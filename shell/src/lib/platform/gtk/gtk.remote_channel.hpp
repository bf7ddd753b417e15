#pragma once
// One phone's live channel after the handshake: the frames are read and written here on the
// stolen connection, so that what a phone may make the player hold is bounded by the plain
// reader and queue of remote/ (one message in, a few dozen unread frames out).

#include "remote/frames.hpp"
#include "remote/send_queue.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rivo::shell::gtk {

class PhoneChannel {
public:
  struct Events {
    std::function<void(std::string)> text; // a whole text message from the phone
    std::function<void()> closed;          // once, when the connection is gone
  };

  /// Takes a reference to `stream`, whose streams must be pollable.
  PhoneChannel(GIOStream *stream, Events events);
  ~PhoneChannel();
  PhoneChannel(const PhoneChannel &) = delete;
  PhoneChannel &operator=(const PhoneChannel &) = delete;

  bool open() const { return m_state == State::open; }
  /// Queues a text message; a phone that leaves too much unread is cut off.
  void send(std::string_view text, remote::SendQueue::Kind kind);
  /// Says goodbye with `code` and waits a moment for the phone's own close.
  void close(std::uint16_t code, std::string_view reason);
  /// Says goodbye with `code` if the connection takes it at once, and ends the connection now.
  void close_now(std::uint16_t code, std::string_view reason);

private:
  enum class State { open, closing, closed };

  static gboolean on_readable(GObject *, gpointer self);
  static gboolean on_writable(GObject *, gpointer self);
  static gboolean on_tick(gpointer self);

  gboolean read_some();
  void handle(const remote::ChannelEvent &event);
  void queue(std::string frame, remote::SendQueue::Kind kind);
  void flush();
  void tick();
  void finish();

  GIOStream *m_stream;
  GPollableInputStream *m_in;
  GPollableOutputStream *m_out;
  GSource *m_read_source = nullptr;
  GSource *m_write_source = nullptr;
  GSource *m_timer = nullptr;
  Events m_events;
  remote::FrameReader m_reader;
  remote::SendQueue m_queue;
  State m_state = State::open;
  bool m_phone_closed = false;
  std::int64_t m_heard_ms;
  std::int64_t m_pinged_ms;
  std::int64_t m_close_by_ms = 0;
};

} // namespace rivo::shell::gtk
