#pragma once
// GLib lifetimes as owning handles, and the toolkit details that differ between versions: any
// version #if of the GTK backend belongs here, nowhere else.

#include <glib-object.h>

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

} // namespace rivo::shell::gtk
