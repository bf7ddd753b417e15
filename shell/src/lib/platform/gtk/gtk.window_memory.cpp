// The window's size and maximised state, kept in a small key file under the user's
// configuration folder: restored before the window is shown, saved when it closes or the
// application quits.

#include "app/window_memory.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <optional>
#include <string>
#include <utility>

namespace rivo::shell::gtk {
namespace {

struct Keeper {
  GtkWindow *window; // cleared by GObject when the window goes
  std::string path;
  // The surface's size less the default size, from its first layout: the toolkit's own frame
  // (resize borders, shadows), which the default size leaves out.
  std::optional<std::pair<int, int>> frame = std::nullopt;
  // The last size the window had while neither maximised nor full screen, in default-size terms.
  int width = 0;
  int height = 0;
};

std::string memory_path(const std::string &identifier) {
  gchar_ptr path{
      g_build_filename(g_get_user_config_dir(), identifier.c_str(), "window.ini", nullptr)};
  return path.get();
}

std::optional<app::WindowMemory> load(const std::string &path) {
  gchar *raw = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) return std::nullopt;
  const gchar_ptr text{raw};
  return app::read_window_memory(std::string_view(text.get(), length));
}

void save(const Keeper &keeper) {
  if (keeper.window == nullptr) return;
  app::WindowMemory memory;
  memory.maximized = gtk_window_is_maximized(keeper.window);
  // A resize from outside (the window manager, the user's drag) does not always reach the
  // default size, so the size kept is the one the surface last had.
  gtk_window_get_default_size(keeper.window, &memory.width, &memory.height);
  if (keeper.width > 0 && keeper.height > 0) {
    memory.width = keeper.width;
    memory.height = keeper.height;
  }
  if (memory.width <= 0 || memory.height <= 0) return;
  const gchar_ptr folder{g_path_get_dirname(keeper.path.c_str())};
  g_mkdir_with_parents(folder.get(), 0700);
  const std::string text = app::write_window_memory(memory);
  // Written aside and renamed over: a crash mid-write leaves the old file, never half of one.
  g_file_set_contents(keeper.path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

void on_layout(GdkSurface *, int width, int height, gpointer data) {
  auto &keeper = *static_cast<Keeper *>(data);
  if (keeper.window == nullptr) return;
  if (!keeper.frame) {
    int default_width = 0, default_height = 0;
    gtk_window_get_default_size(keeper.window, &default_width, &default_height);
    keeper.frame = {width - default_width, height - default_height};
  }
  if (gtk_window_is_maximized(keeper.window) || gtk_window_is_fullscreen(keeper.window)) return;
  keeper.width = width - keeper.frame->first;
  keeper.height = height - keeper.frame->second;
}

void on_realize(GtkWidget *window, gpointer keeper) {
  g_signal_connect(gtk_native_get_surface(GTK_NATIVE(window)), "layout", G_CALLBACK(on_layout),
                   keeper);
}

gboolean on_close_request(GtkWindow *, gpointer keeper) {
  save(*static_cast<const Keeper *>(keeper));
  return FALSE;
}

void on_shutdown(GApplication *, gpointer keeper) { save(*static_cast<const Keeper *>(keeper)); }

} // namespace

bool remember_window(GtkApplication *application, GtkWindow *window,
                     const std::string &identifier) {
  auto *keeper = new Keeper{window, memory_path(identifier)};
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer *>(&keeper->window));
  // Owned by the application, which outlives the window: Quit saves after the loop has ended.
  g_object_set_data_full(G_OBJECT(application), "rivo-window-memory", keeper, [](gpointer k) {
    auto *keeper = static_cast<Keeper *>(k);
    if (keeper->window != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(keeper->window),
                                   reinterpret_cast<gpointer *>(&keeper->window));
    }
    delete keeper;
  });
  g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), keeper);
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), keeper);
  g_signal_connect(application, "shutdown", G_CALLBACK(on_shutdown), keeper);

  const auto memory = load(keeper->path);
  if (!memory) return false;
  gtk_window_set_default_size(window, memory->width, memory->height);
  if (memory->maximized) gtk_window_maximize(window);
  return true;
}

} // namespace rivo::shell::gtk
