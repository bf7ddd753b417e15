#include "text/ini.hpp"

namespace rivo::text {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

} // namespace

IniText read_ini(std::string_view text) {
  IniText ini;
  std::string_view group;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A broken header ends the group before it: what follows belongs to none.
      const bool closed = line.size() >= 2 && line.back() == ']';
      if (!closed) ini.whole = false;
      group = closed ? line.substr(1, line.size() - 2) : std::string_view{};
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      ini.whole = false;
      continue;
    }
    ini.entries.push_back(
        {group, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))});
  }
  return ini;
}

std::optional<std::string_view> ini_value(const IniText &ini, std::string_view group,
                                          std::string_view key) {
  std::optional<std::string_view> value;
  for (const IniEntry &entry : ini.entries) {
    if (entry.group == group && entry.key == key) value = entry.value;
  }
  return value;
}

} // namespace rivo::text
