// libsoup's side of the phone remote. Every decision (which file, which handshake, which message,
// how long and how many) is made by the plain checks of remote/; nothing here writes a code or a
// message to the log. libsoup serves the HTTP requests; after the handshake the connection is
// taken over by PhoneChannel.

#include "platform/gtk/gtk.remote_server.hpp"

#include "pages/serving.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_channel = "/ws";
constexpr const char *k_kind_key = "rivo-phone-kind";
constexpr const char *k_request_key = "rivo-request";
// How long a refused connection stays half-closed so that its peer reads the refusal.
constexpr guint k_linger_ms = 1000;

// Monotonic time does not jump when the clock is set, so the limits measured with it hold. It
// comes in microseconds: 2,500,000 becomes 2,500 ms.
std::int64_t now_ms() { return g_get_monotonic_time() / 1000; }

// This libsoup keeps a kept-alive connection open after its client has closed it, so every
// answer ends its connection.
void end_after_answer(SoupServerMessage *message) {
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection",
                               "close");
}

void answer_status(SoupServerMessage *message, guint status, std::string_view text) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY,
                                   text.data(), text.size());
  end_after_answer(message);
}

std::string header(SoupServerMessage *message, const char *name) {
  const char *value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
  return value ? value : "";
}

std::uint64_t request_id(SoupServerMessage *message) {
  return static_cast<std::uint64_t>(
      reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(message), k_request_key)));
}

/// Listens on every IPv4 address at `port` with room for a burst of connections: libsoup's own
/// listen keeps only 10 waiting, and a connection beyond them waits out the system's retries of
/// its opening (1, 3, 7, 15 s…) before the player ever sees it, to answer or refuse it.
bool listen_on(SoupServer *server, int port, GError **error) {
  object_ptr<GSocket> socket{
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, error)};
  if (!socket) return false;
  g_socket_set_listen_backlog(socket.get(), remote::k_waiting_connections);
  object_ptr<GInetAddress> any{g_inet_address_new_any(G_SOCKET_FAMILY_IPV4)};
  object_ptr<GSocketAddress> address{
      g_inet_socket_address_new(any.get(), static_cast<guint16>(port))};
  return g_socket_bind(socket.get(), address.get(), TRUE, error) &&
         g_socket_listen(socket.get(), error) &&
         soup_server_listen_socket(server, socket.get(), static_cast<SoupServerListenOptions>(0),
                                   error);
}

} // namespace

RemoteServer::RemoteServer(const pages::EmbeddedAssetTable &pages, Commands commands)
    : m_pages(pages), m_commands(std::move(commands)) {}

RemoteServer::~RemoteServer() { stop(); }

std::optional<std::string> RemoteServer::listen(int port) {
  stop();
  auto *server =
      SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "RIVO-Remote", nullptr));
  soup_server_add_handler(server, nullptr, on_file, this, nullptr);
  soup_server_add_handler(server, k_channel, on_handshake, this, nullptr);
  g_signal_connect(server, "request-started", G_CALLBACK(on_request_started), this);
  g_signal_connect(server, "request-finished", G_CALLBACK(on_request_ended), this);
  g_signal_connect(server, "request-aborted", G_CALLBACK(on_request_ended), this);
  GError *raw_error = nullptr;
  if (!listen_on(server, port, &raw_error)) {
    error_ptr error{raw_error};
    g_signal_handlers_disconnect_by_data(server, this);
    g_object_unref(server);
    return std::string("port ") + std::to_string(port) + " cannot be used: " + error->message;
  }
  m_server = server;
  m_tick = g_timeout_add(500, on_tick, this);
  return std::nullopt;
}

void RemoteServer::stop() {
  close_all(remote::k_close_going_away, "the remote was switched off");
  if (m_tick) g_source_remove(m_tick);
  m_tick = 0;
  if (m_refusing) g_source_remove(m_refusing);
  m_refusing = 0;
  m_refused.clear();
  if (!m_server) return;
  g_signal_handlers_disconnect_by_data(m_server, this);
  for (auto &[id, message] : m_requests) {
    g_signal_handlers_disconnect_by_data(message, this);
    g_object_unref(message);
  }
  m_requests.clear();
  m_watch = {};
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
  m_server = nullptr;
}

