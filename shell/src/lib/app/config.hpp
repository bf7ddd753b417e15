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
  std::string description;
  std::vector<std::string> authors;
};

struct WindowSettings {
  std::string label;
  std::string title;
  std::string start_page; // page file opened at the root of the page origin
  int inner_width = 0;
  int inner_height = 0;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool zoom_hotkeys = false;
  bool private_browsing = false;
  bool developer_tools = false;
  /// Off: drags reach the page's own drop handlers.
  bool shell_drag_drop_handling = false;
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy; // none
  bool publish_shell_interface = false;               // no bridge object in the pages
};

struct AppConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier; // bundle identifier: keys the web view's data store
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  std::string page_folder;         // build time only
  std::string development_address; // build time only; the product never loads it
};

} // namespace rivo::app
