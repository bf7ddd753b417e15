#pragma once
// The page's zoom level, stepped by Ctrl+plus and Ctrl+minus, back to 100 % with Ctrl+0, and
// kept from one run to the next as the text of a small key file:
//
//   [view]
//   zoom=1.25
//
// Pure text and numbers; the toolkit side applies the level and writes the file.

#include <string>
#include <string_view>

namespace rivo::app {

inline constexpr double k_normal_zoom = 1.0;

/// The next level up (`direction` > 0) or down (< 0) from `level`, staying at either end.
double step_zoom(double level, int direction);

/// The kept level, on the nearest step; 100 % when the text is missing, damaged or out of range.
double read_view_zoom(std::string_view text);

/// The key file text for `level`, which read_view_zoom reads back.
std::string write_view_zoom(double level);

} // namespace rivo::app
