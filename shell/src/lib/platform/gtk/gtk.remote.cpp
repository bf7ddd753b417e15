// The phone remote inside the player's window. The page reports the session as the phones' state
// message (the bridge's "remoteState") and switches the remote on and off, moves its port and
// renews its codes ("remoteSettings", answered with the remote's status). A phone's
// command reaches the page's dispatcher as a fixed word, like the desktop's media keys.
//
// What survives a restart: the port and both codes (remote.ini under the user's configuration
// folder, readable by the user alone), so a paired phone pairs again. The switch does not: every
// start begins with the remote off, and nothing listens until the coach turns it on.

#include "platform/gtk/gtk.remote_server.hpp"
#include "platform/gtk/gtk.shell.hpp"
#include "remote/pairing.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace rivo::shell::gtk {
namespace {

/// The machine's IPv4 addresses a phone may reach, the loopback one last.
std::vector<std::string> ipv4_addresses() {
  std::vector<std::string> found, loopback;
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before the family is
    // read.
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
      : m_bridge(bridge_of(view)),
        m_server(pages, [this](remote::PhoneCommand command, auto answer) {
          hand_to_page(command, std::move(answer));
        }) {
    gchar_ptr path{
        g_build_filename(g_get_user_config_dir(), identifier.c_str(), "remote.ini", nullptr)};
    m_path = path.get();
    load();
    // The bridge goes with the view, as this object does, so its methods never outlive it.
    m_bridge.add_method("remoteState", [this](JsonNode *text, const BridgeReply &reply) {
      take_state(json_node_get_string(text));
      reply(BridgeAnswer::null());
    });
    m_bridge.add_method("remoteSettings", [this](JsonNode *request, const BridgeReply &reply) {
      act_on(json_node_get_object(request));
      reply(BridgeAnswer::value(status()));
    });
  }

  PhoneRemote(const PhoneRemote &) = delete;
  PhoneRemote &operator=(const PhoneRemote &) = delete;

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
    // The codes let a phone run the session: the file is the user's alone.
    return keep_private_file(m_path, remote::write_remote_memory(memory));
  }

  void take_state(std::string_view text) {
    // The phones' own limit: a longer state would be refused by every phone.
    if (text.size() <= remote::k_longest_message) m_server.publish(std::string{text});
  }

  // Fields of another type count as missing; the request is the page's, read by the bridge.
  void act_on(JsonObject *request) {
    const auto field = [&](const char *name, GType type) -> JsonNode * {
      JsonNode *node = json_object_get_member(request, name);
      return node != nullptr && JSON_NODE_HOLDS_VALUE(node) &&
                     json_node_get_value_type(node) == type
                 ? node
                 : nullptr;
    };
    JsonNode *action_node = field("action", G_TYPE_STRING);
    if (!action_node) return;
    const std::string_view action = json_node_get_string(action_node);
    if (action == "switch") {
      JsonNode *on = field("on", G_TYPE_BOOLEAN);
      if (!on) return;
      m_on = json_node_get_boolean(on);
      apply();
    } else if (action == "port") {
      JsonNode *port = field("port", G_TYPE_INT64);
      if (!port || !remote::is_usable_port(static_cast<double>(json_node_get_int(port)))) {
        m_error = "ports run from 1024 to 65535";
        return;
      }
      m_memory.port = static_cast<int>(json_node_get_int(port));
      const auto error = save(m_memory);
      apply();
      if (error)
        m_error = "The port is used now but could not be kept for the next start: " + *error;
    } else if (action == "newCode") {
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
    // m_on stays true when listening fails, so the status then reads on true, listening false,
    // with the reason in error.
    if (auto error = m_server.listen(m_memory.port)) m_error = *error;
  }

  JsonNode *status() const {
    g_autoptr(JsonBuilder) builder = json_builder_new();
    const auto member = [&](const char *name) { json_builder_set_member_name(builder, name); };
    json_builder_begin_object(builder);
    member("on");
    json_builder_add_boolean_value(builder, m_on);
    member("listening");
    json_builder_add_boolean_value(builder, m_server.listening());
    member("port");
    json_builder_add_int_value(builder, m_memory.port);
    member("viewCode");
    json_builder_add_string_value(builder, m_memory.codes.view.c_str());
    member("controlCode");
    json_builder_add_string_value(builder, m_memory.codes.control.c_str());
    member("addresses");
    json_builder_begin_array(builder);
    for (const auto &address : ipv4_addresses()) {
      json_builder_add_string_value(builder, address.c_str());
    }
    json_builder_end_array(builder);
    member("phones");
    json_builder_add_int_value(builder, static_cast<gint64>(m_server.phones()));
    member("error");
    if (m_error.empty()) {
      json_builder_add_null_value(builder);
    } else {
      json_builder_add_string_value(builder, m_error.c_str());
    }
    json_builder_end_object(builder);
    return json_builder_get_root(builder);
  }

  void hand_to_page(remote::PhoneCommand command, std::function<void(std::string_view)> answer) {
    // The word is one of the fixed command names: nothing a phone sent reaches the page.
    const std::string word{remote::command_word(command)};
    m_bridge.ask("remoteCommand", json_node_init_string(json_node_alloc(), word.c_str()),
                 [answer = std::move(answer)](JsonNode *said) {
                   const char *text = said != nullptr && JSON_NODE_HOLDS_VALUE(said) &&
                                              json_node_get_value_type(said) == G_TYPE_STRING
                                          ? json_node_get_string(said)
                                          : "";
                   const std::string_view outcome = text;
                   answer(outcome == "done" || outcome == "ignored" ? outcome : "failed");
                 });
  }

  Bridge &m_bridge;
  std::string m_path;
  remote::RemoteMemory m_memory;
  bool m_on = false;
  std::string m_error;
  // Declared last so that it is built after and destroyed before the members its command callback
  // uses.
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
