#pragma once

// The small settings files the player keeps beside its data (window size, zoom, the phone
// remote's codes, the cloud backend): "[group]" headers and "key=value" lines.
#include <optional>
#include <string_view>
#include <vector>

namespace rivo::text {

struct IniEntry {
  std::string_view group; // without its brackets; empty before the first header
  std::string_view key;
  std::string_view value;
};

struct IniText {
  /** The key=value lines in file order, trimmed, each with the group it stands in. */
  std::vector<IniEntry> entries;
  /** Every line was blank, a comment, a [group] header or a key=value line. */
  bool whole = true;
};

/** Reads `text`; it points into `text`, which must outlive it. */
IniText read_ini(std::string_view text);

/** The value of `key` in `group` as the file's last such line gives it. */
std::optional<std::string_view> ini_value(const IniText &ini, std::string_view group,
                                          std::string_view key);

} // namespace rivo::text
