// Routines written out as files, measured back from the bytes: their length as the session plays
// them, the pitch kept at another tempo, the gain, the fade, and nothing left when writing fails.
#include "export/routine_render.hpp"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;
using namespace rivo::exporting;

namespace {

// What read_wav finds in a file. It holds one sample per frame, so the sample count over the rate
// is the length in seconds whatever the number of channels.
struct wav {
  int rate = 0;
  int channels = 0;
  /** The first channel, -1..1. */
  std::vector<double> samples;
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

// Writes the value's bytes in the machine's own order, which matches WAV on a little-endian host.
// Callers name the type outright so that each header field gets its exact width.
template <typename T> void put(std::ofstream &out, T value) {
  out.write(reinterpret_cast<const char *>(&value), sizeof(value));
}

/** A mono 16-bit tone of `seconds` at `level` (linear crest). */
void write_tone(const fs::path &path, double seconds, double frequency, double level,
                int rate = 48000) {
  // The default fixture tone has 10 * 48000 = 480000 frames of 2 bytes each.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk and 8
  // for the data header make 36, and the samples come on top.
  put<std::uint32_t>(out, 36 + frames * 2);
  out.write("WAVEfmt ", 8);
  // The fmt chunk: 16 bytes long, format 1 (plain PCM), one channel, the rate, the bytes per
  // second, 2 bytes per frame and 16 bits per sample.
  put<std::uint32_t>(out, 16);
  put<std::uint16_t>(out, 1);
  put<std::uint16_t>(out, 1);
  put<std::uint32_t>(out, static_cast<std::uint32_t>(rate));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(rate * 2));
  put<std::uint16_t>(out, 2);
  put<std::uint16_t>(out, 16);
  out.write("data", 4);
  put<std::uint32_t>(out, frames * 2);
  for (std::uint32_t n = 0; n < frames; ++n) {
    const double value = level * std::sin(2 * std::numbers::pi * frequency * n / rate);
    // Scaling by 32767 keeps a level of 1 within 16 bits, where 32768 would overflow. At 0.25 the
    // crest is 8192.
    put<std::int16_t>(out, static_cast<std::int16_t>(std::lround(value * 32767)));
  }
}

// Walks the chunks instead of assuming a fixed header, since a writer may put others before the
// samples.
wav read_wav(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  wav result;
  // Skips "RIFF", the size and "WAVE", 4 bytes each, to reach the first chunk.
  std::size_t at = 12;
  auto u16 = [&](std::size_t i) {
    std::uint16_t v;
    std::memcpy(&v, &bytes[i], 2);
    return v;
  };
  auto u32 = [&](std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, &bytes[i], 4);
    return v;
  };
  while (at + 8 <= bytes.size()) {
    const std::string id(&bytes[at], 4);
    const std::uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      result.channels = u16(at + 10);
      result.rate = static_cast<int>(u32(at + 12));
    } else if (id == "data") {
      // The size in the header may be larger than what is there, so the end is held to the bytes
      // really read.
      const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
      // Steps over a whole frame at a time to keep the first channel only. The step needs the
      // channel count, so the fmt chunk has to come before the data.
      for (std::size_t i = at + 8; i + 1 < end;
           i += 2 * static_cast<std::size_t>(result.channels)) {
        std::int16_t v;
        std::memcpy(&v, &bytes[i], 2);
        result.samples.push_back(v / 32768.0);
      }
      break;
    }
    // Chunks are padded to an even length and the size leaves the padding out: a size of 5 moves
    // on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return result;
}

// The level between two times in seconds, with the end held to the file's length. A full sine
// gives its crest over the square root of 2, so 0.25 reads as about 0.177. An empty span gives 0
// instead of dividing by zero.
double rms(const wav &w, double from, double to) {
  const auto a = static_cast<std::size_t>(from * w.rate);
  const auto b = std::min(w.samples.size(), static_cast<std::size_t>(to * w.rate));
  double sum = 0;
  for (std::size_t n = a; n < b; ++n) sum += w.samples[n] * w.samples[n];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

/** The tone's frequency from its upward zero crossings over one second from `from`. */
double frequency(const wav &w, double from) {
  const auto a = static_cast<std::size_t>(from * w.rate);
  const auto b = std::min(w.samples.size(), a + static_cast<std::size_t>(w.rate));
  int crossings = 0;
  for (std::size_t n = a + 1; n < b; ++n)
    if (w.samples[n - 1] < 0 && w.samples[n] >= 0) ++crossings;
  // Divides by the span really measured, so a file that ends early still gives the right figure:
  // 220 crossings in 22050 frames at 44100 are 440 Hz.
  return crossings * static_cast<double>(w.rate) / static_cast<double>(b - a);
}

// Gives each test its own folder with a ten-second 440 Hz tone. The crest of 0.25 leaves room to
// double the level without clipping.
class RoutineRender : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/routine-render-XXXXXX";
    m_dir = mkdtemp(pattern);
    m_source = m_dir / "tone.wav";
    write_tone(m_source, 10, 440, 0.25);
  }
  void TearDown() override {
    // The overload with an error code doesn't throw, so a failed cleanup can't end the run.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }
  fs::path m_dir;
  fs::path m_source;
};

