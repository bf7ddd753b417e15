/*
 * Builds the paths as text only, without touching the disk.
 */
#include "app/store_folders.hpp"

namespace rivo::app {
namespace {

// Adds a slash only where one is lacking: "/a" and "/a/" both give "/a/b" for "b". An empty folder
// gives "/b".
std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(name);
}

} // namespace

StoreFolders store_folders(std::string_view data_home, std::string_view cache_home,
                           std::string_view identifier, bool default_store) {
  StoreFolders folders;
  folders.store = joined(data_home, default_store ? std::string_view("webkitgtk") : identifier);
  folders.lock_file = joined(folders.store, "player.lock");
  folders.temp = joined(joined(cache_home, identifier), "tmp");
  return folders;
}

} // namespace rivo::app
