#pragma once
// The folders one player keeps to itself: the web view's data store, the lock file that says a
// player has it open, and the private temporary folder of WebKit's helper processes. Plain paths;
// the toolkit side supplies the XDG homes.

#include <string>
#include <string_view>

namespace rivo::app {

struct StoreFolders {
  std::string store;     // the pages' database lives here
  std::string lock_file; // inside `store`, so two players on one store always meet there
  std::string temp;      // audio WebKit writes while a put is under way
};

/// The product keeps its store in `<data_home>/<identifier>`; the test build in WebKit's default
/// folder, `<data_home>/webkitgtk` (`default_store`). The temporary folder sits in the cache.
StoreFolders store_folders(std::string_view data_home, std::string_view cache_home,
                           std::string_view identifier, bool default_store);

} // namespace rivo::app
