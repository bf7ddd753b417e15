// A quit, or a closed window, while the page still stores a playlist's audio would lose the
// tracks not stored yet: the originals the coach picked cannot be read again at the next start.
// So while the page says it is storing, the shell asks the page first; the page closes the player
// once storing is done, or at once when the coach chooses to quit anyway.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_guard_key = "rivo-quit-guard";

/// One per window; lives as long as its web view.
class QuitGuard {
public:
  QuitGuard(GtkApplication *application, GtkWindow *window, WebKitWebView *view)
      : m_application(application), m_window(window), m_bridge(bridge_of(view)) {
    // The bridge goes with the view, as this guard does, so its methods never outlive the guard.
    m_bridge.add_method("storing", [this](JsonNode *storing, const BridgeReply &reply) {
      m_storing = json_node_get_boolean(storing);
      reply(BridgeAnswer::null());
    });
    m_bridge.add_method("quitNow", [this](JsonNode *, const BridgeReply &reply) {
      reply(BridgeAnswer::null());
      quit_now();
    });
    m_view = view;
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_gone), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), this);
  }

  QuitGuard(const QuitGuard &) = delete;
  QuitGuard &operator=(const QuitGuard &) = delete;

  /// False when the page was asked first: it ends the player itself once it may.
  bool may_quit_now() {
    if (!m_storing || m_released) return true;
    m_pending = Pending::quit;
    ask_page();
    return false;
  }

private:
  enum class Pending { none, close, quit };

  void quit_now() {
    m_released = true;
    if (m_pending == Pending::quit) {
      g_application_quit(G_APPLICATION(m_application));
    } else {
      gtk_window_close(m_window);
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

  void ask_page() const { m_bridge.emit("quitAsked", nullptr); }

  GtkApplication *m_application;
  GtkWindow *m_window;
  WebKitWebView *m_view = nullptr;
  Bridge &m_bridge;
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
