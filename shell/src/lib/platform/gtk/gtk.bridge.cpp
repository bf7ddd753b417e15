// The bridge in a WebKitGTK view: one script message handler with reply ("bridge"), seen only in
// the relay's script world (gtk.page_relay.cpp), carries every call of the page; events go back
// through the same world as DOM events. The text is measured before it is read, so a runaway
// message is dropped unread.

#include "platform/bridge.hpp"
#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_handler = "bridge";
constexpr const char *k_bridge_key = "rivo-bridge";
// Run in the relay's world; `text` arrives as an argument, never as script source.
constexpr const char *k_dispatch_event =
    "dispatchEvent(new CustomEvent('rivo-shell:event', { detail: text }));";
// A DOM event is dispatched at once: the page's answer, if it gives one, is there on return.
constexpr const char *k_ask_page = R"JS(
  let answer = null;
  const heard = (event) => {
    const detail = event.detail;
    answer = typeof detail === "string" && detail.length <= longest ? detail : null;
  };
  addEventListener("rivo-shell:event-answer", heard);
  try {
    dispatchEvent(new CustomEvent("rivo-shell:event", { detail: text }));
  } finally {
    removeEventListener("rivo-shell:event-answer", heard);
  }
  return answer;
)JS";

struct PendingAsk {
  BridgeAnswerText answered;
};

struct reply_unref {
  void operator()(WebKitScriptMessageReply *reply) const {
    webkit_script_message_reply_unref(reply);
  }
};

class GtkBridge final : public Bridge {
public:
  explicit GtkBridge(WebKitWebView *view) : m_view(view), m_cancel(g_cancellable_new()) {
    // Our own reference: the view may be half gone when this object goes.
    m_content.reset(
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_content.get(), k_handler, k_shell_world);
    g_signal_connect(m_content.get(), "script-message-with-reply-received::bridge",
                     G_CALLBACK(on_call), this);
  }

  ~GtkBridge() override {
    // No page call and no page answer may reach methods that are gone.
    g_cancellable_cancel(m_cancel.get());
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    webkit_user_content_manager_unregister_script_message_handler(m_content.get(), k_handler,
                                                                  k_shell_world);
  }

private:
  static gboolean on_call(WebKitUserContentManager *, JSCValue *message,
                          WebKitScriptMessageReply *reply, gpointer self) {
    if (!is_text_of_at_most(message, longest_call())) {
      webkit_script_message_reply_return_error_message(reply, "not a call");
      return TRUE;
    }
    gchar_ptr text{jsc_value_to_string(message)};
    // A method may answer later: the reply and its script context stay alive till then.
    std::shared_ptr<WebKitScriptMessageReply> kept{webkit_script_message_reply_ref(reply),
                                                   reply_unref{}};
    std::shared_ptr<JSCContext> context{JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                        object_unref{}};
    static_cast<GtkBridge *>(self)->receive(text.get(), [kept, context](std::string answer) {
      object_ptr<JSCValue> value{jsc_value_new_string(context.get(), answer.c_str())};
      webkit_script_message_reply_return_value(kept.get(), value.get());
    });
    return TRUE;
  }

  void emit_impl(const std::string &message) override {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", message.c_str());
    webkit_web_view_call_async_javascript_function(m_view, k_dispatch_event, -1,
                                                   g_variant_dict_end(&arguments), k_shell_world,
                                                   nullptr, nullptr, nullptr, nullptr);
  }

  void ask_impl(const std::string &message, BridgeAnswerText answered) override {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", message.c_str());
    g_variant_dict_insert(&arguments, "longest", "u", static_cast<guint32>(longest_answer()));
    webkit_web_view_call_async_javascript_function(
        m_view, k_ask_page, -1, g_variant_dict_end(&arguments), k_shell_world, nullptr,
        m_cancel.get(), on_answered, new PendingAsk{std::move(answered)});
  }

  static void on_answered(GObject *view, GAsyncResult *result, gpointer data) {
    std::unique_ptr<PendingAsk> pending{static_cast<PendingAsk *>(data)};
    GError *raw_error = nullptr;
    object_ptr<JSCValue> value{webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &raw_error)};
    const error_ptr error{raw_error};
    // Cancelled: the bridge, and whoever asked, are gone.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    if (!value || !jsc_value_is_string(value.get())) {
      pending->answered(std::nullopt);
      return;
    }
    gchar_ptr text{jsc_value_to_string(value.get())};
    pending->answered(text ? std::optional<std::string>{text.get()} : std::nullopt);
  }

  WebKitWebView *m_view;
  object_ptr<GCancellable> m_cancel;
  object_ptr<WebKitUserContentManager> m_content;
};

} // namespace

Bridge &bridge_of(WebKitWebView *view) {
  auto *bridge = static_cast<GtkBridge *>(g_object_get_data(G_OBJECT(view), k_bridge_key));
  if (bridge != nullptr) return *bridge;
  bridge = new GtkBridge(view);
  g_object_set_data_full(G_OBJECT(view), k_bridge_key, bridge,
                         [](gpointer data) { delete static_cast<GtkBridge *>(data); });
  return *bridge;
}

} // namespace rivo::shell::gtk
