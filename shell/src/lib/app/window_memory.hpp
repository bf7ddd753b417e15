#pragma once
// What the window keeps from one run to the next, as the text of a small key file:
//
//   [window]
//   width=1024
//   height=720
//   maximized=false
//
// Pure text in and out; the toolkit side reads and writes the file.

#include <optional>
#include <string>
#include <string_view>

namespace rivo::app {

struct WindowMemory {
  int width = 0; // the whole window, as the toolkit reports its size
  int height = 0;
  bool maximized = false;
};

/// Sides outside these bounds are pulled back to them: a window too small to use or larger than
/// any screen is never restored.
inline constexpr int k_smallest_remembered_side = 200;
inline constexpr int k_largest_remembered_side = 16384;

/// The remembered window, or nothing (the first-run size) when the text is missing, damaged or
/// has no usable size. Unknown groups and keys are skipped, so later fields do not break it.
std::optional<WindowMemory> read_window_memory(std::string_view text);

/// The key file text for `memory`, which read_window_memory reads back.
std::string write_window_memory(const WindowMemory &memory);

} // namespace rivo::app