std::size_t RemoteServer::phones() const {
  std::size_t open = 0;
  for (const auto &[id, phone] : m_phones) open += phone.channel->open() ? 1 : 0;
  return open;
}

void RemoteServer::use_codes(remote::PairingCodes codes, bool revoke) {
  m_codes = std::move(codes);
  if (!revoke) return;
  std::vector<std::uint64_t> ids;
  for (const auto &[id, phone] : m_phones) ids.push_back(id);
  for (const auto id : ids) {
    const auto found = m_phones.find(id);
    if (found != m_phones.end()) {
      found->second.channel->close(remote::k_close_new_code, "the code was renewed");
    }
  }
}

void RemoteServer::publish(std::string state) {
  m_state = std::move(state);
  std::vector<std::uint64_t> ids;
  for (const auto &[id, phone] : m_phones) ids.push_back(id);
  for (const auto id : ids) send(id, m_state, remote::SendQueue::Kind::state);
}

void RemoteServer::close_all(gushort code, const char *reason) {
  auto phones = std::move(m_phones);
  m_phones.clear();
  for (auto &[id, phone] : phones) phone.channel->close_now(code, reason);
}

void RemoteServer::on_request_started(SoupServer *, SoupServerMessage *message, gpointer self) {
  static_cast<RemoteServer *>(self)->watch(message);
}

void RemoteServer::watch(SoupServerMessage *message) {
  const std::uint64_t id = ++m_last_request;
  g_object_set_data(G_OBJECT(message), k_request_key,
                    reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(id)));
  m_requests.emplace(id, SOUP_SERVER_MESSAGE(g_object_ref(message)));
  const char *address = soup_server_message_get_remote_host(message);
  if (!m_watch.admit(id, address ? address : "", now_ms())) {
    // Too many open at once: refused on the next turn, outside libsoup's own emission.
    m_refused.push_back({id, &remote::k_too_busy});
    if (!m_refusing) m_refusing = g_idle_add(on_refusing, this);
    return;
  }
  g_signal_connect(message, "got-headers", G_CALLBACK(on_got_headers), this);
}

void RemoteServer::on_got_headers(SoupServerMessage *message, gpointer self) {
  static_cast<RemoteServer *>(self)->headers_in(message);
}

void RemoteServer::headers_in(SoupServerMessage *message) {
  m_watch.headers_read(request_id(message), now_ms());
  SoupMessageHeaders *headers = soup_server_message_get_request_headers(message);
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  std::optional<std::uint64_t> length;
  if (encoding == SOUP_ENCODING_CONTENT_LENGTH) {
    length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  }
  const char *method = soup_server_message_get_method(message);
  // libsoup would read the whole body before any handler sees the request.
  if (const auto refusal =
          remote::body_refusal(method ? method : "", length, encoding == SOUP_ENCODING_CHUNKED)) {
    drop_request(message, &*refusal);
  }
}

void RemoteServer::on_request_ended(SoupServer *, SoupServerMessage *message, gpointer self) {
  static_cast<RemoteServer *>(self)->forget_request(message);
}

void RemoteServer::forget_request(SoupServerMessage *message) {
  const std::uint64_t id = request_id(message);
  m_watch.done(id);
  const auto found = m_requests.find(id);
  if (found == m_requests.end()) return;
  g_signal_handlers_disconnect_by_data(found->second, this);
  g_object_unref(found->second);
  m_requests.erase(found);
}

