// A start that finds another player on its data store says so in a small message window and
// ends, instead of opening a second window on the same playlists.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {

void show_already_open(const std::string &title, const std::string &sentence) {
  GtkWidget *window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);

  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_margin_top(box, 24);
  gtk_widget_set_margin_bottom(box, 18);
  gtk_widget_set_margin_start(box, 24);
  gtk_widget_set_margin_end(box, 24);
  GtkWidget *label = gtk_label_new(sentence.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  GtkWidget *close = gtk_button_new_with_label("Close");
  gtk_widget_set_halign(close, GTK_ALIGN_END);
  gtk_box_append(GTK_BOX(box), label);
  gtk_box_append(GTK_BOX(box), close);
  gtk_window_set_child(GTK_WINDOW(window), box);
  // Enter or Space closes it as well as a click.
  gtk_window_set_default_widget(GTK_WINDOW(window), close);
  gtk_widget_grab_focus(close);

  // The window is left for the process's end to take: destroying it from its own button's
  // handler crashes GTK 4.8 in a start without a session bus.
  bool closed = false;
  const auto mark_closed = +[](gpointer done) { *static_cast<bool *>(done) = true; };
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(mark_closed), &closed);
  g_signal_connect_swapped(window, "close-request", G_CALLBACK(+[](gpointer done) -> gboolean {
                             *static_cast<bool *>(done) = true;
                             return TRUE;
                           }),
                           &closed);
  gtk_window_present(GTK_WINDOW(window));
  while (!closed) g_main_context_iteration(nullptr, TRUE);
}

} // namespace rivo::shell::gtk
