#pragma once
// GTK 4 + WebKitGTK 6.0 window shell.

#include "app/drawing.hpp"
#include "app/store_folders.hpp"
#include "app/store_lock.hpp"
#include "platform/bridge.hpp"
#include "platform/gtk/gtk.compat.hpp"
#include "platform/shell.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace rivo::shell::gtk {

/// What the application's actions act on. Held by the shell, which outlives the event loop.
struct AppTarget {
  GtkApplication *application;
  const app::ApplicationContext *context;
};

class GtkShell final : public Shell {
public:
  /// Throws when the toolkit refuses the application identifier.
  GtkShell(const app::ApplicationContext &context, ShellSettings settings);
  ~GtkShell() override;

private:
  std::optional<Error> register_impl() override;
  bool handing_over_impl() const override;
  std::variant<StoreAccess, Error> open_store_impl() override;
  void tell_already_open_impl(const std::string &sentence) override;
  void serve_pages_impl(std::string_view scheme, const pages::EmbeddedAssetTable &pages) override;
  void install_actions_impl() override;
  void open_window_impl(const app::WindowSettings &window, const std::string &address) override;
  void present_window_impl() override;
  int run_loop_impl() override;

  /// After the loop: ends the windows and the store, and waits a while for WebKit's helpers.
  void let_helpers_go();

  static void on_startup(GApplication *, gpointer self);
  static void on_activate(GApplication *, gpointer self);

  object_ptr<GtkApplication> m_application;
  object_ptr<WebKitWebContext> m_web_context;
  object_ptr<WebKitNetworkSession> m_session;
  AppTarget m_app_target;
  app::StoreFolders m_folders;
  std::optional<app::StoreLock> m_store_lock;
  app::Drawing m_drawing;
  const pages::EmbeddedAssetTable *m_pages = nullptr;
};

// The units of the backend, each in its own file.

/// gtk.scheme.cpp: answers `scheme` from `table` (which outlives the context).
void register_page_scheme(WebKitWebContext *context, std::string_view scheme,
                          const pages::EmbeddedAssetTable &table);
/// gtk.actions.cpp: About and Quit on the application, with every key of the menu.
void install_app_actions(const AppTarget &target);
/// gtk.actions.cpp: the window commands on `window`, whose child is its web view.
void install_window_actions(GtkWindow *window);
/// gtk.actions.cpp: Ctrl+Shift+I and Ctrl+Shift+D no longer open GTK's inspector on `window`.
void refuse_inspector_keys(GtkWindow *window);
/// gtk.navigation.cpp: `view` stays on the page origin; clicked web links open in the browser.
void keep_on_page_origin(WebKitWebView *view);
/// gtk.context_menu.cpp: the context menu of `view` keeps its editing items only (and Inspect
/// Element with developer tools).
void trim_context_menu(WebKitWebView *view, bool developer_tools);
/// gtk.menu.cpp: the header bar with the application menu.
// The GTK shortcuts window over the player's window, listing every key.
void show_shortcuts_window(GtkWindow *parent);
// The GtkBuilder text of that window.
std::string shortcuts_window_definition();

void install_header_bar(GtkWindow *window, const std::string &product_name);
/// gtk.media_controls.cpp: the desktop's media controls and media keys drive the page in `view`
/// (an MPRIS player on the session bus, named after the application).
void offer_media_controls(GtkApplication *application, GtkWindow *window, WebKitWebView *view,
                          const app::ApplicationContext &context);
/// gtk.remote.cpp: the phone remote of the page in `view`: serves the phone page of `pages` and
/// the live channel while the coach has it on, and keeps its port and codes for `identifier`.
void offer_phone_remote(WebKitWebView *view, const pages::EmbeddedAssetTable &pages,
                        const std::string &identifier);
/// gtk.awake.cpp: while the page says a session runs, the desktop neither sleeps nor blanks
/// `window`; a sleep that comes anyway is told to the page in `view` before and after.
void keep_awake_while_running(GtkApplication *application, GtkWindow *window, WebKitWebView *view);
/// gtk.sound_output.cpp: the sound server's outputs for the page in `view`, and the player's
/// streams on the one the coach chose.
void offer_sound_outputs(WebKitWebView *view, const std::string &identifier);
/// gtk.cloud_backend.cpp: the cloud backend the coach sets in Settings for the page in `view`,
/// kept for `identifier`; without one, the backend named by the page build in `pages`.
void offer_cloud_settings(WebKitWebView *view, const std::string &identifier,
                          const pages::EmbeddedAssetTable *pages);
