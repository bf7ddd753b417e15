// The page's zoom: Ctrl+plus, Ctrl+minus and Ctrl+0 (the keys are set with the others in
// gtk.actions.cpp) step the web view's zoom level, and the level is kept in a small key file
// under the user's configuration folder, read when the window opens and written at each step.

#include "app/view_zoom.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <string>

namespace rivo::shell::gtk {
namespace {

struct Zoom {
  WebKitWebView *view; // cleared by GObject when the view goes
  std::string path;
};

std::string zoom_path(const std::string &identifier) {
  const gchar_ptr path{
      g_build_filename(g_get_user_config_dir(), identifier.c_str(), "zoom.ini", nullptr)};
  return path.get();
}

double load(const std::string &path) {
  gchar *raw = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) return app::k_normal_zoom;
  const gchar_ptr text{raw};
  return app::read_view_zoom(std::string_view(text.get(), length));
}

void apply(Zoom &zoom, double level) {
  if (zoom.view == nullptr) return;
  webkit_web_view_set_zoom_level(zoom.view, level);
  const gchar_ptr folder{g_path_get_dirname(zoom.path.c_str())};
  g_mkdir_with_parents(folder.get(), 0700);
  const std::string text = app::write_view_zoom(level);
  // Written aside and renamed over: a crash mid-write leaves the old level, never half a file.
  g_file_set_contents(zoom.path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

void step(gpointer data, int direction) {
  auto &zoom = *static_cast<Zoom *>(data);
  if (zoom.view == nullptr) return;
  apply(zoom, app::step_zoom(webkit_web_view_get_zoom_level(zoom.view), direction));
}

void on_zoom_in(GSimpleAction *, GVariant *, gpointer d) { step(d, 1); }
void on_zoom_out(GSimpleAction *, GVariant *, gpointer d) { step(d, -1); }
void on_zoom_reset(GSimpleAction *, GVariant *, gpointer d) {
  apply(*static_cast<Zoom *>(d), app::k_normal_zoom);
}

const GActionEntry k_zoom_actions[] = {
    {"zoom-in", on_zoom_in, nullptr, nullptr, nullptr, {}},
    {"zoom-out", on_zoom_out, nullptr, nullptr, nullptr, {}},
    {"zoom-reset", on_zoom_reset, nullptr, nullptr, nullptr, {}},
};

} // namespace

void offer_view_zoom(GtkWindow *window, WebKitWebView *view, const std::string &identifier) {
  auto *zoom = new Zoom{view, zoom_path(identifier)};
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer *>(&zoom->view));
  // Owned by the window, which outlives its view's use here: the actions go with the window.
  g_object_set_data_full(G_OBJECT(window), "rivo-view-zoom", zoom, [](gpointer z) {
    auto *zoom = static_cast<Zoom *>(z);
    if (zoom->view != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(zoom->view), reinterpret_cast<gpointer *>(&zoom->view));
    }
    delete zoom;
  });
  g_action_map_add_action_entries(G_ACTION_MAP(window), k_zoom_actions,
                                  G_N_ELEMENTS(k_zoom_actions), zoom);
  webkit_web_view_set_zoom_level(view, load(zoom->path));
}

} // namespace rivo::shell::gtk
