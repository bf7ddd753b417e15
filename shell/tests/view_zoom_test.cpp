/*
 * Checks the zoom levels and the text that keeps them, mostly through tables of cases. Stepping
 * moves between fixed levels from 0.5 to 2.0, reading falls back to 1.0 for text it cannot use,
 * and the last test joins both by stepping upwards and reading back what was written.
 */
#include "app/view_zoom.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using rivo::app::read_view_zoom;
using rivo::app::step_zoom;
using rivo::app::write_view_zoom;

struct Step {
  double from;
  int direction;
  double to;
};

// GoogleTest finds this overload through the argument's type and prints it for a case instead of
// the raw bytes.
void PrintTo(const Step &s, std::ostream *out) {
  *out << s.from << (s.direction > 0 ? " up" : s.direction < 0 ? " down" : " stay");
}

class StepZoom : public testing::TestWithParam<Step> {};

TEST_P(StepZoom, MovesOneLevelAndStopsAtTheEnds) {
  EXPECT_DOUBLE_EQ(step_zoom(GetParam().from, GetParam().direction), GetParam().to);
}

// From 1.3 the snap lands on 1.25, so one step up gives 1.5.
INSTANTIATE_TEST_SUITE_P(Table, StepZoom,
                         testing::Values(Step{1.0, 1, 1.1}, Step{1.0, -1, 0.9}, Step{1.75, 1, 2.0},
                                         Step{2.0, 1, 2.0}, Step{0.5, -1, 0.5}, Step{0.67, -1, 0.5},
                                         // A level between steps (set elsewhere) snaps first.
                                         Step{1.3, 1, 1.5}, Step{1.0, 0, 1.0}));

struct Kept {
  const char *what;
  std::string text;
  double level;
};

void PrintTo(const Kept &k, std::ostream *out) { *out << k.what; }

class ReadViewZoom : public testing::TestWithParam<Kept> {};

TEST_P(ReadViewZoom, GivesTheKeptLevelOrNormal) {
  EXPECT_DOUBLE_EQ(read_view_zoom(GetParam().text), GetParam().level);
}

// Values out of range are refused, not clamped: 2.01 gives 1.0, not 2.0. The last case passes its
// length of 8 because its leading null byte would otherwise end the text.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadViewZoom,
    testing::Values(Kept{"as written", "[view]\nzoom=1.25\n", 1.25}, Kept{"no file yet", "", 1.0},
                    Kept{"spaces, comments and another group first",
                         "# kept\n[window]\nzoom=2\n[view]\n  zoom = 1.50 \r\n", 1.5},
                    Kept{"only under another group", "[window]\nzoom=1.5\n", 1.0},
                    Kept{"the smallest level", "[view]\nzoom=0.5\n", 0.5},
                    Kept{"the largest level", "[view]\nzoom=2.00\n", 2.0},
                    Kept{"below the smallest", "[view]\nzoom=0.49\n", 1.0},
                    Kept{"above the largest", "[view]\nzoom=2.01\n", 1.0},
                    Kept{"between steps snaps", "[view]\nzoom=1.3\n", 1.25},
                    Kept{"not a number", "[view]\nzoom=big\n", 1.0},
                    Kept{"infinity", "[view]\nzoom=inf\n", 1.0},
                    Kept{"not a number by name", "[view]\nzoom=nan\n", 1.0},
                    Kept{"negative", "[view]\nzoom=-1.5\n", 1.0},
                    Kept{"hexadecimal", "[view]\nzoom=0x1p0\n", 1.0},
                    Kept{"binary noise", std::string("\x00\xff[view]", 8), 1.0}));

TEST(WriteViewZoom, ReadsBackEveryLevel) {
  for (double level = 0.5; level <= 2.0; level = step_zoom(level, 1)) {
    EXPECT_DOUBLE_EQ(read_view_zoom(write_view_zoom(level)), level);
    // Stepping up from 2.0 gives 2.0 again, so the loop condition alone would never end.
    if (level == 2.0) break;
  }
}

} // namespace
