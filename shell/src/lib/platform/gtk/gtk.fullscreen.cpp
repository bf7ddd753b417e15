// The page's own full screen (the Fullscreen API) is the window's: the shell lets the page's
// requests through (WebKit then full-screens the window), and Toggle Full Screen leaves the
// page's full screen the way the page would, so the page never believes it fills a window that
// no longer fills the screen.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_state_key = "rivo-page-fullscreen";

struct PageFullscreen {
  WebKitWebView *view; // the window's child: lives as long as the window
  bool active = false;
};

PageFullscreen *state_of(GtkWindow *window) {
  return static_cast<PageFullscreen *>(g_object_get_data(G_OBJECT(window), k_state_key));
}

// Both answer FALSE, which lets the request through: WebKit then makes the view's window full
// screen (or restores it) itself, in step with the page's own change. Full screening the window
// here first would leave the page waiting for a change that already happened.
gboolean on_enter(WebKitWebView *, gpointer window) {
  state_of(GTK_WINDOW(window))->active = true;
  record("fullscreen on");
  return FALSE;
}

gboolean on_leave(WebKitWebView *, gpointer window) {
  state_of(GTK_WINDOW(window))->active = false;
  record("fullscreen off");
  return FALSE;
}

} // namespace

void follow_page_fullscreen(GtkWindow *window, WebKitWebView *view) {
  g_object_set_data_full(G_OBJECT(window), k_state_key, new PageFullscreen{view},
                         [](gpointer state) { delete static_cast<PageFullscreen *>(state); });
  g_signal_connect_object(view, "enter-fullscreen", G_CALLBACK(on_enter), window, GConnectFlags{});
  g_signal_connect_object(view, "leave-fullscreen", G_CALLBACK(on_leave), window, GConnectFlags{});
}

void toggle_fullscreen(GtkWindow *window) {
  const PageFullscreen *page = state_of(window);
  if (page != nullptr && page->active) {
    // The page leaves as if it had asked; its leave then restores the window.
    webkit_web_view_evaluate_javascript(page->view, "document.exitFullscreen()", -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  } else if (gtk_window_is_fullscreen(window)) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

} // namespace rivo::shell::gtk
