// libsoup's side of the phone remote. Every decision (which file, which handshake, which message)
// is made by the plain checks of remote/; nothing here writes a code or a message to the log.

#include "platform/gtk/gtk.remote_server.hpp"

#include "pages/serving.hpp"

#include <memory>
#include <string_view>

namespace rivo::shell::gtk {
namespace {

// Runs the HTTP and WebSocket server that phones connect to. File requests are answered from the
// embedded pages; a request for the channel goes through check, which judges it and notes the
// phone's kind on the message, and then through pair, which reads that note and adds the
// connection to m_phones. From there messages pass through receive to the command callback, and
// its outcome goes back over the same connection. m_phones owns one reference per connection,
// given up in forget or close_all, and m_server is set only while the port is open.
constexpr const char *k_channel = "/ws";
constexpr const char *k_kind_key = "rivo-phone-kind";
// Frames are read whole up to this size, so a message just over the 4 KB limit gets a clean close
// (1009); a far larger frame is cut off by libsoup itself, with no close message.
constexpr guint64 k_longest_frame = 64 * 1024;
// A phone that went away without a word (out of Wi-Fi range) is noticed within a minute.
constexpr guint k_keepalive_seconds = 20;

// Monotonic time does not jump when the clock is set, so the limits measured with it hold. It
// comes in microseconds: 2,500,000 becomes 2,500 ms.
std::int64_t now_ms() { return g_get_monotonic_time() / 1000; }

void answer_status(SoupServerMessage *message, guint status, std::string_view text) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY,
                                   text.data(), text.size());
}

std::string header(SoupServerMessage *message, const char *name) {
  const char *value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
  return value ? value : "";
}

} // namespace

RemoteServer::RemoteServer(const pages::EmbeddedAssetTable &pages, Commands commands)
    : m_pages(pages), m_commands(std::move(commands)) {}

RemoteServer::~RemoteServer() { stop(); }

std::optional<std::string> RemoteServer::listen(int port) {
  // The old server must let go of its port before the same one can be bound again. The phones are
  // closed even if the new port then fails.
  stop();
  auto *server =
      SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "RIVO-Remote", nullptr));
  // Compressed frames could unpack to far more than the 4 KB a phone may send.
  soup_server_remove_websocket_extension(server, SOUP_TYPE_WEBSOCKET_EXTENSION_DEFLATE);
  soup_server_add_handler(server, nullptr, on_file, this, nullptr);
  // libsoup calls the plain handler first and does the WebSocket handshake only if no status was
  // set, so on_handshake can refuse a phone before on_paired sees it.
  soup_server_add_handler(server, k_channel, on_handshake, this, nullptr);
  soup_server_add_websocket_handler(server, k_channel, nullptr, nullptr, on_paired, this, nullptr);
  GError *raw_error = nullptr;
  if (!soup_server_listen_all(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY,
                              &raw_error)) {
    error_ptr error{raw_error};
    // m_server is still null here, so listening() is false after a failure.
    g_object_unref(server);
    return std::string("port ") + std::to_string(port) + " cannot be used: " + error->message;
  }
  m_server = server;
  return std::nullopt;
}

void RemoteServer::stop() {
  close_all(SOUP_WEBSOCKET_CLOSE_GOING_AWAY, "the remote was switched off");
  if (!m_server) return;
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
  m_server = nullptr;
}

void RemoteServer::use_codes(remote::PairingCodes codes, bool revoke) {
  // Set before the phones are closed, so one that reconnects at once is checked against the new
  // codes. 4001 lies in the range WebSocket leaves to applications.
  m_codes = std::move(codes);
  if (revoke) close_all(4001, "the code was renewed");
}

void RemoteServer::publish(std::string state) {
  // Kept even with no phone connected, since pair sends it to each new one.
  m_state = std::move(state);
  for (const auto &[connection, phone] : m_phones) {
    // A connection that is closing stays in the map until its closed signal, and must not be
    // written to.
    if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_send_text(connection, m_state.c_str());
    }
  }
}

