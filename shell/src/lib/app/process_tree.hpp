#pragma once
// Whether a process is one of this player's own (itself or a helper it started, at any depth),
// read from /proc: the sound server names each stream's process, and only the player's streams
// are moved to the coach's speaker.

#include <functional>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace rivo::app {

/// The parent named in the text of /proc/<pid>/stat, or nothing when the text is not one.
std::optional<pid_t> parent_from_stat(std::string_view stat);

/// Whether `pid` is `ancestor` or descends from it, walking `parent_of` at most 64 steps.
bool descends_from(pid_t pid, pid_t ancestor,
                   const std::function<std::optional<pid_t>(pid_t)> &parent_of);

/// The same, read from /proc.
bool descends_from(pid_t pid, pid_t ancestor);

} // namespace rivo::app
