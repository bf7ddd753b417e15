#pragma once
// The page's session keys as the shell shows them to the coach, one row per action. The rows are
// generated from the page's own key table when the build is configured, so the two cannot drift.

#include <span>

namespace rivo::shell {

struct SessionKeyRow {
  const char *action;       // the page's name for what the keys do
  const char *group;        // the heading the row stands under in "Keyboard Shortcuts"
  const char *accelerators; // GTK key names, space-separated alternatives
  const char *title;
};

std::span<const SessionKeyRow> session_key_rows();

} // namespace rivo::shell
