// The application menu, Linux style: a menu button in the header bar with the editing items,
// full screen, minimise, Keyboard Shortcuts, About, Close Window and Quit. Their actions and keys
// are in gtk.actions.cpp.

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

// Builds the menu as a model of five untitled sections and hangs it on a button at the end of the
// header bar. Items carry only a label and an action name: GTK looks up "win." names on the window
// and "app." names on the application, and greys an item out while its action is missing.
object_ptr<GMenuModel> build_menu(const std::string &product) {
  object_ptr<GMenu> editing{g_menu_new()};
  g_menu_append(editing.get(), "Undo", "win.undo");
  g_menu_append(editing.get(), "Redo", "win.redo");
  object_ptr<GMenu> clipboard{g_menu_new()};
  g_menu_append(clipboard.get(), "Cut", "win.cut");
  g_menu_append(clipboard.get(), "Copy", "win.copy");
  g_menu_append(clipboard.get(), "Paste", "win.paste");
  g_menu_append(clipboard.get(), "Select All", "win.select-all");
  object_ptr<GMenu> view{g_menu_new()};
  g_menu_append(view.get(), "Toggle Full Screen", "win.fullscreen");
  g_menu_append(view.get(), "Minimize", "win.minimize");
  g_menu_append(view.get(), "Zoom", "win.zoom");
  object_ptr<GMenu> page_size{g_menu_new()};
  g_menu_append(page_size.get(), "Zoom In", "win.zoom-in");
  g_menu_append(page_size.get(), "Zoom Out", "win.zoom-out");
  g_menu_append(page_size.get(), "Normal Size", "win.zoom-reset");
  object_ptr<GMenu> application{g_menu_new()};
  g_menu_append(application.get(), "Keyboard Shortcuts", "win.shortcuts");
  g_menu_append(application.get(), ("About " + product).c_str(), "app.about");
  g_menu_append(application.get(), "Close Window", "win.close");
  g_menu_append(application.get(), ("Quit " + product).c_str(), "app.quit");

  GMenu *menu = g_menu_new();
  // The order of this list is the order on screen, and the null label leaves only a separator
  // between sections. The menu takes its own references, so the sections may be released on
  // return.
  for (const auto *section : {&editing, &clipboard, &view, &page_size, &application}) {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section->get()));
  }
  // Hands over the reference from g_menu_new, so it is not released here.
  return object_ptr<GMenuModel>{G_MENU_MODEL(menu)};
}

} // namespace

void install_header_bar(GtkWindow *window, const std::string &product_name) {
  GtkWidget *header = gtk_header_bar_new();
  GtkWidget *button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
  gtk_widget_set_tooltip_text(button, "Main Menu");
  const object_ptr<GMenuModel> menu = build_menu(product_name);
  // The button keeps its own reference to the model; the local one ends with this function.
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), menu.get());
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), button);
  // Call this before the window is shown: GTK may not accept a new title bar on a visible window.
  gtk_window_set_titlebar(window, header);
}

} // namespace rivo::shell::gtk
