#include "app/child_processes.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rivo::app {

bool child_processes_running() {
  const long self = static_cast<long>(::getpid());
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream file(entry.path() / "stat");
    std::string stat;
    if (!file || !std::getline(file, stat)) continue;
    // The command name may hold spaces and parentheses; the fields after its last ")" do not.
    const auto end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    long parent = 0;
    if (fields >> state >> parent && parent == self && state != 'Z') return true;
  }
  return false;
}

} // namespace rivo::app
