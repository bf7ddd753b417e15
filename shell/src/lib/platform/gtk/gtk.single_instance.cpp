// One player per desktop session: the application owns its id on the session bus, and a second
// start only asks the running player to show its window. Two windows on one database would each
// delete what the other stored.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {

GApplicationFlags application_flags(bool single_instance) {
  // Without a session bus GLib runs the application alone, as a non-unique one.
  return single_instance ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
}

bool handing_over(GtkApplication *application) {
  return g_application_get_is_remote(G_APPLICATION(application));
}

void present_open_window(GtkApplication *application) {
  GtkWindow *window = gtk_application_get_active_window(application);
  if (window != nullptr) gtk_window_present(window);
}

} // namespace rivo::shell::gtk
