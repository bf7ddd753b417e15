/*
 * Converts the remembered window to and from key file text. Reading takes the text line by line,
 * keeps each side as a 64-bit number, and checks and clamps both only at the end, so the result
 * either has two sides in range or does not exist. The writer and the reader must agree on group
 * and key names, because the reader skips names it does not know.
 */
#include "app/window_memory.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace rivo::app {
namespace {

constexpr std::string_view k_group = "window";

std::string_view trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number; a value past any int still counts (as huge) and is clamped later.
std::optional<std::int64_t> parse_side(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  // On overflow from_chars leaves the value untouched, so the sign is read from the text: twenty
  // nines become INT64_MAX and later 16384, while a huge negative becomes -1 and is dropped.
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? -1 : INT64_MAX;
  if (error != std::errc{}) return std::nullopt;
  return value;
}

std::optional<int> usable_side(std::optional<std::int64_t> side) {
  // Zero and negative sides are dropped, not raised to the minimum: 0 gives nothing, while 50
  // becomes 200 and 20000 becomes 16384.
  if (!side || *side <= 0) return std::nullopt;
  return static_cast<int>(
      std::clamp<std::int64_t>(*side, k_smallest_remembered_side, k_largest_remembered_side));
}

} // namespace

std::optional<WindowMemory> read_window_memory(std::string_view text) {
  std::optional<std::int64_t> width, height;
  bool maximized = false;
  bool in_group = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return std::nullopt;
      in_group = line.substr(1, line.size() - 2) == k_group;
      continue;
    }
    const auto equals = line.find('=');
    // This comes before the group check, so a line without "=" in any group discards the whole
    // text.
    if (equals == std::string_view::npos) return std::nullopt;
    if (!in_group) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    // The last of repeated keys wins, even when its value does not parse and so clears a good one.
    if (key == "width") width = parse_side(value);
    if (key == "height") height = parse_side(value);
    if (key == "maximized") maximized = value == "true";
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
