#pragma once
// How the window is drawn, from the name of the GL renderer the desktop offers.

#include <string_view>

namespace rivo::app {

/// True when GL runs on the CPU (Mesa's llvmpipe or softpipe, or no GL at all): there, WebKit's
/// compositor redraws the whole window through software GL on every frame, which costs far more
/// than drawing only what changed.
bool gl_runs_in_software(std::string_view renderer);

/// How the window reaches the screen.
struct Drawing {
  /// WebKit paints only what changed, on the CPU, without compositing.
  bool flat = false;
  /// The toolkit renderer to ask for before the window first draws; empty leaves GTK's choice.
  std::string_view toolkit_renderer;
};

/// Where GL runs in software, the page is drawn flat and GTK puts it on screen with cairo rather
/// than through software GL (unless the user named a renderer in `user_renderer`, GSK_RENDERER's
/// value, empty when unset). On a real GPU nothing changes.
Drawing choose_drawing(std::string_view gl_renderer, std::string_view user_renderer);

} // namespace rivo::app
