// The GTK application: registers it, builds the window and its web view when it is activated,
// and runs the event loop.

#include "platform/gtk/gtk.shell.hpp"
#include "platform/storage_room.hpp"

#include "app/child_processes.hpp"

#include <chrono>
#include <stdexcept>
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
  // The player never goes back a page. A page kept frozen in the back/forward cache would hold its
  // open store transactions, and every later read of the store would wait for it forever.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  // The page's "Enter fullscreen mode" asks for full screen through the Fullscreen API.
  webkit_settings_set_enable_fullscreen(settings.get(), TRUE);
  return settings;
}

// The player's screens are flat 2D panels. Drawing their tiles on the CPU, and leaving only the
// compositing to the GPU, brings the screens' first frame a second or more sooner and takes tens
// of MiB less than drawing them through GL, most of all where GL runs in software. A value set in
// the environment is kept.
void prefer_cpu_drawing() { g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE); }

// How long a quit waits for WebKit's helpers to end before it clears their temporary files anyway.
constexpr gint64 k_helpers_grace_us = 5'000'000;
// How long a start waits for a player that is closing to let go of the store: its helpers'
// grace with room to spare.
constexpr std::chrono::milliseconds k_leaving_player_patience{15'000};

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

GtkShell::GtkShell(const app::ApplicationContext &context, ShellSettings settings)
    : Shell(context, settings) {
  // Read as WebKit starts up, before the application registers.
  prefer_cpu_drawing();
  const std::string &identifier = context.config.identifier;
  if (!g_application_id_is_valid(identifier.c_str())) {
    throw std::runtime_error("not an application identifier: " + identifier);
  }
  m_application.reset(
      gtk_application_new(identifier.c_str(), application_flags(settings.single_instance)));
  m_app_target = {m_application.get(), &context};
  g_signal_connect(m_application.get(), "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(m_application.get(), "activate", G_CALLBACK(on_activate), this);
}

GtkShell::~GtkShell() {
  // No callback may reach a shell that is gone.
  g_signal_handlers_disconnect_by_data(m_application.get(), this);
}

void GtkShell::on_startup(GApplication *, gpointer self) {
  static_cast<GtkShell *>(self)->started();
}

void GtkShell::on_activate(GApplication *, gpointer self) {
  static_cast<GtkShell *>(self)->activated();
}

std::optional<Error> GtkShell::register_impl() {
  GError *raw_error = nullptr;
  // Emits "startup" on success, which initialises GTK; the web context needs it.
  if (!g_application_register(G_APPLICATION(m_application.get()), nullptr, &raw_error)) {
    error_ptr error{raw_error};
    return Error{std::string("cannot register the application: ") + error->message};
  }
  return std::nullopt;
}

bool GtkShell::handing_over_impl() const { return handing_over(m_application.get()); }

std::variant<StoreAccess, Error> GtkShell::open_store_impl() {
  m_folders = app::store_folders(g_get_user_data_dir(), g_get_user_cache_dir(),
                                 context().config.identifier, settings().allow_automation);
  auto lock = app::StoreLock::take_after_leaving(m_folders.lock_file, k_leaving_player_patience);
  if (std::holds_alternative<app::StoreInUse>(lock)) return StoreAccess::in_use;
  if (const auto *error = std::get_if<app::StoreLockError>(&lock)) {
    return Error{error->description};
  }
  m_store_lock.emplace(std::move(std::get<app::StoreLock>(lock)));
  // WebKit's network process writes each piece of audio a page stores to a temporary file until
  // the write completes; one cut off by a full disk or a kill stays there. Its helpers inherit
  // this folder, which only the lock holder empties, now and at a normal quit.
  if (auto error = app::empty_folder(m_folders.temp)) return Error{*error};
  g_setenv("TMPDIR", m_folders.temp.c_str(), TRUE);
  mark_sound_streams();
  // Chosen while no window exists and before WebKit starts its threads and helpers, since GTK
  // and the helpers read the renderer from the environment.
  m_drawing = choose_window_drawing(gdk_display_get_default());
  m_web_context.reset(webkit_web_context_new());
  m_session = persistent_session(context().config.identifier);
  return StoreAccess::opened;
}

void GtkShell::tell_already_open_impl(const std::string &sentence) {
  show_already_open(context().package.product_name, sentence);
}

void GtkShell::serve_pages_impl(std::string_view scheme, const pages::EmbeddedAssetTable &pages) {
  register_page_scheme(m_web_context.get(), scheme, pages);
  m_pages = &pages;
}

void GtkShell::install_actions_impl() { install_app_actions(m_app_target); }

void GtkShell::open_window_impl(const app::WindowSettings &window_settings,
                                const std::string &address) {
  const bool automation = settings().allow_automation;
  const Built built = build_window(m_application.get(), m_web_context.get(), m_session.get(),
                                   window_settings, automation);
  install_window_actions(built.window);
  offer_view_zoom(built.window, built.view, context().config.identifier);
  if (!window_settings.developer_tools) refuse_inspector_keys(built.window);
  keep_on_page_origin(built.view);
  trim_context_menu(built.view, window_settings.developer_tools);
  install_header_bar(built.window, context().package.product_name);
  offer_media_controls(m_application.get(), built.window, built.view, context());
  answer_storage_room(bridge_of(built.view), m_folders.store);
  guard_quit_while_storing(m_application.get(), built.window, built.view);
  keep_awake_while_running(m_application.get(), built.window, built.view);
  offer_sound_outputs(built.view, context().config.identifier);
  take_desktop_drops(built.view);
  offer_routine_export(built.view);
  if (m_pages) offer_phone_remote(built.view, *m_pages, context().config.identifier);
  offer_cloud_settings(built.view, context().config.identifier, m_pages);
  relay_page_messages(built.view);
  // WebKit gives a view made while automation is allowed an in-memory store that refuses files in
  // IndexedDB. Allowing it only once the view exists keeps the test build's view on WebKit's
  // persistent default store (under the same XDG data folder), so end-to-end tests see real
  // restarts.
  if (automation) webkit_web_context_set_automation_allowed(m_web_context.get(), TRUE);
  follow_page_fullscreen(built.window, built.view);
  apply_drawing(m_drawing, built.window, built.view);
  const bool restored =
      settings().remember_window &&
      remember_window(m_application.get(), built.window, context().config.identifier);
  if (!restored) size_inner_area(built.window, built.view, window_settings);
  if (automation) accept_automation(m_web_context.get(), built.view, context());

  webkit_web_view_load_uri(built.view, address.c_str());
  if (window_settings.visible) gtk_window_present(built.window);
}

void GtkShell::present_window_impl() { present_open_window(m_application.get()); }

int GtkShell::run_loop_impl() {
  // Already registered, so the loop goes straight to "activate", which opens the window; in a
  // start that hands over, it sends the activation to the running player and returns 0.
  const int status = g_application_run(G_APPLICATION(m_application.get()), 0, nullptr);
  if (m_store_lock) {
    // The application's name is already given up: a coach who starts the player again while
    // this one closes gets a new one once this one has let go, not "already open".
    m_store_lock->mark_leaving();
    let_helpers_go();
    app::empty_folder(m_folders.temp);
  }
  return status;
}

void GtkShell::let_helpers_go() {
  // WebKit's network process goes on writing the audio of puts under way until it is told to
  // stop, which happens once nothing of ours uses it: so the windows and the store go first,
  // and its last temporary files are removed only once it has ended.
  GList *windows = gtk_application_get_windows(m_application.get());
  while (windows != nullptr) {
    gtk_window_destroy(GTK_WINDOW(windows->data));
    windows = gtk_application_get_windows(m_application.get());
  }
  m_session.reset();
  m_web_context.reset();
  const gint64 give_up = g_get_monotonic_time() + k_helpers_grace_us;
  while (app::child_processes_running() && g_get_monotonic_time() < give_up) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20'000);
  }
}

} // namespace rivo::shell::gtk
