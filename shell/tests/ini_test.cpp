/*
 * Reads small INI texts with read_ini, then looks up one key of one group with ini_value. Every
 * row checks two separate results: the value found, and the `whole` flag, which turns false when a
 * line could not be understood even though the remaining lines are still read.
 */
#include "text/ini.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using rivo::text::ini_value;
using rivo::text::read_ini;

struct IniCase {
  const char *name;
  const char *text;
  const char *group;
  const char *key;
  std::optional<std::string> value;
  bool whole;
};

class IniReading : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniReading, FindsTheKeptValueAndSaysWhetherTheFileIsWhole) {
  const IniCase &c = GetParam();
  const auto ini = read_ini(c.text);
  const auto value = ini_value(ini, c.group, c.key);
  // The found text is turned into a std::string so that both sides have the same optional type;
  // nullopt means the key is not in that group.
  EXPECT_EQ(value ? std::optional<std::string>(std::string(*value)) : std::nullopt, c.value);
  EXPECT_EQ(ini.whole, c.whole);
}

// A value runs from the first equals sign, so key=a=b gives a=b. A bad line costs only itself, but
// a broken header also closes the open group, so the zoom=1 after it does not count as part of
// view.
INSTANTIATE_TEST_SUITE_P(
    Files, IniReading,
    ::testing::Values(
        IniCase{"plain", "[view]\nzoom=1.25\n", "view", "zoom", "1.25", true},
        IniCase{"spaces_and_crlf", "  [view]\r\n zoom = 1.5 \r\n", "view", "zoom", "1.5", true},
        IniCase{"comments_and_blanks", "# kept\n\n[view]\n#zoom=2\nzoom=1\n", "view", "zoom", "1",
                true},
        IniCase{"another_group", "[window]\nzoom=2\n[view]\n", "view", "zoom", std::nullopt, true},
        IniCase{"before_any_group", "zoom=2\n[view]\n", "view", "zoom", std::nullopt, true},
        IniCase{"last_line_wins", "[view]\nzoom=1\nzoom=2", "view", "zoom", "2", true},
        IniCase{"value_with_equals", "[backend]\nkey=a=b\n", "backend", "key", "a=b", true},
        IniCase{"line_without_equals", "[view]\nzoom\nzoom=1\n", "view", "zoom", "1", false},
        IniCase{"broken_header_ends_the_group", "[view]\n[view\nzoom=1\n", "view", "zoom",
                std::nullopt, false},
        IniCase{"empty", "", "view", "zoom", std::nullopt, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
