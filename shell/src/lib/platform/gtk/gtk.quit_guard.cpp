// A quit, or a closed window, while the page still stores a playlist's audio would lose the
// tracks not stored yet: the originals the coach picked cannot be read again at the next start.
// So while the page says it is storing, the shell asks the page first; the page closes the player
// once storing is done, or at once when the coach chooses to quit anyway.

#include "platform/gtk/gtk.shell.hpp"

#include <string_view>

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_storing_handler = "storing";
constexpr const char *k_quit_handler = "quitNow";
constexpr const char *k_guard_key = "rivo-quit-guard";
constexpr const char *k_ask_page =
    "dispatchEvent(new CustomEvent('rivo-shell:quit-asked', { detail: '' }))";

bool is_text(JSCValue *message, std::string_view expected) {
  if (!is_text_of_at_most(message, expected.size())) return false;
  gchar_ptr text{jsc_value_to_string(message)};
  return text && expected == text.get();
}

/// One per window; lives as long as its web view.
class QuitGuard {
public:
  QuitGuard(GtkApplication *application, GtkWindow *window, WebKitWebView *view)
      : m_application(application), m_window(window), m_view(view) {
    m_content.reset(
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view))));
    for (const char *handler : {k_storing_handler, k_quit_handler}) {
      webkit_user_content_manager_register_script_message_handler(m_content.get(), handler,
                                                                  k_shell_world);
    }
    g_signal_connect(m_content.get(), "script-message-received::storing", G_CALLBACK(on_storing),
                     this);
    g_signal_connect(m_content.get(), "script-message-received::quitNow", G_CALLBACK(on_quit_now),
                     this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_gone), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), this);
  }

  QuitGuard(const QuitGuard &) = delete;
  QuitGuard &operator=(const QuitGuard &) = delete;

  ~QuitGuard() {
    // No page message may reach a guard that is gone.
    g_signal_handlers_disconnect_by_data(m_content.get(), this);
    for (const char *handler : {k_storing_handler, k_quit_handler}) {
      webkit_user_content_manager_unregister_script_message_handler(m_content.get(), handler,
                                                                    k_shell_world);
    }
  }

  /// False when the page was asked first: it ends the player itself once it may.
  bool may_quit_now() {
    if (!m_storing || m_released) return true;
    m_pending = Pending::quit;
    ask_page();
    return false;
  }

private:
  enum class Pending { none, close, quit };

  static void on_storing(WebKitUserContentManager *, JSCValue *message, gpointer self) {
    auto &guard = *static_cast<QuitGuard *>(self);
    if (is_text(message, "true")) guard.m_storing = true;
    if (is_text(message, "false")) guard.m_storing = false;
  }

  static void on_quit_now(WebKitUserContentManager *, JSCValue *message, gpointer self) {
    if (!is_text(message, "now")) return;
    auto &guard = *static_cast<QuitGuard *>(self);
    guard.m_released = true;
    if (guard.m_pending == Pending::quit) {
      g_application_quit(G_APPLICATION(guard.m_application));
    } else {
      gtk_window_close(guard.m_window);
    }
  }

  // A page that is gone, or replaced by another, stores nothing any more.
  static void on_page_gone(WebKitWebView *, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<QuitGuard *>(self)->m_storing = false;
  }
  static void on_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<QuitGuard *>(self)->m_storing = false;
  }

  static gboolean on_close_request(GtkWindow *, gpointer self) {
    auto &guard = *static_cast<QuitGuard *>(self);
    if (!guard.m_storing || guard.m_released) return FALSE;
    guard.m_pending = Pending::close;
    guard.ask_page();
    return TRUE;
  }

  void ask_page() const {
    webkit_web_view_evaluate_javascript(m_view, k_ask_page, -1, k_shell_world, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  GtkApplication *m_application;
  GtkWindow *m_window;
  WebKitWebView *m_view;
  object_ptr<WebKitUserContentManager> m_content;
  bool m_storing = false;
  bool m_released = false;
  Pending m_pending = Pending::none;
};

} // namespace

void guard_quit_while_storing(GtkApplication *application, GtkWindow *window, WebKitWebView *view) {
  auto *guard = new QuitGuard(application, window, view);
  g_object_set_data_full(G_OBJECT(view), k_guard_key, guard,
                         [](gpointer data) { delete static_cast<QuitGuard *>(data); });
}

bool may_quit_now(GtkApplication *application) {
  for (GList *windows = gtk_application_get_windows(application); windows != nullptr;
       windows = windows->next) {
    GtkWidget *child = gtk_window_get_child(GTK_WINDOW(windows->data));
    if (child == nullptr || !WEBKIT_IS_WEB_VIEW(child)) continue;
    auto *guard = static_cast<QuitGuard *>(g_object_get_data(G_OBJECT(child), k_guard_key));
    if (guard != nullptr && !guard->may_quit_now()) return false;
  }
  return true;
}

} // namespace rivo::shell::gtk