void RemoteServer::close_all(gushort code, const char *reason) {
  auto phones = std::move(m_phones);
  m_phones.clear();
  for (auto &[connection, phone] : phones) {
    // Disconnected before the close, so no signal reaches this object later, which may be in its
    // destructor.
    g_signal_handlers_disconnect_by_data(connection, this);
    if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(connection, code, reason);
    }
    g_object_unref(connection);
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
  const auto bytes = pages::decompress_asset(m_pages, *key);
  if (!bytes) return answer_status(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  SoupMessageHeaders *headers = soup_server_message_get_response_headers(message);
  // The browser keeps no copy, so each load gets the pages of the running player.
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
  // libsoup also sends paths below the registered one here, such as /ws/x, so the exact path is
  // checked.
  if (g_strcmp0(path, k_channel) != 0) {
    return answer_status(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  }
  // The table is null when the address has no query; a missing token is then judged as an empty
  // code.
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
  // No status is set on success, which lets libsoup go on with the handshake. The kinds are stored
  // as 1 and 2 because missing data reads as null, which pair sees as 0.
  g_object_set_data(G_OBJECT(message), k_kind_key,
                    GINT_TO_POINTER(*verdict.kind == remote::PhoneKind::control ? 2 : 1));
}

void RemoteServer::on_paired(SoupServer *, SoupServerMessage *message, const char *,
                             SoupWebsocketConnection *connection, gpointer self) {
  static_cast<RemoteServer *>(self)->pair(message, connection);
}

void RemoteServer::pair(SoupServerMessage *message, SoupWebsocketConnection *connection) {
  const int kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(message), k_kind_key));
  if (kind == 0) {
    soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, nullptr);
    return;
  }
  const auto phone_kind = kind == 2 ? remote::PhoneKind::control : remote::PhoneKind::view_only;
  soup_websocket_connection_set_max_incoming_payload_size(connection, k_longest_frame);
  soup_websocket_connection_set_keepalive_interval(connection, k_keepalive_seconds);
  g_signal_connect(connection, "message", G_CALLBACK(on_message), this);
  g_signal_connect(connection, "closed", G_CALLBACK(on_closed), this);
  // The map takes its own reference, as the callback's one is not ours to keep.
  m_phones.emplace(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection)), Phone{phone_kind, {}});
  // The hello goes out before the state; with no state published yet, the phone waits for the next
  // publish.
  soup_websocket_connection_send_text(connection, remote::hello_message(phone_kind).c_str());
  if (!m_state.empty()) soup_websocket_connection_send_text(connection, m_state.c_str());
}

void RemoteServer::on_message(SoupWebsocketConnection *connection, gint type, GBytes *bytes,
                              gpointer self) {
  static_cast<RemoteServer *>(self)->receive(connection, type, bytes);
}

void RemoteServer::receive(SoupWebsocketConnection *connection, gint type, GBytes *bytes) {
  const auto found = m_phones.find(connection);
  if (found == m_phones.end()) return;
  if (type != SOUP_WEBSOCKET_DATA_TEXT) {
    soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_UNSUPPORTED_DATA,
                                    "text messages only");
    return;
  }
  gsize size = 0;
  const auto *data = static_cast<const char *>(g_bytes_get_data(bytes, &size));
  if (size > remote::k_longest_message) {
    soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_TOO_BIG, "message too large");
    return;
  }
  remote::ReadMessage message = remote::read_phone_message({data, size}, found->second.kind);
  // The budget is asked only about messages that could be read, so malformed ones do not count
  // against it. Both kinds of error are answered and leave the connection open.
  if (!message.error && !found->second.budget.allows(now_ms())) {
    message.error = remote::MessageError::too_many;
  }
  if (message.error) {
    soup_websocket_connection_send_text(connection, remote::error_message(message).c_str());
    return;
  }
  // The answer may come after the phone has gone: it holds its own reference.
  std::shared_ptr<SoupWebsocketConnection> phone(
      SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection)), [](auto *c) { g_object_unref(c); });
  // The answer captures the connection and the message but not this object, so it can still run
  // after the server is gone.
  m_commands(*message.command, [phone, message](std::string_view outcome) {
    if (soup_websocket_connection_get_state(phone.get()) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_send_text(phone.get(),
                                        remote::result_message(message, outcome).c_str());
  });
}

void RemoteServer::on_closed(SoupWebsocketConnection *connection, gpointer self) {
  static_cast<RemoteServer *>(self)->forget(connection);
}

void RemoteServer::forget(SoupWebsocketConnection *connection) {
  const auto found = m_phones.find(connection);
  if (found == m_phones.end()) return;
  g_signal_handlers_disconnect_by_data(connection, this);
  m_phones.erase(found);
  // Released last, as this may be the final reference and the lookup and disconnect above need the
  // object.
  g_object_unref(connection);
}

} // namespace rivo::shell::gtk