// Start and end are seconds in the source, with no end meaning the whole rest; rate is the tempo,
// and the fade is in seconds as played.
struct shape_case {
  const char *name;
  double start;
  std::optional<double> end;
  double rate;
  double fade;
};

class RoutineShape : public RoutineRender, public ::testing::WithParamInterface<shape_case> {};

TEST_P(RoutineShape, PlaysAsLongAsTheSessionAtThePitchOfTheMusic) {
  const shape_case &c = GetParam();
  const fs::path target = m_dir / "out.wav";
  const auto result =
      render_routine({m_source, target, audio_format::wav, c.start, c.end, c.rate, 0, c.fade});
  ASSERT_EQ(result.error, render_error::none) << result.message;
  const wav w = read_wav(target);
  // The trimmed part shrinks with the tempo: from 1 to 9 at 1.1 plays 8 / 1.1, about 7.27 seconds.
  const double plays = (c.end.value_or(10) - c.start) / c.rate;
  EXPECT_NEAR(w.seconds(), plays, 0.02);
  // The source is at 48000, so this also shows that the output is resampled to a fixed rate.
  EXPECT_EQ(w.rate, 44100);
  // Changing the tempo by plain resampling would give 484 Hz at 1.1 and 352 Hz at 0.8, both far
  // outside the 6 Hz allowed.
  EXPECT_NEAR(frequency(w, 0.5), 440, 6) << "the pitch moved with the tempo";
  const double middle = rms(w, 0.5, 1.5);
  EXPECT_NEAR(middle, 0.25 / std::sqrt(2.0), 0.01);
  if (c.fade > 0) {
    // The session's fade: the square of the share left, so a quarter of the level at its middle.
    EXPECT_NEAR(rms(w, plays - c.fade / 2 - 0.05, plays - c.fade / 2 + 0.05) / middle, 0.25, 0.05);
    // In the last 0.05 of a 2-second fade at most 0.025 of it is left, which squared is about
    // 0.0006 of the level, well below the hundredth allowed.
    EXPECT_LT(rms(w, plays - 0.05, plays), middle * 0.01);
  }
  EXPECT_FALSE(fs::exists(partial_path(target)));
}