/// gtk.cloud_backend.cpp: the content security policy of the pages, naming the backend in use.
const std::string &page_content_policy();
/// gtk.sound_output.cpp: marks the sound of every helper started from now on as the player's.
void mark_sound_streams();
/// gtk.automation.cpp: lets WebKitWebDriver drive `view` (the automation build only).
void accept_automation(WebKitWebContext *context, WebKitWebView *view,
                       const app::ApplicationContext &app_context);
/// gtk.fullscreen.cpp: the page's full screen requests put `window` (whose child is `view`) in
/// full screen and take it back out.
void follow_page_fullscreen(GtkWindow *window, WebKitWebView *view);

/// gtk.drawing.cpp: how the window will reach the screen, from the GL renderer of `display`. Where
/// GL runs in software it asks GTK for its cairo renderer (unless the user named one), so it must
/// run before the first window is realized.
app::Drawing choose_window_drawing(GdkDisplay *display);
/// gtk.drawing.cpp: draws `view` (the child of `window`) as `drawing` says and marks a flat page
/// so; logs GTK's renderer once the window is realized.
void apply_drawing(const app::Drawing &drawing, GtkWindow *window, WebKitWebView *view);
/// gtk.fullscreen.cpp: Toggle Full Screen; while the page has its own full screen, the page
/// leaves it.
void toggle_fullscreen(GtkWindow *window);
/// gtk.already_open.cpp: a message window saying `sentence`, with a Close button; returns once
/// the coach has closed it.
void show_already_open(const std::string &title, const std::string &sentence);
/// gtk.script_message.cpp: whether a page's message is text of at most `characters` (UTF-16
/// units, as the page counts them), found out without converting it.
bool is_text_of_at_most(JSCValue *message, std::size_t characters);
/// gtk.page_relay.cpp: the script world that alone holds the bridge's handler.
extern const char *const k_shell_world;
/// gtk.page_relay.cpp: puts the relay into every page of `view`: the page hands it text through
/// DOM events, and only the relay posts to the bridge's handler.
void relay_page_messages(WebKitWebView *view);
/// gtk.bridge.cpp: the bridge of the page in `view`, made on first use; it lives as long as the
/// view. The parts that hold it go with the view too, in no set order: none may use it while it
/// is destroyed.
Bridge &bridge_of(WebKitWebView *view);
/// gtk.quit_guard.cpp: while the page of `view` stores audio, closing `window` or quitting asks
/// the page first, which ends the player once storing is done or the coach quits anyway.
void guard_quit_while_storing(GtkApplication *application, GtkWindow *window, WebKitWebView *view);
/// gtk.quit_guard.cpp: false when a page was asked first and will end the player itself.
bool may_quit_now(GtkApplication *application);
/// gtk.desktop_drop.cpp: files and folders dropped from the file manager onto `view`, and the
/// page's "Choose a folder", reach the page as the files of one picker.
void take_desktop_drops(WebKitWebView *view);
/// gtk.export.cpp: routines of the page in `view` exported to a folder the coach chooses.
void offer_routine_export(WebKitWebView *view);
/// gtk.export.cpp: takes a request on the page scheme that hands over a routine's audio for its
/// export; false for any other request.
bool take_export_piece(WebKitURISchemeRequest *request);
/// gtk.single_instance.cpp: unique on the session bus, or one application per start.
GApplicationFlags application_flags(bool single_instance);
/// gtk.single_instance.cpp: another start already runs; this one only asks it to show itself.
bool handing_over(GtkApplication *application);
/// gtk.single_instance.cpp: brings the application's window to the front.
void present_open_window(GtkApplication *application);
/// gtk.window_memory.cpp: restores the size and maximised state `window` had when it last
/// closed, and saves them when it closes or `application` quits. False when nothing is
/// remembered yet (or the record is unusable): the window keeps its first-run size.
bool remember_window(GtkApplication *application, GtkWindow *window, const std::string &identifier);
/// gtk.view_zoom.cpp: the zoom actions of `window` on `view`, at the level kept from the last
/// run; each step is kept at once.
void offer_view_zoom(GtkWindow *window, WebKitWebView *view, const std::string &identifier);

} // namespace rivo::shell::gtk