void RemoteServer::drop_request(SoupServerMessage *message, const remote::EarlyRefusal *refusal) {
  object_ptr<SoupServerMessage> held{SOUP_SERVER_MESSAGE(g_object_ref(message))};
  GSocket *socket = soup_server_message_get_socket(message);
  object_ptr<GIOStream> stream{soup_server_message_steal_connection(message)};
  if (!stream) {
    // Its connection is not set up yet (a loaded machine): tried again on the next tick.
    m_refused.push_back({request_id(message), refusal});
    return;
  }
  forget_request(message);
  GOutputStream *out = g_io_stream_get_output_stream(stream.get());
  if (!refusal || !G_IS_POLLABLE_OUTPUT_STREAM(out) || !socket ||
      *m_lingering >= remote::k_most_open_requests) {
    g_io_stream_close(stream.get(), nullptr, nullptr);
    return;
  }
  // A few bytes into an empty connection: they go at once or not at all.
  const std::string answer = remote::raw_refusal(*refusal);
  g_pollable_output_stream_write_nonblocking(G_POLLABLE_OUTPUT_STREAM(out), answer.data(),
                                             answer.size(), nullptr, nullptr);
  // Closing with the peer's unread body in the socket would reset the connection and lose the
  // answer: the sending side ends now, the socket a moment later, and the body is never read.
  g_socket_shutdown(socket, FALSE, TRUE, nullptr);
  struct Lingering {
    GIOStream *stream;
    std::shared_ptr<std::size_t> count; // outlives the server, which may stop meanwhile
  };
  ++*m_lingering;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, k_linger_ms, [](gpointer) { return G_SOURCE_REMOVE; },
      new Lingering{stream.release(), m_lingering},
      [](gpointer data) {
        const std::unique_ptr<Lingering> lingering{static_cast<Lingering *>(data)};
        g_io_stream_close(lingering->stream, nullptr, nullptr);
        g_object_unref(lingering->stream);
        --*lingering->count;
      });
}

gboolean RemoteServer::on_refusing(gpointer self) {
  auto *server = static_cast<RemoteServer *>(self);
  server->m_refusing = 0;
  server->refuse_pending();
  return G_SOURCE_REMOVE;
}

void RemoteServer::refuse_pending() {
  for (const auto &[id, refusal] : std::exchange(m_refused, {})) {
    const auto found = m_requests.find(id);
    if (found != m_requests.end()) drop_request(found->second, refusal);
  }
}

gboolean RemoteServer::on_tick(gpointer self) {
  static_cast<RemoteServer *>(self)->drop_overdue();
  return G_SOURCE_CONTINUE;
}

void RemoteServer::drop_overdue() {
  refuse_pending();
  for (const auto &late : m_watch.overdue(now_ms())) {
    const auto found = m_requests.find(late.id);
    if (found == m_requests.end()) continue;
    drop_request(found->second, late.headers_read ? nullptr : &remote::k_too_slow);
  }
}

void RemoteServer::on_file(SoupServer *, SoupServerMessage *message, const char *path, GHashTable *,
                           gpointer self) {
  static_cast<const RemoteServer *>(self)->answer_file(message, path);
}

void RemoteServer::answer_file(SoupServerMessage *message, const char *path) const {
  const auto key = remote::phone_file_for(path ? path : "");
  if (!key) return answer_status(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  const std::string_view method = soup_server_message_get_method(message);
  if (method != "GET" && method != "HEAD") {
    return answer_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "not allowed\n");
  }
  end_after_answer(message);
  const auto bytes = pages::decompress_asset(m_pages, *key);
  if (!bytes) return answer_status(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  SoupMessageHeaders *headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
  const std::string type = pages::content_type_for(*key, *bytes);
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY,
                                   reinterpret_cast<const char *>(bytes->data()), bytes->size());
}

void RemoteServer::on_handshake(SoupServer *, SoupServerMessage *message, const char *path,
                                GHashTable *query, gpointer self) {
  static_cast<RemoteServer *>(self)->check(message, path, query);
}

