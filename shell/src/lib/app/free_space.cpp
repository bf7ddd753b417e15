/*
 * Turns one statvfs query into a byte count.
 */
#include "app/free_space.hpp"

#include <sys/statvfs.h>

namespace rivo::app {

std::optional<std::uint64_t> available_bytes(const std::string &folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // `f_bavail` counts blocks of `f_frsize` bytes; both are widened before multiplying.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

} // namespace rivo::app
