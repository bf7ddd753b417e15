#pragma once
// GLib lifetimes as owning handles, and the toolkit details that differ between versions: any
// version #if of the GTK backend belongs here, nowhere else.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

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

/// Writes a settings file that is the user's alone (its folder made if need be), whole or not at
/// all; the reason when it cannot be written.
inline std::optional<std::string> keep_private_file(const std::string &path,
                                                    const std::string &text) {
  const gchar_ptr folder{g_path_get_dirname(path.c_str())};
  g_mkdir_with_parents(folder.get(), 0700);
  GError *raw_error = nullptr;
  if (g_file_set_contents_full(path.c_str(), text.c_str(), static_cast<gssize>(text.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw_error)) {
    return std::nullopt;
  }
  const error_ptr error{raw_error};
  return std::string(error ? error->message : "unknown error");
}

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

/// Asks the coach for one folder over `parent`; `chosen` gets it, or null when the
/// coach cancels. GTK 4.10 replaces the chooser with GtkFileDialog; Debian 12 has 4.8.
inline void choose_folder(GtkWindow *parent, const char *title, void (*chosen)(GFile *, gpointer),
                          gpointer data) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkFileChooserNative *chooser = gtk_file_chooser_native_new(
      title, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Choose", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  struct Pending {
    void (*chosen)(GFile *, gpointer);
    gpointer data;
  };
  g_signal_connect_data(
      chooser, "response",
      G_CALLBACK(+[](GtkNativeDialog *dialog, int response, gpointer pending_data) {
        auto *pending = static_cast<Pending *>(pending_data);
        GFile *folder = response == GTK_RESPONSE_ACCEPT
                            ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))
                            : nullptr;
        pending->chosen(folder, pending->data);
        if (folder) g_object_unref(folder);
        g_object_unref(dialog);
      }),
      new Pending{chosen, data},
      [](gpointer pending, GClosure *) { delete static_cast<Pending *>(pending); },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace rivo::shell::gtk