void RemoteServer::check(SoupServerMessage *message, const char *path, GHashTable *query) {
  if (g_strcmp0(path, k_channel) != 0) {
    return answer_status(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  }
  const char *code =
      query ? static_cast<const char *>(g_hash_table_lookup(query, "token")) : nullptr;
  const std::string origin = header(message, "Origin");
  const std::string host = header(message, "Host");
  const char *address = soup_server_message_get_remote_host(message);
  const remote::HandshakeRequest request{code ? code : "", origin, host, address ? address : ""};
  const auto verdict =
      remote::check_handshake(request, m_codes, m_phones.size(), m_limiter, now_ms());
  if (verdict.refusal) {
    return answer_status(message, static_cast<guint>(verdict.refusal->status),
                         std::string(verdict.refusal->reason) + "\n");
  }
  // No extension is offered: compressed frames could unpack to far more than a phone may send.
  if (!soup_websocket_server_process_handshake(message, nullptr, nullptr, nullptr, nullptr)) {
    // libsoup has answered the malformed upgrade itself.
    return end_after_answer(message);
  }
  g_object_set_data(G_OBJECT(message), k_kind_key,
                    GINT_TO_POINTER(*verdict.kind == remote::PhoneKind::control ? 2 : 1));
  g_signal_connect(message, "wrote-informational", G_CALLBACK(on_upgraded), this);
}

void RemoteServer::on_upgraded(SoupServerMessage *message, gpointer self) {
  static_cast<RemoteServer *>(self)->pair(message);
}

void RemoteServer::pair(SoupServerMessage *message) {
  const int kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(message), k_kind_key));
  object_ptr<SoupServerMessage> held{SOUP_SERVER_MESSAGE(g_object_ref(message))};
  forget_request(message);
  object_ptr<GIOStream> stream{soup_server_message_steal_connection(message)};
  if (!stream) return;
  if (kind == 0 || !G_IS_POLLABLE_INPUT_STREAM(g_io_stream_get_input_stream(stream.get())) ||
      !G_IS_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(stream.get()))) {
    g_io_stream_close(stream.get(), nullptr, nullptr);
    return;
  }
  const auto phone_kind = kind == 2 ? remote::PhoneKind::control : remote::PhoneKind::view_only;
  const std::uint64_t id = ++m_last_phone;
  auto channel = std::make_unique<PhoneChannel>(
      stream.get(), PhoneChannel::Events{
                        [this, id](std::string text) { receive(id, std::move(text)); },
                        [this, id] { forget(id); },
                    });
  m_phones.emplace(id, Phone{std::move(channel), phone_kind, {}});
  send(id, remote::hello_message(phone_kind), remote::SendQueue::Kind::answer);
  if (!m_state.empty()) send(id, m_state, remote::SendQueue::Kind::state);
}

void RemoteServer::receive(std::uint64_t phone, std::string text) {
  const auto found = m_phones.find(phone);
  if (found == m_phones.end()) return;
  // Every message counts against the budget, a refused one too: each is answered.
  const bool allowed = found->second.budget.allows(now_ms());
  remote::ReadMessage message = remote::read_phone_message(text, found->second.kind);
  if (!allowed) message.error = remote::MessageError::too_many;
  if (message.error) {
    return send(phone, remote::error_message(message), remote::SendQueue::Kind::answer);
  }
  // The answer may come after the phone has gone: then it finds no phone of that number.
  m_commands(*message.command, [this, phone, message](std::string_view outcome) {
    send(phone, remote::result_message(message, outcome), remote::SendQueue::Kind::answer);
  });
}

void RemoteServer::send(std::uint64_t phone, std::string_view text, remote::SendQueue::Kind kind) {
  const auto found = m_phones.find(phone);
  if (found != m_phones.end()) found->second.channel->send(text, kind);
}

void RemoteServer::forget(std::uint64_t phone) {
  const auto found = m_phones.find(phone);
  if (found == m_phones.end()) return;
  // The channel is ending inside its own callback: it is deleted on the next turn.
  PhoneChannel *gone = found->second.channel.release();
  m_phones.erase(found);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        delete static_cast<PhoneChannel *>(data);
        return G_SOURCE_REMOVE;
      },
      gone, nullptr);
}

} // namespace rivo::shell::gtk
