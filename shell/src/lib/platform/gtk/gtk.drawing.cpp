// Where GL runs in software, the window is drawn without WebKit's compositor: only what changed
// is painted, on the CPU, instead of the whole window through software GL on every frame. GTK
// then puts the window on screen with cairo too, since its GL renderer would upload and blend
// every frame through the same software GL. The page is told, so it can draw the blurs WebKit
// draws only when compositing.

#include "app/drawing.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <epoxy/gl.h>

#include <string>

namespace rivo::shell::gtk {
namespace {

// The renderer's name, read through a GL context of the display; empty without GL.
std::string gl_renderer(GdkDisplay *display) {
  if (!display) return {};
  GError *error = nullptr;
  object_ptr<GdkGLContext> context{gdk_display_create_gl_context(display, &error)};
  if (!context || !gdk_gl_context_realize(context.get(), &error)) {
    g_clear_error(&error);
    return {};
  }
  gdk_gl_context_make_current(context.get());
  const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  gdk_gl_context_clear_current();
  return renderer;
}

// The blurs are needed only once the screens are up, so the mark can come with the document's end.
constexpr const char *k_mark_flat_drawing = "document.documentElement.dataset.drawing = 'flat';";

constexpr const char *k_log_domain = "rivo-shell";

// Says which of GTK's renderers puts the window on screen, once it has one: the toolkit may
// still fall back from the one asked for.
void report_renderer(GtkWidget *window, gpointer) {
  GskRenderer *renderer = gtk_native_get_renderer(GTK_NATIVE(window));
  g_log(k_log_domain, G_LOG_LEVEL_DEBUG, "window drawn by %s",
        renderer ? G_OBJECT_TYPE_NAME(renderer) : "no renderer");
}

} // namespace

app::Drawing choose_window_drawing(GdkDisplay *display) {
  const char *user_renderer = g_getenv("GSK_RENDERER");
  const app::Drawing drawing =
      app::choose_drawing(gl_renderer(display), user_renderer ? user_renderer : "");
  // GTK reads the variable once, when its first window gets a renderer: no window exists yet.
  if (!drawing.toolkit_renderer.empty()) {
    g_setenv("GSK_RENDERER", std::string(drawing.toolkit_renderer).c_str(), TRUE);
  }
  return drawing;
}

void apply_drawing(const app::Drawing &drawing, GtkWindow *window, WebKitWebView *view) {
  g_signal_connect_after(window, "realize", G_CALLBACK(report_renderer), nullptr);
  if (!drawing.flat) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitUserScript *mark =
      webkit_user_script_new(k_mark_flat_drawing, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), mark);
  webkit_user_script_unref(mark);
}

} // namespace rivo::shell::gtk
