// The application's actions, the GNOME way: one static table per action map, and the keys set
// once when the application starts. The menu that shows them is in gtk.menu.cpp.

#include "pages/serving.hpp"
#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

// Window actions get their window; its child is the web view.
GtkWindow *window_of(gpointer data) { return GTK_WINDOW(data); }
WebKitWebView *view_of(gpointer data) {
  return WEBKIT_WEB_VIEW(gtk_window_get_child(window_of(data)));
}

void edit(gpointer data, const char *command) {
  webkit_web_view_execute_editing_command(view_of(data), command);
}

void on_undo(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_UNDO); }
void on_redo(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_REDO); }
void on_cut(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_CUT); }
void on_copy(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_COPY); }
void on_paste(GSimpleAction *, GVariant *, gpointer d) { edit(d, WEBKIT_EDITING_COMMAND_PASTE); }
void on_select_all(GSimpleAction *, GVariant *, gpointer d) {
  edit(d, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}

void on_fullscreen(GSimpleAction *, GVariant *, gpointer d) { toggle_fullscreen(window_of(d)); }
void on_minimize(GSimpleAction *, GVariant *, gpointer d) { gtk_window_minimize(window_of(d)); }
void on_zoom(GSimpleAction *, GVariant *, gpointer d) {
  GtkWindow *window = window_of(d);
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}
void on_close(GSimpleAction *, GVariant *, gpointer d) { gtk_window_close(window_of(d)); }
void on_shortcuts(GSimpleAction *, GVariant *, gpointer d) { show_shortcuts_window(window_of(d)); }

// Application actions get the AppTarget.
const AppTarget &target_of(gpointer data) { return *static_cast<const AppTarget *>(data); }

void on_about(GSimpleAction *, GVariant *, gpointer d) {
  const AppTarget &target = target_of(d);
  const app::ApplicationContext &context = *target.context;
  object_ptr<GdkTexture> logo;
  if (auto png = pages::decompress_asset(*context.pages, context.icon_page)) {
    const bytes_ptr bytes{g_bytes_new(png->data(), png->size())};
    logo.reset(gdk_texture_new_from_bytes(bytes.get(), nullptr));
  }
  const std::string &product = context.package.product_name;
  gtk_show_about_dialog(gtk_application_get_active_window(target.application), "program-name",
                        product.c_str(), "version", context.package.version_text.c_str(), "logo",
                        logo.get(), "title", ("About " + product).c_str(), nullptr);
}

void on_quit(GSimpleAction *, GVariant *, gpointer d) {
  GtkApplication *application = target_of(d).application;
  if (may_quit_now(application)) g_application_quit(G_APPLICATION(application));
}

const GActionEntry k_app_actions[] = {
    {"about", on_about, nullptr, nullptr, nullptr, {}},
    {"quit", on_quit, nullptr, nullptr, nullptr, {}},
};

const GActionEntry k_window_actions[] = {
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
    {"shortcuts", on_shortcuts, nullptr, nullptr, nullptr, {}},
};

// The editing commands have no keys here: the web view handles Ctrl+Z, Ctrl+C and the rest in
// its own fields, and a key here would take them away from it.
struct Accelerator {
  const char *action;
  const char *keys[4]; // null-terminated
};
const Accelerator k_accelerators[] = {
    {"app.quit", {"<Control>q", nullptr}},
    {"win.close", {"<Control>w", nullptr}},
    {"win.fullscreen", {"F11", nullptr}},
    {"win.minimize", {"<Control>m", nullptr}},
    // F1 is where help is on every desktop; the shortcut list is this player's help.
    {"win.shortcuts", {"<Control>question", "F1"}},
    // The keypad's keys and Ctrl+= (plus without Shift) as browsers take them.
    {"win.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add"}},
    {"win.zoom-out", {"<Control>minus", "<Control>KP_Subtract"}},
    {"win.zoom-reset", {"<Control>0", "<Control>KP_0"}},
};

} // namespace

void install_app_actions(const AppTarget &target) {
  g_action_map_add_action_entries(G_ACTION_MAP(target.application), k_app_actions,
                                  G_N_ELEMENTS(k_app_actions), const_cast<AppTarget *>(&target));
  for (const auto &accelerator : k_accelerators) {
    gtk_application_set_accels_for_action(target.application, accelerator.action, accelerator.keys);
  }
}

void refuse_inspector_keys(GtkWindow *window) {
  // GTK's own window binding opens its inspector on these keys whenever the desktop's settings
  // allow it, and the inspector can change anything in the window. Taken first, on the way in.
  GtkEventController *keys = gtk_shortcut_controller_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  const GdkModifierType chord = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  for (const guint key : {GDK_KEY_I, GDK_KEY_D}) {
    GtkShortcutAction *swallow = gtk_callback_action_new(
        [](GtkWidget *, GVariant *, gpointer) -> gboolean { return TRUE; }, nullptr, nullptr);
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(keys),
        gtk_shortcut_new(gtk_keyval_trigger_new(key, chord), swallow));
  }
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

void install_window_actions(GtkWindow *window) {
  g_action_map_add_action_entries(G_ACTION_MAP(window), k_window_actions,
                                  G_N_ELEMENTS(k_window_actions), window);
}

} // namespace rivo::shell::gtk
