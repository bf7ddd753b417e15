#pragma once
// GLib lifetimes as owning handles, and the toolkit details that differ between versions: any
// version #if of the GTK backend belongs here, nowhere else.

#include <gtk/gtk.h>

#include <memory>

namespace rivo::shell::gtk {

struct object_unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

/// Owns one reference of a GObject.
template <typename T> using object_ptr = std::unique_ptr<T, object_unref>;

struct bytes_unref {
  void operator()(GBytes *bytes) const { g_bytes_unref(bytes); }
};
using bytes_ptr = std::unique_ptr<GBytes, bytes_unref>;

struct error_free {
  void operator()(GError *error) const { g_error_free(error); }
};
using error_ptr = std::unique_ptr<GError, error_free>;

struct g_free_deleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using gchar_ptr = std::unique_ptr<gchar, g_free_deleter>;

/// Hands a web address to the system browser; `parent` is the window it was clicked in.
inline void open_in_browser(GtkWindow *parent, const char *address) {
#if GTK_CHECK_VERSION(4, 10, 0)
  GtkUriLauncher *launcher = gtk_uri_launcher_new(address);
  gtk_uri_launcher_launch(launcher, parent, nullptr, nullptr, nullptr);
  g_object_unref(launcher);
#else
  gtk_show_uri(parent, address, GDK_CURRENT_TIME);
#endif
}

} // namespace rivo::shell::gtk