INSTANTIATE_TEST_SUITE_P(Routines, RoutineShape,
                         ::testing::Values(shape_case{"whole", 0, std::nullopt, 1.0, 0},
                                           shape_case{"trimmed", 1.5, 8.0, 1.0, 0},
                                           shape_case{"faster", 0, std::nullopt, 1.1, 0},
                                           shape_case{"slower", 0, 6.0, 0.8, 0},
                                           shape_case{"trimmed_faster_faded", 1, 9, 1.1, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The gain is in decibels: 6.0206 is 20 * log10(2), so the crest goes from 0.25 to 0.5.
TEST_F(RoutineRender, GainAddsToTheLevel) {
  const fs::path target = m_dir / "louder.wav";
  const auto result = render_routine({m_source, target, audio_format::wav, 0, 2.0, 1.0, 6.0206, 0});
  ASSERT_EQ(result.error, render_error::none) << result.message;
  EXPECT_NEAR(rms(read_wav(target), 0.5, 1.5), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(RoutineRender, AnMp3DecodesToTheSameLength) {
  const fs::path mp3 = m_dir / "routine.mp3";
  auto result = render_routine({m_source, mp3, audio_format::mp3, 1, 9, 1.1, 0, 0});
  ASSERT_EQ(result.error, render_error::none) << result.message;
  const fs::path back = m_dir / "back.wav";
  // read_wav can't read an MP3, so a second render with neutral settings turns it into a WAV that
  // can be measured.
  result = render_routine({mp3, back, audio_format::wav, 0, std::nullopt, 1.0, 0, 0});
  ASSERT_EQ(result.error, render_error::none) << result.message;
  // The encoder's own delay and padding, a frame or two, are all that may differ.
  EXPECT_NEAR(read_wav(back).seconds(), 8 / 1.1, 0.06);
}

TEST_F(RoutineRender, AStartBeepComesBeforeTheMusicAndTheMusicKeepsItsLength) {
  const fs::path target = m_dir / "beep.wav";
  render_request request{m_source, target, audio_format::wav, 1, 5.0, 1.0, 0, 1};
  request.start_beep = true;
  const auto result = render_routine(request);
  ASSERT_EQ(result.error, render_error::none) << result.message;
  const wav w = read_wav(target);
  // The lead comes on top of the 4 seconds of music, and the length reported in the result has to
  // include it.
  EXPECT_NEAR(w.seconds(), start_beep_lead_seconds + 4, 0.02);
  EXPECT_NEAR(result.seconds, w.seconds(), 0.001);
  // The tone, then silence until the music comes in; the fade is still the music's own.
  EXPECT_GT(rms(w, 0.0, 0.05), 0.1);
  int crossings = 0;
  // Counts the crossings over the beep's own length, where frequency() would look at a full
  // second.
  const auto tone = static_cast<std::size_t>(start_beep_seconds * w.rate);
  for (std::size_t n = 1; n < tone; ++n)
    if (w.samples[n - 1] < 0 && w.samples[n] >= 0) ++crossings;
  EXPECT_NEAR(crossings / start_beep_seconds, start_beep_hz, 15);
  EXPECT_LT(rms(w, start_beep_seconds + 0.01, start_beep_lead_seconds - 0.01), 1e-4);
  // The music runs for 4 seconds after the lead and fades over the last one, so this span lies
  // before the fade.
  EXPECT_NEAR(rms(w, start_beep_lead_seconds + 0.5, start_beep_lead_seconds + 2),
              0.25 / std::sqrt(2.0), 0.01);
  EXPECT_LT(rms(w, w.seconds() - 0.05, w.seconds()), 0.01);
}

TEST_F(RoutineRender, AStoppedExportKeepsNothing) {
  const fs::path target = m_dir / "stopped.wav";
  // The flag is set before the render starts, so the outcome doesn't depend on timing. The request
  // holds only a pointer to it, so the flag has to outlive the call.
  std::atomic<bool> stop{true};
  render_request request{m_source, target, audio_format::wav, 0, {}, 1.0, 0, 0};
  request.cancel = &stop;
  EXPECT_EQ(render_routine(request).error, render_error::cancelled);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(partial_path(target)));
}

TEST_F(RoutineRender, NothingIsLeftWhenTheMusicCannotBeRead) {
  const fs::path broken = m_dir / "broken.wav";
  // Begins like a real WAV, so neither the file's name nor its first four bytes give it away. The
  // temporary stream closes at the end of the statement, which puts the text on disk before the
  // render reads it.
  std::ofstream(broken) << "RIFF not audio at all";
  const fs::path target = m_dir / "out.wav";
  const auto result = render_routine({broken, target, audio_format::wav, 0, {}, 1.0, 0, 0});
  EXPECT_EQ(result.error, render_error::unreadable_source);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(partial_path(target)));
}

// The parent folder was never created, so the output can't be opened. The message must not be
// empty either, as it says what went wrong.
TEST_F(RoutineRender, AFolderThatIsGoneIsAFailureNotASuccess) {
  const fs::path target = m_dir / "gone" / "out.wav";
  const auto result = render_routine({m_source, target, audio_format::wav, 0, {}, 1.0, 0, 0});
  EXPECT_EQ(result.error, render_error::write_failed);
  EXPECT_FALSE(result.message.empty());
  EXPECT_FALSE(fs::exists(target));
}

// An end before the start leaves nothing to play, and a tempo of 0 has no length, as the length is
// divided by it. Both must be refused without creating the target.
TEST_F(RoutineRender, SettingsNoRoutineCanHaveAreRefused) {
  const fs::path target = m_dir / "out.wav";
  EXPECT_EQ(render_routine({m_source, target, audio_format::wav, 5, 4.0, 1.0, 0, 0}).error,
            render_error::bad_request);
  EXPECT_EQ(render_routine({m_source, target, audio_format::wav, 0, {}, 0, 0, 0}).error,
            render_error::bad_request);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(RoutineRender, AFullFolderSaysSoAndKeepsNoPartialFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small folder needs root";
  const fs::path stick = m_dir / "stick";
  fs::create_directory(stick);
  // 128k is far too small: ten seconds at 44100 with 2 bytes per sample need at least 882000
  // bytes, so the folder fills up while the samples are being written.
  if (mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=128k") != 0)
    GTEST_SKIP() << "tmpfs cannot be mounted here";
  const auto result =
      render_routine({m_source, stick / "routine.wav", audio_format::wav, 0, {}, 1.0, 0, 0});
  // Must be looked at before the unmount, which would uncover the empty folder beneath and hide a
  // leftover file. The unmount in turn comes before the checks, so TearDown can remove the folder
  // whatever they find.
  const bool empty = fs::is_empty(stick);
  umount(stick.c_str());
  EXPECT_EQ(result.error, render_error::folder_full) << result.message;
  EXPECT_TRUE(empty) << "a partial file was left on the full folder";
}

} // namespace
