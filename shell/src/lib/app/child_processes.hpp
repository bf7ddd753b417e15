#pragma once
// Whether the processes this one started (WebKit's helpers) are still at work.

namespace rivo::app {

/// True while any child of this process runs (one that has ended and waits to be reaped does not
/// count). Read from /proc.
bool child_processes_running();

} // namespace rivo::app
