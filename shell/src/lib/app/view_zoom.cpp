/*
 * Keeps the zoom on a fixed table of levels: stepping, reading and writing all snap a number to
 * its nearest entry first, so a level from elsewhere cannot drift off the table. Reading takes the
 * value out of the key file text, checks its form and then its range before it snaps, and falls
 * back to the normal zoom when a check fails.
 */
#include "app/view_zoom.hpp"
#include "text/ini.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rivo::app {
namespace {

// The levels a browser offers: the layouts are checked at each one.
constexpr std::array<double, 11> k_levels = {0.5, 0.67, 0.75, 0.8,  0.9, 1.0,
                                             1.1, 1.25, 1.5,  1.75, 2.0};

std::size_t nearest(double level) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < k_levels.size(); ++i) {
    // The strict comparison leaves a tie with the lower level.
    if (std::fabs(k_levels[i] - level) < std::fabs(k_levels[best] - level)) best = i;
  }
  return best;
}

// A plain decimal such as "1.25"; strtod alone would also take "inf", "nan" and hex.
bool plain_decimal(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  bool digits = false, point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses a lone ".", which has no digit.
  return digits;
}

} // namespace

double step_zoom(double level, int direction) {
  // The step starts from the snapped level: 1.2 counts as 1.25, so one step up gives 1.5.
  const std::size_t at = nearest(level);
  if (direction > 0 && at + 1 < k_levels.size()) return k_levels[at + 1];
  if (direction < 0 && at > 0) return k_levels[at - 1];
  return k_levels[at];
}

double read_view_zoom(std::string_view text) {
  const auto kept = text::ini_value(text::read_ini(text), "view", "zoom");
  if (!kept) return k_normal_zoom;
  const std::string value{*kept};
  if (!plain_decimal(value)) return k_normal_zoom;
  const double level = std::strtod(value.c_str(), nullptr);
  // Out of range means the normal zoom, not the nearest end: "3" gives 1.0, not 2.0.
  if (level < k_levels.front() || level > k_levels.back()) return k_normal_zoom;
  return k_levels[nearest(level)];
}

std::string write_view_zoom(double level) {
  char number[16];
  // No level in the table has more than two decimals, so none is rounded here.
  std::snprintf(number, sizeof number, "%.2f", k_levels[nearest(level)]);
  return std::string("[view]\nzoom=") + number + "\n";
}

} // namespace rivo::app
