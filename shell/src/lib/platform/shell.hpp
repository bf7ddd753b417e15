#pragma once
// The window shell: opens the configured window with its web view, serves the embedded pages on
// the private origin and runs the event loop. The shared half is here; a backend supplies the
// toolkit half through the `*_impl` functions, and backend.hpp picks the one compiled in, so
// nothing else in the program knows which.

#include "app/context.hpp"
#include "pages/asset_table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rivo::shell {

struct Error {
  std::string description;
};

struct ShellSettings {
  /// Lets WebKitWebDriver drive the window. Only the automation build turns this on.
  bool allow_automation = false;
  /// One player per desktop session: a second start hands over to the running one. The test
  /// build stays non-unique, since WebDriver starts many players on one session bus.
  bool single_instance = false;
  /// The window's size and maximised state carry over to the next start. The test build always
  /// opens at its configured size.
  bool remember_window = false;
};

/// The settings this executable was built with: the product or the automation build.
ShellSettings build_settings();

/// What every backend needs from the context, checked before any toolkit call.
std::optional<Error> check_context(const app::ApplicationContext &context);

/// Where the window starts: the root of the page origin.
std::string start_address();

/// Where a navigation of the window may go. The window only ever shows the page origin.
enum class Destination {
  page,    // an address on the page origin: the view goes there
  browser, // a web address the user clicked: the system browser opens it, the view stays
  refused, // anything else: nothing happens
};

/// Where a navigation to `address` goes; `link_click` when the user clicked a link to it.
Destination navigation_destination(std::string_view address, bool link_click);

/// The test build writes what the shell decided (each context menu, each refused navigation) as
/// lines to the file named by RIVO_SHELL_RECORD, so its end-to-end tests know when a decision
/// was made. The product never records.
bool recording();
void record(std::string_view line);

/// The status of a start that found another player on its data store (started without the
/// session bus, or on another one) and only told the coach so.
inline constexpr int k_status_already_open = 75;

/// What such a start tells the coach, in the window and as one line on standard error.
std::string already_open_sentence(const app::ApplicationContext &context);

/// Whether this start may use the data store.
enum class StoreAccess {
  opened, // this player alone has it
  in_use, // another player has it open: nothing of it may be touched
};

/// Ends the process with the event loop's status (0 after Close Window or Quit).
[[noreturn]] void exit_with_status(int status);

/// Ends the process with status 101 after writing `message` as one line on standard error.
[[noreturn]] void exit_fatal(std::string_view message);

/// Builds the backend for `context`, runs it, and ends the process with its status; any error
/// on the way ends it through exit_fatal. `context` must live until the process ends.
[[noreturn]] void run_shell(const app::ApplicationContext &context);

/// What a backend provides. The public and protected non-virtual functions keep the order every
/// backend follows; each calls one `*_impl` of the backend.
class Shell {
public:
  Shell(const Shell &) = delete;
  Shell(Shell &&) = delete;
  Shell &operator=(const Shell &) = delete;
  Shell &operator=(Shell &&) = delete;
  virtual ~Shell() = default;

  /// Runs on the calling (main) thread: checks the context, registers the application, serves
  /// the pages and runs the event loop, which opens the window once the toolkit is ready.
  /// Returns the loop's exit status, or the error that stopped the start.
  std::variant<int, Error> run();

protected:
  /// `context` is shared with the toolkit's callbacks by pointer: it must outlive the shell.
  Shell(const app::ApplicationContext &context, ShellSettings settings)
      : m_context(context), m_settings(settings) {}

  /// For the backend to call when the toolkit has started the application: installs the
  /// application's actions and their keys, once.
  void started();
  /// For the backend to call when the application is activated: opens the configured window
  /// on the start address the first time; later activations (another start handing over) bring
  /// that window to the front.
  void activated();

  const app::ApplicationContext &context() const { return m_context; }
  const ShellSettings &settings() const { return m_settings; }

  /// Makes the application known to the desktop; nothing on success.
  virtual std::optional<Error> register_impl() = 0;
  /// After registering: another instance already runs, so this one only hands over to it and
  /// must serve nothing, open nothing and touch no stored data.
  virtual bool handing_over_impl() const = 0;
  /// Takes the data store for this player alone (a lock held until the process ends), clears
  /// what WebKit's helpers left of their temporary files, then opens the store for the web view.
  /// When another player has it, touches nothing and answers `in_use`.
  virtual std::variant<StoreAccess, Error> open_store_impl() = 0;
  /// Shows the coach `sentence` in a message with a Close button; returns once it is closed.
  virtual void tell_already_open_impl(const std::string &sentence) = 0;
  /// Answers every request on `scheme` from `pages`, for every view made afterwards.
  virtual void serve_pages_impl(std::string_view scheme,
                                const pages::EmbeddedAssetTable &pages) = 0;
  /// The application's action table: About and Quit, window commands, and their keys.
  virtual void install_actions_impl() = 0;
  /// A window with the configured title and inner size, its web view and menu, showing `address`.
  virtual void open_window_impl(const app::WindowSettings &window, const std::string &address) = 0;
  /// Brings the open window to the front.
  virtual void present_window_impl() = 0;
  /// Runs the event loop until the last window closes or Quit; returns the exit status.
  virtual int run_loop_impl() = 0;

private:
  const app::ApplicationContext &m_context;
  ShellSettings m_settings;
  bool m_actions_installed = false;
  bool m_window_opened = false;
};

} // namespace rivo::shell
