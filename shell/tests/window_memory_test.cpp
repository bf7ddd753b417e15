/*
 * Checks the text form in which the window's size and maximised state are remembered, in both
 * directions. The table feeds read_window_memory sound, damaged and out-of-range text, and the
 * last test sends the output of write_window_memory back through it. Text without a usable size
 * must give nothing, while a positive whole number beyond a limit is moved to that limit.
 */
#include "app/window_memory.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using rivo::app::k_largest_remembered_side;
using rivo::app::k_smallest_remembered_side;
using rivo::app::read_window_memory;
using rivo::app::WindowMemory;
using rivo::app::write_window_memory;

struct Case {
  const char *what;
  std::string text;
  std::optional<WindowMemory> expected; // nothing: the first-run size
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Without
// it a failure would show the parameter as raw bytes.
void PrintTo(const Case &c, std::ostream *out) { *out << c.what; }

// Taken from the header so that the boundary cases follow a changed limit. Literal sides such as
// 650 and 1100 must stay between lo and hi, or their expected values no longer hold.
constexpr int lo = k_smallest_remembered_side;
constexpr int hi = k_largest_remembered_side;

// Takes strings so that cases can pass sides that are not numbers. It writes no maximized line, so
// a case that needs one appends it.
std::string sized(const std::string &width, const std::string &height) {
  return "[window]\nwidth=" + width + "\nheight=" + height + "\n";
}

class ReadWindowMemory : public testing::TestWithParam<Case> {};

TEST_P(ReadWindowMemory, GivesTheRememberedWindowOrTheFirstRunSize) {
  const Case &c = GetParam();
  const auto memory = read_window_memory(c.text);
  ASSERT_EQ(memory.has_value(), c.expected.has_value());
  // The assertion above leaves both sides present or both empty, so past this line c.expected can
  // be dereferenced too.
  if (!memory) return;
  EXPECT_EQ(memory->width, c.expected->width);
  EXPECT_EQ(memory->height, c.expected->height);
  EXPECT_EQ(memory->maximized, c.expected->maximized);
}

// Each side is limited on its own: hi + 1 by 700 gives hi by 700, and lo - 1 by 1 gives lo by lo.
// A number too large for int still counts as large and becomes hi, but zero and negatives are
// refused, however long. One line without a key discards the whole text, even after a valid width
// and height.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadWindowMemory,
    testing::Values(
        Case{"a file as written", "[window]\nwidth=1024\nheight=720\nmaximized=true\n",
             WindowMemory{1024, 720, true}},
        Case{"no file yet", "", std::nullopt},
        Case{"maximised missing means not maximised", sized("900", "700"),
             WindowMemory{900, 700, false}},
        Case{"spaces, comments, other groups and later keys",
             "# kept by the player\n[other]\nwidth=5\n\n[window]\n  width = 1100 \r\nheight=650\n"
             "opacity=1\nmaximized = true\n",
             WindowMemory{1100, 650, true}},
        Case{"the size only under another group", "[other]\nwidth=900\nheight=700\n", std::nullopt},
        Case{"no height", "[window]\nwidth=900\n", std::nullopt},
        Case{"a size that is not a number", sized("wide", "700"), std::nullopt},
        Case{"a number with trailing text", sized("900px", "700"), std::nullopt},
        Case{"a fraction", sized("900.5", "700"), std::nullopt},
        Case{"an empty size", sized("", "700"), std::nullopt},
        Case{"zero", sized("0", "700"), std::nullopt},
        Case{"negative", sized("-900", "700"), std::nullopt},
        Case{"negative past any int", sized("900", "-99999999999999999999999"), std::nullopt},
        Case{"a line without a key", "[window]\nwidth=900\nheight=700\ngarbage\n", std::nullopt},
        Case{"an unclosed group", "[window\nwidth=900\nheight=700\n", std::nullopt},
        Case{"binary noise", std::string("\x00\xff\x13[", 4), std::nullopt},
        Case{"one below the smallest side", sized(std::to_string(lo - 1), "1"),
             WindowMemory{lo, lo, false}},
        Case{"the smallest side", sized(std::to_string(lo), std::to_string(lo)),
             WindowMemory{lo, lo, false}},
        Case{"the largest side", sized(std::to_string(hi), std::to_string(hi)),
             WindowMemory{hi, hi, false}},
        Case{"one above the largest side", sized(std::to_string(hi + 1), "700"),
             WindowMemory{hi, 700, false}},
        Case{"huge, past any int", sized("99999999999999999999999", "700"),
             WindowMemory{hi, 700, false}},
        Case{"maximised only when it says true", sized("900", "700") + "maximized=yes\n",
             WindowMemory{900, 700, false}}));

TEST(WriteWindowMemory, ReadsBackWhatItWrote) {
  // The second value sits on both limits, which are themselves allowed and so must come back
  // unchanged.
  for (const WindowMemory memory : {WindowMemory{800, 656, false}, WindowMemory{lo, hi, true}}) {
    const auto back = read_window_memory(write_window_memory(memory));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, memory.width);
    EXPECT_EQ(back->height, memory.height);
    EXPECT_EQ(back->maximized, memory.maximized);
  }
}

} // namespace
