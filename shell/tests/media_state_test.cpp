/*
 * Checks the rules between the page's media reports and the desktop's media bus, without opening a
 * bus. A MediaReport goes through media_state_from, which turns untrusted numbers and texts into a
 * bounded MediaState. Two such states are compared to find the properties to announce, and one
 * state plus the elapsed time gives the current position. In the other direction, player method
 * names are mapped to page commands. Almost every test walks a table, with SCOPED_TRACE naming the
 * row that failed.
 */
#include "platform/media_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

namespace {

using namespace rivo::shell;

// The match is exact in case and length: "playing" and "Playing " with a trailing space are both
// unknown.
TEST(MediaStatus, ReadsOnlyTheThreeBusWords) {
  struct Case {
    const char *text;
    std::optional<PlaybackStatus> status;
  };
  const Case cases[] = {
      {"Playing", PlaybackStatus::playing},
      {"Paused", PlaybackStatus::paused},
      {"Stopped", PlaybackStatus::stopped},
      {"playing", std::nullopt},
      {"", std::nullopt},
      {"Playing ", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_status(c.text), c.status);
    // A word that was read must also be written back unchanged, so the two functions cannot drift
    // apart.
    if (c.status) {
      EXPECT_EQ(status_text(*c.status), c.text);
    }
  }
}

// Negative and non-finite input gives 0, and the rest is rounded to the nearest microsecond:
// 0.0004 ms is 0.4 and becomes 0, 0.0006 ms is 0.6 and becomes 1. In the last row 1e15 ms would be
// 1e18 microseconds, but the result is held at 1e15.
TEST(MediaState, MicrosecondsFromMilliseconds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double ms;
    std::int64_t us;
  };
  const Case cases[] = {
      {0, 0},
      {-1, 0},
      {nan, 0},
      {inf, 0},
      {-inf, 0},
      {0.0004, 0},
      {0.0006, 1},
      {1, 1000},
      {183500.25, 183500250},
      {1e15, 1'000'000'000'000'000}, // capped, not wrapped
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(microseconds_from_ms(c.ms), c.us);
  }
}

TEST(MediaState, AReportIsMadeSafeForTheBus) {
  MediaReport report;
  report.status = "Spinning";
  report.length_ms = 1000;
  report.position_ms = 5000; // past the end
  report.volume = 3;
  MediaState state = media_state_from(report);
  // An unknown status word falls back to stopped. The position of 5000 ms is pulled back to the
  // length of 1000 ms, and the volume of 3 to the upper end of its range from 0 to 1.
  EXPECT_EQ(state.status, PlaybackStatus::stopped);
  EXPECT_EQ(state.length_us, 1'000'000);
  EXPECT_EQ(state.position_us, 1'000'000);
  EXPECT_EQ(state.volume, 1.0);

  report.volume = -0.5;
  EXPECT_EQ(media_state_from(report).volume, 0.0);
  // Comparisons with NaN are false, so a plain clamp could let it through; it has to come out as
  // 0.
  report.volume = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(media_state_from(report).volume, 0.0);
  report.volume = 0.8;
  report.length_ms = 0; // unknown length: the position is kept as reported
  EXPECT_EQ(media_state_from(report).position_us, 5'000'000);
}

// `characters` counts code points, not bytes. `what` is only printed and never part of a test
// name, so it may contain spaces.
struct ClampCase {
  const char *what;
  std::string text;
  std::size_t characters;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter; without it
// the raw bytes of the struct would be shown.
void PrintTo(const ClampCase &c, std::ostream *out) { *out << c.what; }

// U+FFFD, the replacement character, in UTF-8.
const std::string k_fffd = "\xEF\xBF\xBD";

class ClampText : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampText, CutsBetweenCharactersIntoValidUtf8) {
  const ClampCase &c = GetParam();
  EXPECT_EQ(clamp_text(c.text, c.characters), c.expected);
}

// Each bad byte turns into one replacement, and each replacement counts towards the limit. The cut
// E2 82 therefore gives two, while the three-byte surrogate gives only one because its limit is 1.
// The literal "a\x80" "b" is split because a hex escape would otherwise take in the b as a further
// digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClampText,
    testing::Values(
        ClampCase{"short text stays", "Floor 2024", 300, "Floor 2024"},
        ClampCase{"exactly at the limit", "abcd", 4, "abcd"},
        ClampCase{"one past the limit", "abcde", 4, "abcd"}, ClampCase{"empty", "", 4, ""},
        // "Ä" is two bytes, "€" three, "🎵" four: each counts as one character.
        ClampCase{"two-byte characters kept whole", "ÄÄÄÄÄ", 3, "ÄÄÄ"},
        ClampCase{"three-byte characters kept whole", "€€€", 2, "€€"},
        ClampCase{"four-byte characters kept whole", "a🎵b🎵", 3, "a🎵b"},
        ClampCase{"a character cut short at the end", "ab\xE2\x82", 5, "ab" + k_fffd + k_fffd},
        ClampCase{"a stray continuation byte",
                  "a\x80"
                  "b",
                  5, "a" + k_fffd + "b"},
        ClampCase{"an overlong slash", "\xC0\xAF", 5, k_fffd + k_fffd},
        ClampCase{"a UTF-16 surrogate", "\xED\xA0\x80", 1, k_fffd},
        ClampCase{"past U+10FFFF", "\xF4\x90\x80\x80", 1, k_fffd},
        ClampCase{"the largest character", "\xF4\x8F\xBF\xBF!", 1, "\xF4\x8F\xBF\xBF"}));

