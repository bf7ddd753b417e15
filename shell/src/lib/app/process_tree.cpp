/*
 * Answers whether one process sits under another by climbing from the child, one parent at a time.
 * The climb takes its parent lookup as a function; the two-argument overload passes one that reads
 * the stat file and hands its text to parent_from_stat. A lookup that fails ends the climb with
 * false.
 */
#include "app/process_tree.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace rivo::app {

std::optional<pid_t> parent_from_stat(std::string_view stat) {
  // "pid (name) state ppid …": the name may hold spaces and parentheses, so read after the last
  // ')'.
  const auto close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  // For "7 (a) b) S 3 1" this leaves " S 3 1", and the parent read is 3.
  std::string_view rest = stat.substr(close + 1);
  auto skip_spaces = [&rest] {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  };
  skip_spaces();
  if (rest.empty()) return std::nullopt;
  rest.remove_prefix(1); // the state letter
  if (rest.empty() || rest.front() != ' ') return std::nullopt;
  skip_spaces();
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  if (error != std::errc{} || end == rest.data() || parent < 0) return std::nullopt;
  return parent;
}

bool descends_from(pid_t pid, pid_t ancestor,
                   const std::function<std::optional<pid_t>(pid_t)> &parent_of) {
  // Parent 0 ends the climb, and the step limit ends a lookup that runs in a circle.
  for (int step = 0; step < 64 && pid > 0; ++step) {
    if (pid == ancestor) return true;
    const auto parent = parent_of(pid);
    if (!parent || *parent == pid) return false;
    pid = *parent;
  }
  return false;
}

bool descends_from(pid_t pid, pid_t ancestor) {
  return descends_from(pid, ancestor, [](pid_t of) -> std::optional<pid_t> {
    std::ifstream file("/proc/" + std::to_string(of) + "/stat");
    if (!file) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parent_from_stat(text);
  });
}

} // namespace rivo::app
