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

} // namespace rivo::app