TEST(MediaState, ARunawayTitleAndIdReachTheBusClamped) {
  MediaReport report;
  // Both texts are far longer than their limits, and each must be cut at its own constant.
  report.title = std::string(32 * 1024 * 1024, 'T');
  report.track_id = std::string(1024, 'i');
  const MediaState state = media_state_from(report);
  EXPECT_EQ(state.title, std::string(k_longest_title, 'T'));
  EXPECT_EQ(state.track_id, std::string(k_longest_track_id, 'i'));
}

// Spells out the D-Bus rule for object paths: a leading slash, elements of ASCII letters, digits
// and underscores, no empty element, and no trailing slash except in the root path itself.
bool valid_object_path(const std::string &path) {
  if (path.empty() || path.front() != '/') return false;
  if (path == "/") return true;
  if (path.back() == '/' || path.find("//") != std::string::npos) return false;
  for (const char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '/';
    if (!ok) return false;
  }
  return true;
}

TEST(TrackObjectPath, EveryIdGivesAValidPathOfItsOwn) {
  // The underscore needs escaping as well. If "-" were written as _2D and "_" were kept, "a-b" and
  // "a_2Db" would both end as a_2Db. The explicit length of 8 keeps the null byte inside its
  // string, which would otherwise end at "nul".
  const std::string ids[] = {
      "3f2a9c1e-7b4d-4e8a-9f00-1c2d3e4f5a6b", // the usual random id
      "3f2a9c1e_7b4d_4e8a_9f00_1c2d3e4f5a6b", // regression: "_" must not alias "-"
      "a_2Db",                                // regression: must not alias "a-b"
      "a-b",
      "track 1/../x",
      "Übung",
      std::string("nul\0byte", 8),
      "/",
  };
  std::set<std::string> seen;
  for (const auto &id : ids) {
    SCOPED_TRACE(id);
    const std::string path = track_object_path(id);
    EXPECT_TRUE(valid_object_path(path)) << path;
    // insert reports false when the path is already in the set, which means two ids share one
    // path.
    EXPECT_TRUE(seen.insert(path).second) << "shared path " << path;
  }
  // An empty id gives the path MPRIS reserves for "no track", so it stays out of the list of ids
  // above.
  EXPECT_EQ(track_object_path(""), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_EQ(track_object_path("abc123"), "/ruv/ovorodaviz/azediru/track/abc123");
}

TEST(ChangedProperties, NamesExactlyWhatDiffers) {
  MediaState base;
  base.status = PlaybackStatus::paused;
  base.title = "Floor";
  base.track_id = "t1";
  base.length_us = 90'000'000;
  base.position_us = 1'000'000;
  base.volume = 0.8;
  base.can_play = base.can_pause = base.can_go_next = base.can_go_previous = true;

  // Position changes are not announced, as MPRIS leaves clients to work the position out
  // themselves. Title, track id and length all travel inside Metadata. The vectors are compared in
  // order, so the last row also fixes the sequence status, metadata, abilities.
  struct Case {
    const char *what;
    void (*change)(MediaState &);
    std::vector<std::string_view> expected;
  };
  const Case cases[] = {
      {"nothing", [](MediaState &) {}, {}},
      {"position only", [](MediaState &s) { s.position_us = 50'000'000; }, {}},
      {"status", [](MediaState &s) { s.status = PlaybackStatus::playing; }, {"PlaybackStatus"}},
      {"title", [](MediaState &s) { s.title = "Beam"; }, {"Metadata"}},
      {"track id", [](MediaState &s) { s.track_id = "t2"; }, {"Metadata"}},
      {"length", [](MediaState &s) { s.length_us = 1; }, {"Metadata"}},
      {"volume", [](MediaState &s) { s.volume = 0.5; }, {"Volume"}},
      {"can play", [](MediaState &s) { s.can_play = false; }, {"CanPlay"}},
      {"can pause", [](MediaState &s) { s.can_pause = false; }, {"CanPause"}},
      {"can go next", [](MediaState &s) { s.can_go_next = false; }, {"CanGoNext"}},
      {"can go previous", [](MediaState &s) { s.can_go_previous = false; }, {"CanGoPrevious"}},
      {"a new track starts playing",
       [](MediaState &s) {
         s.status = PlaybackStatus::playing;
         s.track_id = "t2";
         s.can_go_next = false;
       },
       {"PlaybackStatus", "Metadata", "CanGoNext"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row changes a fresh copy, so no change carries over into the next row.
    MediaState after = base;
    c.change(after);
    EXPECT_EQ(changed_player_properties(base, after), c.expected);
  }
}

// Times are in microseconds. From 9,000,000 with a length of 10,000,000, an elapsed 999,999 gives
// 9,999,999, while 1,000,001 stops at 10,000,000. A length of 0 sets no end, so 5,000,000 more
// gives 14,000,000. A negative elapsed time counts as none, and a paused or stopped player stays
// where it was reported.
TEST(Position, MovesOnOnlyWhilePlayingAndStopsAtTheEnd) {
  struct Case {
    PlaybackStatus status;
    std::int64_t reported, length, elapsed, expected;
  };
  const Case cases[] = {
      {PlaybackStatus::playing, 1'000'000, 10'000'000, 2'000'000, 3'000'000},
      {PlaybackStatus::playing, 9'000'000, 10'000'000, 999'999, 9'999'999},
      {PlaybackStatus::playing, 9'000'000, 10'000'000, 1'000'000, 10'000'000},
      {PlaybackStatus::playing, 9'000'000, 10'000'000, 1'000'001, 10'000'000},
      {PlaybackStatus::playing, 9'000'000, 0, 5'000'000, 14'000'000},  // length unknown
      {PlaybackStatus::playing, 1'000'000, 10'000'000, -5, 1'000'000}, // clock went back
      {PlaybackStatus::paused, 1'000'000, 10'000'000, 2'000'000, 1'000'000},
      {PlaybackStatus::stopped, 0, 0, 2'000'000, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.reported) + " + " + std::to_string(c.elapsed));
    MediaState state;
    state.status = c.status;
    state.position_us = c.reported;
    state.length_us = c.length;
    EXPECT_EQ(position_after(state, c.elapsed), c.expected);
  }
}

// Method names are matched exactly, so "playpause", which is the page's command name, is not
// accepted as a method. Seek, SetPosition and OpenUri give no command.
TEST(Commands, EachPlayerMethodHasItsPageCommand) {
  struct Case {
    const char *method;
    std::optional<MediaCommand> command;
    const char *name;
  };
  const Case cases[] = {
      {"PlayPause", MediaCommand::play_pause, "playpause"},
      {"Play", MediaCommand::play, "play"},
      {"Pause", MediaCommand::pause, "pause"},
      {"Stop", MediaCommand::stop, "stop"},
      {"Next", MediaCommand::next, "next"},
      {"Previous", MediaCommand::previous, "previous"},
      {"Seek", std::nullopt, ""},
      {"SetPosition", std::nullopt, ""},
      {"OpenUri", std::nullopt, ""},
      {"playpause", std::nullopt, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    const auto command = command_for_method(c.method);
    EXPECT_EQ(command, c.command);
    // Without a command there is no name to compare, and the empty optional must not be
    // dereferenced.
    if (!command) continue;
    EXPECT_EQ(command_name(*command), c.name);
  }
}

} // namespace
