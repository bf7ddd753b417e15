// The application menu, Linux style: a menu button in the header bar with the editing items,
// full screen, minimise, About, Close Window and Quit, and their usual keys.

#include "pages/serving.hpp"
#include "platform/gtk/gtk.compat.hpp"
#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

struct MenuTarget {
  GtkWindow *window;
  WebKitWebView *view;
  const app::ApplicationContext *context;
};

MenuTarget &target_of(gpointer data) { return *static_cast<MenuTarget *>(data); }

void edit(gpointer data, const char *command) {
  webkit_web_view_execute_editing_command(target_of(data).view, command);
}

void on_undo(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_UNDO); }
void on_redo(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_REDO); }
void on_cut(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_CUT); }
void on_copy(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_COPY); }
void on_paste(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_PASTE); }
void on_select_all(GSimpleAction *, GVariant *, gpointer d) {
  edit(d, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}

void on_fullscreen(GSimpleAction *, GVariant *, gpointer d) {
  GtkWindow *window = target_of(d).window;
  if (gtk_window_is_fullscreen(window)) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}
void on_minimize(GSimpleAction *, GVariant *, gpointer d) {
  gtk_window_minimize(target_of(d).window);
}
void on_zoom(GSimpleAction *, GVariant *, gpointer d) {
  GtkWindow *window = target_of(d).window;
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}
void on_close(GSimpleAction *, GVariant *, gpointer d) { gtk_window_close(target_of(d).window); }

void on_about(GSimpleAction *, GVariant *, gpointer d) {
  const MenuTarget &target = target_of(d);
  const auto &context = *target.context;
  object_ptr<GdkTexture> logo;
  if (auto png = pages::decompress_asset(*context.pages, context.icon_page)) {
    GBytes *bytes = g_bytes_new(png->data(), png->size());
    logo.reset(gdk_texture_new_from_bytes(bytes, nullptr));
    g_bytes_unref(bytes);
  }
  gtk_show_about_dialog(target.window, "program-name", context.package.product_name.c_str(),
                        "version", context.package.version_text.c_str(), "logo", logo.get(),
                        "title", ("About " + context.package.product_name).c_str(), nullptr);
}

void on_quit(GSimpleAction *, GVariant *, gpointer data) {
  g_application_quit(G_APPLICATION(data));
}

GMenuModel *build_menu(const std::string &product) {
  GMenu *menu = g_menu_new();
  GMenu *editing = g_menu_new();
  g_menu_append(editing, "Undo", "win.undo");
  g_menu_append(editing, "Redo", "win.redo");
  GMenu *clipboard = g_menu_new();
  g_menu_append(clipboard, "Cut", "win.cut");
  g_menu_append(clipboard, "Copy", "win.copy");
  g_menu_append(clipboard, "Paste", "win.paste");
  g_menu_append(clipboard, "Select All", "win.select-all");
  GMenu *view = g_menu_new();
  g_menu_append(view, "Toggle Full Screen", "win.fullscreen");
  g_menu_append(view, "Minimize", "win.minimize");
  g_menu_append(view, "Zoom", "win.zoom");
  GMenu *application = g_menu_new();
  g_menu_append(application, ("About " + product).c_str(), "app.about");
  g_menu_append(application, "Close Window", "win.close");
  g_menu_append(application, ("Quit " + product).c_str(), "app.quit");
  for (GMenu *section : {editing, clipboard, view, application}) {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
  }
  return G_MENU_MODEL(menu);
}

} // namespace

void install_menu(GtkApplication *application, GtkWindow *window, WebKitWebView *view,
                  const app::ApplicationContext &context) {
  // Lives as long as the window; freed with it.
  auto *target = new MenuTarget{window, view, &context};
  g_object_set_data_full(G_OBJECT(window), "rivo-menu-target", target,
                         [](gpointer t) { delete static_cast<MenuTarget *>(t); });

  static const GActionEntry window_actions[] = {
      {"undo", on_undo, nullptr, nullptr, nullptr, {}},
      {"redo", on_redo, nullptr, nullptr, nullptr, {}},
      {"cut", on_cut, nullptr, nullptr, nullptr, {}},
      {"copy", on_copy, nullptr, nullptr, nullptr, {}},
      {"paste", on_paste, nullptr, nullptr, nullptr, {}},
      {"select-all", on_select_all, nullptr, nullptr, nullptr, {}},
      {"fullscreen", on_fullscreen, nullptr, nullptr, nullptr, {}},
      {"minimize", on_minimize, nullptr, nullptr, nullptr, {}},
      {"zoom", on_zoom, nullptr, nullptr, nullptr, {}},
      {"close", on_close, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), window_actions,
                                  G_N_ELEMENTS(window_actions), target);
  const GActionEntry about_entry[] = {{"about", on_about, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(application), about_entry, 1, target);
  const GActionEntry quit_entry[] = {{"quit", on_quit, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(application), quit_entry, 1, application);

  // Editing keys stay with the web view, which handles them in its own fields.
  struct Accel {
    const char *action;
    const char *keys[2];
  };
  static const Accel accels[] = {{"app.quit", {"<Control>q", nullptr}},
                                 {"win.close", {"<Control>w", nullptr}},
                                 {"win.fullscreen", {"F11", nullptr}},
                                 {"win.minimize", {"<Control>m", nullptr}}};
  for (const auto &accel : accels) {
    gtk_application_set_accels_for_action(application, accel.action, accel.keys);
  }

  GtkWidget *header = gtk_header_bar_new();
  GtkWidget *button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
  gtk_widget_set_tooltip_text(button, "Main Menu");
  GMenuModel *menu = build_menu(context.package.product_name);
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), menu);
  g_object_unref(menu);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), button);
  gtk_window_set_titlebar(window, header);
}

} // namespace rivo::shell::gtk
