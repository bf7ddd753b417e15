#pragma once
// The window shell: opens the configured window with its web view, serves the embedded pages on
// the private origin, and runs the event loop. One backend is compiled in; nothing else in the
// program knows which.

#include "app/context.hpp"

#include <functional>
#include <optional>
#include <string>

namespace rivo::shell {

struct Error {
  std::string description;
};

/// Runs once after the shell has built the application; reports success with nothing.
using SetupHook = std::function<std::optional<Error>()>;

struct ShellSettings {
  SetupHook setup = [] { return std::optional<Error>{}; };
  /// Lets WebKitWebDriver drive the window. Only the automation build turns this on.
  bool allow_automation = false;
};

class Builder {
public:
  static Builder with_defaults();

  Builder &setup(SetupHook hook);

  /// Builds the application from `context` and runs the event loop on the calling (main) thread.
  /// Returns only with an error from the build phase; otherwise the process ends with the loop's
  /// exit status.
  Error run(app::ApplicationContext context) &&;

private:
  ShellSettings m_settings;
};

} // namespace rivo::shell
