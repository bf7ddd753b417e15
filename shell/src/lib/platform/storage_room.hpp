#pragma once
// The page asks how much room is left before it imports a playlist's audio: a web view has no
// storage estimate of its own, so the shell answers with the free space of the data store's file
// system.

#include "platform/bridge.hpp"

#include <string>

namespace rivo::shell {

/// Adds "storageRoom" to `bridge`, answering for the file system that holds `store_folder`.
void answer_storage_room(Bridge &bridge, std::string store_folder);

} // namespace rivo::shell
