// The page asks how much room is left before it imports a playlist's audio: this web view has no
// storage estimate of its own, so the shell answers with the free space of the data store's file
// system, through the "storageRoom" script message handler with reply, which only the shell's relay
// (gtk.page_relay.cpp) can see.

#include "app/free_space.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <string_view>

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_handler = "storageRoom";

// The one question there is; anything else is refused unread.
constexpr std::string_view k_question = "query";

bool is_query(JSCValue *message) {
  if (!is_text_of_at_most(message, k_question.size())) return false;
  gchar_ptr text{jsc_value_to_string(message)};
  return text && k_question == text.get();
}

/// One per window; lives as long as its web view.
class StorageRoom {
public:
  StorageRoom(WebKitWebView *view, std::string store_folder) : m_folder(std::move(store_folder)) {
    m_content.reset(
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_content.get(), k_handler, k_shell_world);
    g_signal_connect(m_content.get(), "script-message-with-reply-received::storageRoom",
                     G_CALLBACK(on_question), this);
  }

  StorageRoom(const StorageRoom &) = delete;
  StorageRoom &operator=(const StorageRoom &) = delete;

  ~StorageRoom() {
    // No page question may reach an answerer that is gone.
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    webkit_user_content_manager_unregister_script_message_handler(m_content.get(), k_handler,
                                                                  k_shell_world);
  }

private:
  static gboolean on_question(WebKitUserContentManager *, JSCValue *message,
                              WebKitScriptMessageReply *reply, gpointer self) {
    static_cast<StorageRoom *>(self)->answer(message, reply);
    return TRUE;
  }

  void answer(JSCValue *message, WebKitScriptMessageReply *reply) const {
    if (!is_query(message)) {
      webkit_script_message_reply_return_error_message(reply, "storageRoom answers \"query\" only");
      return;
    }
    const auto bytes = app::available_bytes(m_folder);
    if (!bytes) {
      webkit_script_message_reply_return_error_message(reply, "the data folder cannot be asked");
      return;
    }
    JSCContext *context = jsc_value_get_context(message);
    object_ptr<JSCValue> room{jsc_value_new_object(context, nullptr, nullptr)};
    object_ptr<JSCValue> number{jsc_value_new_number(context, static_cast<double>(*bytes))};
    jsc_value_object_set_property(room.get(), "availableBytes", number.get());
    webkit_script_message_reply_return_value(reply, room.get());
  }

  object_ptr<WebKitUserContentManager> m_content;
  std::string m_folder;
};

} // namespace

void answer_storage_room(WebKitWebView *view, const std::string &store_folder) {
  auto *room = new StorageRoom(view, store_folder);
  g_object_set_data_full(G_OBJECT(view), "rivo-storage-room", room,
                         [](gpointer data) { delete static_cast<StorageRoom *>(data); });
}

} // namespace rivo::shell::gtk
