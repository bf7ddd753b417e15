#pragma once

#include "app/context.hpp"

#include <functional>

namespace rivo::app {

using ContextGenerator = std::function<ApplicationContext()>;

/// The whole start-up: builds the context on its own thread, then runs the window shell.
/// Never returns: ends the process with the event loop's status, or 101 on a fatal error.
[[noreturn]] void run();

/// `run` with another context generator (tests inject a failing one).
[[noreturn]] void run_with(const ContextGenerator &generate);

} // namespace rivo::app
