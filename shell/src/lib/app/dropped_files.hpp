#pragma once
// What a coach dropped from the file manager, listed for the page: the dropped files and folders
// as a tree of names, and the paths of the files in the order the tree numbers them. Plain C++,
// no toolkit.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::app {

struct DroppedFiles {
  /// JSON array: `{"name": n, "file": i}` for the file at `paths[i]`, `{"name": n, "folder":
  /// [...]}` for a folder with its children, and `null` for "file" or "folder" where the entry
  /// cannot be read (the page names it so and ends the drop).
  std::string entries;
  std::vector<std::string> paths;
};

struct DropLimits {
  /// A folder beyond this many files in one drop is not read (a drop of a whole disk).
  std::size_t most_files = 10'000;
  std::size_t deepest = 32;
};

/// Lists `dropped` in its own order. Each folder is read to every depth, its children in byte
/// order of their names; folders met through a symbolic link inside a folder are left out, so a
/// link cannot loop. Anything that is neither a file nor a folder is left out.
DroppedFiles list_dropped(const std::vector<std::filesystem::path> &dropped,
                          const DropLimits &limits = {});

/// `text` as a JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

} // namespace rivo::app
