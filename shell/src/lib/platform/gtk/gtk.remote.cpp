// The phone remote inside the player's window. The page reports the session as the phones' state
// message (through the relay to "remoteState") and switches the remote on and off, moves its port
// and renews its codes (through "remoteSettings", answered with the remote's status). A phone's
// command reaches the page's dispatcher as a fixed word, like the desktop's media keys.
//
// What survives a restart: the port and both codes (remote.ini under the user's configuration
// folder, readable by the user alone), so a paired phone pairs again. The switch does not: every
// start begins with the remote off, and nothing listens until the coach turns it on.

#include "platform/gtk/gtk.remote_server.hpp"
#include "platform/gtk/gtk.shell.hpp"
#include "remote/flat_json.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <memory>
#include <string>
#include <vector>

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_state_handler = "remoteState";
constexpr const char *k_settings_handler = "remoteSettings";
constexpr std::size_t k_longest_request = 256;

/// The machine's IPv4 addresses a phone may reach, the loopback one last.
std::vector<std::string> ipv4_addresses() {
  std::vector<std::string> found, loopback;
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    (ntohl(address->sin_addr.s_addr) >> 24 == 127 ? loopback : found).push_back(text);
  }
  freeifaddrs(list);
  found.insert(found.end(), loopback.begin(), loopback.end());
  return found;
}

class PhoneRemote {
public:
  PhoneRemote(WebKitWebView *view, const pages::EmbeddedAssetTable &pages,
              const std::string &identifier)
      : m_view(view), m_cancel(g_cancellable_new()),
        m_server(pages, [this](remote::PhoneCommand command, auto answer) {
          hand_to_page(command, std::move(answer));
        }) {
    gchar_ptr path{
        g_build_filename(g_get_user_config_dir(), identifier.c_str(), "remote.ini", nullptr)};
    m_path = path.get();
    load();
    m_content.reset(
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
    webkit_user_content_manager_register_script_message_handler(m_content.get(), k_state_handler,
                                                                k_shell_world);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_content.get(), k_settings_handler, k_shell_world);
    g_signal_connect(m_content.get(), "script-message-received::remoteState", G_CALLBACK(on_state),
                     this);
    g_signal_connect(m_content.get(), "script-message-with-reply-received::remoteSettings",
                     G_CALLBACK(on_settings), this);
  }

  PhoneRemote(const PhoneRemote &) = delete;
  PhoneRemote &operator=(const PhoneRemote &) = delete;

  ~PhoneRemote() {
    // No page answer and no page message may reach a remote that is gone.
    g_cancellable_cancel(m_cancel.get());
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    webkit_user_content_manager_unregister_script_message_handler(m_content.get(), k_state_handler,
                                                                  k_shell_world);
    webkit_user_content_manager_unregister_script_message_handler(
        m_content.get(), k_settings_handler, k_shell_world);
  }

private:
  void load() {
    gchar *raw = nullptr;
    gsize length = 0;
    if (g_file_get_contents(m_path.c_str(), &raw, &length, nullptr)) {
      const gchar_ptr text{raw};
      m_memory = remote::read_remote_memory(std::string_view(text.get(), length));
    }
    if (!remote::is_code(m_memory.codes.view) || !remote::is_code(m_memory.codes.control)) {
      if (auto codes = remote::new_codes()) m_memory.codes = std::move(*codes);
      if (auto error = save(m_memory)) m_error = "The codes could not be kept: " + *error;
    }
    m_server.use_codes(m_memory.codes, false);
  }

  /// Writes `memory` to remote.ini; the reason when it cannot be written.
  std::optional<std::string> save(const remote::RemoteMemory &memory) const {
    const gchar_ptr folder{g_path_get_dirname(m_path.c_str())};
    g_mkdir_with_parents(folder.get(), 0700);
    const std::string text = remote::write_remote_memory(memory);
    GError *raw_error = nullptr;
    // The codes let a phone run the session: the file is the user's alone.
    if (g_file_set_contents_full(m_path.c_str(), text.c_str(), static_cast<gssize>(text.size()),
                                 G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw_error)) {
      return std::nullopt;
    }
    const error_ptr error{raw_error};
    return std::string(error ? error->message : "unknown error");
  }

  static void on_state(WebKitUserContentManager *, JSCValue *message, gpointer self) {
    static_cast<PhoneRemote *>(self)->take_state(message);
  }

  void take_state(JSCValue *message) {
    if (!is_text_of_at_most(message, remote::k_longest_message)) return;
    gchar_ptr text{jsc_value_to_string(message)};
    if (text) m_server.publish(text.get());
  }

  static gboolean on_settings(WebKitUserContentManager *, JSCValue *message,
                              WebKitScriptMessageReply *reply, gpointer self) {
    static_cast<PhoneRemote *>(self)->settle(message, reply);
    return TRUE;
  }

