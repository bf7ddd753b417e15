#pragma once
// How much more the pages may store: the free space of the data store's file system.

#include <cstdint>
#include <optional>
#include <string>

namespace rivo::app {

/// The bytes the file system holding `folder` has free for an ordinary user (the root-only
/// reserve left out); nothing when it cannot be asked.
std::optional<std::uint64_t> available_bytes(const std::string &folder);

} // namespace rivo::app
