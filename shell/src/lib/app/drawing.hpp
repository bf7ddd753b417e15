#pragma once
// How the window is drawn, from the name of the GL renderer the desktop offers.

#include <string_view>

namespace rivo::app {

/// True when GL runs on the CPU (Mesa's llvmpipe or softpipe, or no GL at all): there, WebKit's
/// compositor redraws the whole window through software GL on every frame, which costs far more
/// than drawing only what changed.
bool gl_runs_in_software(std::string_view renderer);

} // namespace rivo::app