  void settle(JSCValue *message, WebKitScriptMessageReply *reply) {
    std::optional<remote::FlatObject> request;
    if (is_text_of_at_most(message, k_longest_request)) {
      gchar_ptr text{jsc_value_to_string(message)};
      if (text) request = remote::read_flat_object(text.get());
    }
    if (!request) {
      webkit_script_message_reply_return_error_message(reply, "not a remote request");
      return;
    }
    act_on(*request);
    object_ptr<JSCValue> status{
        jsc_value_new_string(jsc_value_get_context(message), status_json().c_str())};
    webkit_script_message_reply_return_value(reply, status.get());
  }

  void act_on(const remote::FlatObject &request) {
    const auto field = [&](const char *name) -> const remote::FlatValue * {
      const auto found = request.find(name);
      return found == request.end() ? nullptr : &found->second;
    };
    const auto *action = field("action");
    if (!action || action->kind != remote::FlatValue::Kind::string) return;
    if (action->text == "switch") {
      const auto *on = field("on");
      if (!on || on->kind != remote::FlatValue::Kind::boolean) return;
      m_on = on->boolean;
      apply();
    } else if (action->text == "port") {
      const auto *port = field("port");
      if (!port || port->kind != remote::FlatValue::Kind::number ||
          !remote::is_usable_port(port->number)) {
        m_error = "ports run from 1024 to 65535";
        return;
      }
      m_memory.port = static_cast<int>(port->number);
      const auto error = save(m_memory);
      apply();
      if (error)
        m_error = "The port is used now but could not be kept for the next start: " + *error;
    } else if (action->text == "newCode") {
      renew_codes();
    }
  }

  // A new code counts only once it is kept: one that lived in memory alone would let the revoked
  // code pair again after a restart, and refuse the new one.
  void renew_codes() {
    auto codes = remote::new_codes();
    if (!codes) {
      m_error = "No new code could be made: the old code still pairs.";
      return;
    }
    remote::RemoteMemory renewed = m_memory;
    renewed.codes = std::move(*codes);
    if (auto error = save(renewed)) {
      m_error = "The new code could not be kept, so the old code still pairs: " + *error;
      return;
    }
    m_error.clear();
    m_memory = std::move(renewed);
    m_server.use_codes(m_memory.codes, true);
  }

  void apply() {
    m_error.clear();
    if (!m_on) return m_server.stop();
    if (auto error = m_server.listen(m_memory.port)) m_error = *error;
  }

  std::string status_json() const {
    std::string addresses;
    for (const auto &address : ipv4_addresses()) {
      addresses += (addresses.empty() ? "" : ",") + remote::json_string(address);
    }
    return std::string("{\"on\":") + (m_on ? "true" : "false") +
           ",\"listening\":" + (m_server.listening() ? "true" : "false") +
           ",\"port\":" + std::to_string(m_memory.port) +
           ",\"viewCode\":" + remote::json_string(m_memory.codes.view) +
           ",\"controlCode\":" + remote::json_string(m_memory.codes.control) + ",\"addresses\":[" +
           addresses + "],\"phones\":" + std::to_string(m_server.phones()) +
           ",\"error\":" + (m_error.empty() ? "null" : remote::json_string(m_error)) + "}";
  }

  struct PendingAnswer {
    std::function<void(std::string_view)> answer;
  };

  void hand_to_page(remote::PhoneCommand command, std::function<void(std::string_view)> answer) {
    // The word is one of the fixed command names: nothing a phone sent is pasted in.
    const std::string script =
        "typeof window.__rivoRemoteCommand === 'function' ? window.__rivoRemoteCommand('" +
        std::string(remote::command_word(command)) + "') : 'absent'";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr,
                                        m_cancel.get(), on_page_answer,
                                        new PendingAnswer{std::move(answer)});
  }

  static void on_page_answer(GObject *view, GAsyncResult *result, gpointer data) {
    std::unique_ptr<PendingAnswer> pending{static_cast<PendingAnswer *>(data)};
    GError *raw_error = nullptr;
    object_ptr<JSCValue> value{
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error)};
    if (raw_error) {
      const bool cancelled = g_error_matches(raw_error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(raw_error);
      if (!cancelled) pending->answer("failed");
      return;
    }
    gchar_ptr text{value && jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get())
                                                             : nullptr};
    const std::string_view word = text ? std::string_view(text.get()) : "failed";
    pending->answer(word == "done" || word == "ignored" ? word : "failed");
  }

  WebKitWebView *m_view;
  object_ptr<GCancellable> m_cancel;
  object_ptr<WebKitUserContentManager> m_content;
  std::string m_path;
  remote::RemoteMemory m_memory;
  bool m_on = false;
  std::string m_error;
  RemoteServer m_server;
};

} // namespace

void offer_phone_remote(WebKitWebView *view, const pages::EmbeddedAssetTable &pages,
                        const std::string &identifier) {
  auto *remote = new PhoneRemote(view, pages, identifier);
  g_object_set_data_full(G_OBJECT(view), "rivo-phone-remote", remote,
                         [](gpointer data) { delete static_cast<PhoneRemote *>(data); });
}

} // namespace rivo::shell::gtk
