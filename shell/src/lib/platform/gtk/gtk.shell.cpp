// Builds the window and its web view from the context, then runs the GTK event loop.

#include "platform/gtk/gtk.shell.hpp"

#include "pages/serving.hpp"
#include "platform/gtk/gtk.compat.hpp"

#include <cstdlib>
#include <string>

namespace rivo::shell::gtk {
namespace {

// The web view's data store, fixed per bundle identifier so the pages' database survives restarts.
object_ptr<WebKitNetworkSession> persistent_session(const std::string &identifier) {
  gchar_ptr data{g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr)};
  gchar_ptr cache{g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr)};
  return object_ptr<WebKitNetworkSession>{webkit_network_session_new(data.get(), cache.get())};
}

object_ptr<WebKitSettings> page_settings(const app::WindowSettings &window) {
  object_ptr<WebKitSettings> settings{webkit_settings_new()};
  webkit_settings_set_enable_developer_extras(settings.get(), window.developer_tools);
  // The gap countdown starts the next track from a timer, not a user gesture.
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  return settings;
}

struct Built {
  GtkWindow *window;
  WebKitWebView *view;
};

Built build_window(GtkApplication *application, WebKitWebContext *web_context,
                   WebKitNetworkSession *session, const app::WindowSettings &settings,
                   bool controlled_by_automation) {
  object_ptr<WebKitSettings> page = page_settings(settings);
  object_ptr<WebKitWebsitePolicies> policies{
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)};
  auto *view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "network-session", session,
                   "settings", page.get(), "website-policies", policies.get(),
                   "is-controlled-by-automation", controlled_by_automation, nullptr));

  GtkWidget *window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
  gtk_window_set_deletable(GTK_WINDOW(window), settings.closable);
  gtk_window_set_decorated(GTK_WINDOW(window), settings.decorations);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  return {GTK_WINDOW(window), view};
}

struct InnerSize {
  int width, height;
};

// The window's default size counts the header bar and the frame; the configured size is the
// page's own area. So the first frame measures what the page got and grows the window by the rest.
gboolean correct_inner_size(GtkWidget *view, GdkFrameClock *, gpointer data) {
  const auto *wanted = static_cast<const InnerSize *>(data);
  const int width = gtk_widget_get_width(view);
  const int height = gtk_widget_get_height(view);
  if (width <= 0 || height <= 0) return G_SOURCE_CONTINUE;
  GtkWindow *window = GTK_WINDOW(gtk_widget_get_root(view));
  int window_width = 0, window_height = 0;
  gtk_window_get_default_size(window, &window_width, &window_height);
  if (width != wanted->width || height != wanted->height) {
    gtk_window_set_default_size(window, window_width + wanted->width - width,
                                window_height + wanted->height - height);
  }
  return G_SOURCE_REMOVE;
}

void size_inner_area(GtkWindow *window, WebKitWebView *view, const app::WindowSettings &settings) {
  gtk_window_set_default_size(window, settings.inner_width, settings.inner_height);
  gtk_widget_add_tick_callback(GTK_WIDGET(view), correct_inner_size,
                               new InnerSize{settings.inner_width, settings.inner_height},
                               [](gpointer d) { delete static_cast<InnerSize *>(d); });
}

} // namespace

Error GtkShell::run(ShellSettings settings, app::ApplicationContext context) {
  if (context.pages == nullptr) return {"no page files"};
  if (context.config.windows.empty()) return {"no window configured"};

  // Non-unique: a second start must open its own window rather than hand over to the first.
  object_ptr<GtkApplication> application{
      gtk_application_new(context.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE)};
  GError *raw_error = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &raw_error)) {
    error_ptr error{raw_error};
    return {std::string("cannot register the application: ") + error->message};
  }

  object_ptr<WebKitWebContext> web_context{webkit_web_context_new()};
  register_page_scheme(web_context.get(), *context.pages);
  object_ptr<WebKitNetworkSession> session = persistent_session(context.config.identifier);

  // Automation must be allowed before a view controlled by it is created.

  const app::WindowSettings &window_settings = context.config.windows.front();
  const Built built = build_window(application.get(), web_context.get(), session.get(),
                                   window_settings, settings.allow_automation);
  install_menu(application.get(), built.window, built.view, context);
  // WebKit gives a view made while automation is allowed an in-memory store that refuses files in
  // IndexedDB. Allowing it only now keeps the test build's view on WebKit's persistent default
  // store (under the same XDG data folder), so end-to-end tests see real restarts.
  if (settings.allow_automation) webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
  size_inner_area(built.window, built.view, window_settings);
  if (settings.allow_automation) accept_automation(web_context.get(), built.view, context);

  const std::string start = std::string(pages::k_origin) + "/";
  webkit_web_view_load_uri(built.view, start.c_str());
  if (window_settings.visible) gtk_window_present(built.window);

  if (auto error = settings.setup()) return *error;

  // The window already exists; activation has nothing left to do.
  g_signal_connect(application.get(), "activate", G_CALLBACK(+[](GApplication *) {}), nullptr);
  const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
  std::exit(status);
}

} // namespace rivo::shell::gtk
