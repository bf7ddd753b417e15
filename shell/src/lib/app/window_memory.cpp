/*
 * Turns the remembered window into key file text and back. Reading parses each side to a wide
 * integer, then drops or clamps it to a usable int, and gives a window only when both sides
 * survive. Writing puts the numbers down as they are, so the bounds are applied on reading alone.
 */
#include "app/window_memory.hpp"
#include "text/ini.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace rivo::app {
namespace {

constexpr std::string_view k_group = "window";

// A whole decimal number; a value past any int still counts (as huge) and is clamped later.
std::optional<std::int64_t> parse_side(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checked before the range error, since from_chars moves past all the digits even on overflow:
  // "99999999999999999999x" is refused, while the digits alone become INT64_MAX and later 16384.
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? -1 : INT64_MAX;
  if (error != std::errc{}) return std::nullopt;
  return value;
}

std::optional<int> usable_side(std::optional<std::int64_t> side) {
  // Zero and negative sides count as missing rather than being raised to the smallest side; 100 is
  // raised to 200.
  if (!side || *side <= 0) return std::nullopt;
  return static_cast<int>(
      std::clamp<std::int64_t>(*side, k_smallest_remembered_side, k_largest_remembered_side));
}

} // namespace

std::optional<WindowMemory> read_window_memory(std::string_view text) {
  const text::IniText ini = text::read_ini(text);
  // A file torn or written by hand wrongly is not trusted for any size.
  if (!ini.whole) return std::nullopt;
  std::optional<std::int64_t> width, height;
  bool maximized = false;
  for (const text::IniEntry &entry : ini.entries) {
    if (entry.group != k_group) continue;
    // The last entry of a repeated key wins, even when it is unreadable and so clears a good
    // earlier one.
    if (entry.key == "width") width = parse_side(entry.value);
    if (entry.key == "height") height = parse_side(entry.value);
    if (entry.key == "maximized") maximized = entry.value == "true";
  }
  const auto usable_width = usable_side(width);
  const auto usable_height = usable_side(height);
  if (!usable_width || !usable_height) return std::nullopt;
  return WindowMemory{*usable_width, *usable_height, maximized};
}

std::string write_window_memory(const WindowMemory &memory) {
  return "[" + std::string(k_group) + "]\nwidth=" + std::to_string(memory.width) +
         "\nheight=" + std::to_string(memory.height) +
         "\nmaximized=" + (memory.maximized ? "true" : "false") + "\n";
}

} // namespace rivo::app
