#pragma once
// The application's configuration, compiled in. Nothing is read from disk or the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::app {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
};

/// Parses "MAJOR.MINOR.PATCH[-pre][+build]"; nothing for malformed text.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageMetadata {
  std::string product_name;
  SemanticVersion version;
  std::string version_text;
};

struct WindowSettings {
  std::string label;
  std::string title;
  int inner_width = 0; // the page's own area, without the header bar
  int inner_height = 0;
  bool resizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool developer_tools = false;
};

struct AppConfiguration {
  std::string identifier; // bundle identifier: keys the web view's data store
  std::vector<WindowSettings> windows;
};

} // namespace rivo::app
