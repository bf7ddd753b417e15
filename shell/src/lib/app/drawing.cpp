#include "app/drawing.hpp"

#include <array>

namespace rivo::app {

bool gl_runs_in_software(std::string_view renderer) {
  if (renderer.empty()) return true;
  constexpr std::array<std::string_view, 4> k_software{"llvmpipe", "softpipe", "swrast",
                                                       "Software Rasterizer"};
  for (std::string_view name : k_software) {
    if (renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}

Drawing choose_drawing(std::string_view gl_renderer, std::string_view user_renderer) {
  if (!gl_runs_in_software(gl_renderer)) return {};
  // GTK's GL renderer would upload and blend every frame of the page through software GL.
  return {.flat = true, .toolkit_renderer = user_renderer.empty() ? "cairo" : ""};
}

} // namespace rivo::app
