// The club's cloud backend, set by the coach in Settings. The page calls the bridge's
// "cloudBackend" method with the project's address and public key; the shell checks their form,
// asks the service whether it knows the key, and only then keeps them (backend.ini beside the
// remote's) and uses them: every page loaded from then on is handed the backend (a script at
// document start) and a content policy that lets it reach that backend and no other. Empty values
// keep "local only". Without a kept choice the page build's own keys are the default.

#include "app/cloud_backend.hpp"
#include "pages/serving.hpp"
#include "platform/bridge.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <libsoup/soup.h>

#include <string>

namespace rivo::shell::gtk {
namespace {

// A project that does not answer within this many seconds is taken as not answering.
constexpr guint k_check_seconds = 10;
// The page build writes the backend its keys name (or none) here; only the player's pages have it.
constexpr std::string_view k_build_default = "/cloud-backend.ini";

// Empty for a page set that is not the player's (the benchmark's, a test fixture's): those carry
// no backend file and were never held to the player's policy.
std::string &policy_in_use() {
  static std::string policy;
  return policy;
}

// `{ ok: true, url }`, url null for local only.
BridgeAnswer kept_answer(const app::KeptBackend &kept) {
  JsonObject *object = json_object_new();
  json_object_set_boolean_member(object, "ok", TRUE);
  if (kept) {
    json_object_set_string_member(object, "url", kept->origin.c_str());
  } else {
    json_object_set_null_member(object, "url");
  }
  JsonNode *node = json_node_new(JSON_NODE_OBJECT);
  json_node_take_object(node, object);
  return BridgeAnswer::value(node);
}

// Fields of another type count as empty; the request is the page's, read by the bridge.
std::string string_field(JsonObject *request, const char *name) {
  JsonNode *node = json_object_get_member(request, name);
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) &&
                 json_node_get_value_type(node) == G_TYPE_STRING
             ? std::string(json_node_get_string(node))
             : std::string();
}

class CloudSettings;

/// One check of the service under way; outlives its window only as a cancelled call.
struct Check {
  CloudSettings *owner;
  object_ptr<GCancellable> cancel;
  BridgeReply reply;
  app::CloudBackend entry;
  object_ptr<SoupMessage> message;
};

class CloudSettings {
public:
  CloudSettings(WebKitWebView *view, Bridge &bridge, const std::string &identifier,
                app::KeptBackend build_default, bool player_pages)
      : m_player_pages(player_pages), m_cancel(g_cancellable_new()), m_soup(soup_session_new()) {
    gchar_ptr path{
        g_build_filename(g_get_user_config_dir(), identifier.c_str(), "backend.ini", nullptr)};
    m_path = path.get();
    m_kept = std::move(build_default);
    gchar *raw = nullptr;
    gsize length = 0;
    if (g_file_get_contents(m_path.c_str(), &raw, &length, nullptr)) {
      const gchar_ptr text{raw};
      m_kept = app::read_backend_memory(std::string_view(text.get(), length));
    }
    soup_session_set_timeout(m_soup.get(), k_check_seconds);
    m_content.reset(
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
    // The bridge goes with the view, as this object does, so its method never outlives it.
    bridge.add_method("cloudBackend", [this](JsonNode *request, BridgeReply reply) {
      take(json_node_get_object(request), std::move(reply));
    });
    use(m_kept);
  }

  CloudSettings(const CloudSettings &) = delete;
  CloudSettings &operator=(const CloudSettings &) = delete;

  ~CloudSettings() {
    // A check still under way ends without reaching settings that are gone.
    g_cancellable_cancel(m_cancel.get());
    if (m_script) webkit_user_content_manager_remove_script(m_content.get(), m_script);
    if (m_script) webkit_user_script_unref(m_script);
  }

private:
  /// Pages loaded from now on reach `kept` and are told of it.
  void use(const app::KeptBackend &kept) {
    m_kept = kept;
    if (m_player_pages) policy_in_use() = app::content_policy(kept);
    if (m_script) {
      webkit_user_content_manager_remove_script(m_content.get(), m_script);
      webkit_user_script_unref(m_script);
    }
    m_script = webkit_user_script_new(
        app::backend_script(kept).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content.get(), m_script);
  }

  std::optional<std::string> keep(const app::KeptBackend &kept) const {
    return keep_private_file(m_path, app::write_backend_memory(kept));
  }

  void settle(const app::KeptBackend &kept, const BridgeReply &reply) {
    if (auto failure = keep(kept)) {
      reply(BridgeAnswer::error("This computer refused to keep the cloud setting: " + *failure));
      return;
    }
    use(kept);
    reply(kept_answer(kept));
  }

  void take(JsonObject *request, BridgeReply reply) {
    const std::string url = string_field(request, "url"), key = string_field(request, "anonKey");
    if (url.empty() && key.empty()) {
      settle(std::nullopt, reply);
      return;
    }
    auto entry = app::read_backend_entry(url, key);
    if (const auto *reason = std::get_if<std::string>(&entry)) {
      reply(BridgeAnswer::error(*reason));
      return;
    }
    ask_service(std::get<app::CloudBackend>(std::move(entry)), std::move(reply));
  }

  // The service's auth settings answer only a key of its own project.
  void ask_service(app::CloudBackend entry, BridgeReply reply) {
    const std::string address = entry.origin + "/auth/v1/settings";
    SoupMessage *message = soup_message_new("GET", address.c_str());
    if (!message) {
      reply(BridgeAnswer::error("That address cannot be reached."));
      return;
    }
    // A redirect elsewhere is no answer of the project's own.
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders *headers = soup_message_get_request_headers(message);
    soup_message_headers_append(headers, "apikey", entry.anon_key.c_str());
    soup_message_headers_append(headers, "Authorization", ("Bearer " + entry.anon_key).c_str());
    auto *check =
        new Check{this, object_ptr<GCancellable>(G_CANCELLABLE(g_object_ref(m_cancel.get()))),
                  std::move(reply), std::move(entry), object_ptr<SoupMessage>(message)};
    soup_session_send_and_read_async(m_soup.get(), message, G_PRIORITY_DEFAULT, m_cancel.get(),
                                     on_answer, check);
  }

  static void on_answer(GObject *session, GAsyncResult *result, gpointer data) {
    std::unique_ptr<Check> check{static_cast<Check *>(data)};
    GError *raw_error = nullptr;
    const bytes_ptr body{
        soup_session_send_and_read_finish(SOUP_SESSION(session), result, &raw_error)};
    const error_ptr error{raw_error};
    // Settings (and the bridge) that are gone are not answered.
    if (g_cancellable_is_cancelled(check->cancel.get())) return;
    const std::string &origin = check->entry.origin;
    const guint status = error ? 0 : soup_message_get_status(check->message.get());
    gsize size = 0;
    const auto *bytes =
        body ? static_cast<const char *>(g_bytes_get_data(body.get(), &size)) : nullptr;
    const std::string_view text = bytes ? std::string_view(bytes, size) : std::string_view();
    const bool looks_like_settings = text.find_first_not_of(" \t\r\n") != std::string_view::npos &&
                                     text[text.find_first_not_of(" \t\r\n")] == '{';
    if (error) {
      check->reply(BridgeAnswer::error("No cloud project answers at " + origin + " (" +
                                       error->message + "). Check the address."));
    } else if (status == 401 || status == 403) {
      check->reply(BridgeAnswer::error("The project at " + origin + " refused this public key."));
    } else if (status != 200 || !looks_like_settings) {
      check->reply(BridgeAnswer::error(origin + " answers, but not as a cloud project (" +
                                       std::to_string(status) + "). Check the address."));
    } else {
      check->owner->settle(check->entry, check->reply);
    }
  }

  bool m_player_pages;
  object_ptr<WebKitUserContentManager> m_content;
  object_ptr<GCancellable> m_cancel;
  object_ptr<SoupSession> m_soup;
  WebKitUserScript *m_script = nullptr;
  std::string m_path;
  app::KeptBackend m_kept;
};

} // namespace

const std::string &page_content_policy() { return policy_in_use(); }

void offer_cloud_settings(WebKitWebView *view, const std::string &identifier,
                          const pages::EmbeddedAssetTable *pages) {
  app::KeptBackend build_default;
  const auto text = pages ? pages::decompress_asset(*pages, k_build_default) : std::nullopt;
  if (text) {
    build_default = app::read_backend_memory(
        std::string_view(reinterpret_cast<const char *>(text->data()), text->size()));
  }
  auto *settings = new CloudSettings(view, bridge_of(view), identifier, std::move(build_default),
                                     text.has_value());
  g_object_set_data_full(G_OBJECT(view), "rivo-cloud-settings", settings,
                         [](gpointer data) { delete static_cast<CloudSettings *>(data); });
}

} // namespace rivo::shell::gtk
