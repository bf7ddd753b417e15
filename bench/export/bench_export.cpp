// Writing a routine out for a meet: a 1:30 stereo routine at 110 % tempo, faded and levelled, as
// WAV and as MP3, beside the floor of the same file written out as it comes (decoded and written
// again as WAV, no tempo, no fade). Each figure is the median of a few runs, in seconds per minute
// of music, with its ratio to the floor.
#include "export/routine_render.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;
using namespace rivo::exporting;

namespace {

template <typename T> void put(std::ofstream &out, T value) {
  out.write(reinterpret_cast<const char *>(&value), sizeof(value));
}

void write_stereo_tone(const fs::path &path, double seconds) {
  constexpr int rate = 44100;
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put<std::uint32_t>(out, 36 + frames * 4);
  out.write("WAVEfmt ", 8);
  put<std::uint32_t>(out, 16);
  put<std::uint16_t>(out, 1);
  put<std::uint16_t>(out, 2);
  put<std::uint32_t>(out, rate);
  put<std::uint32_t>(out, rate * 4);
  put<std::uint16_t>(out, 4);
  put<std::uint16_t>(out, 16);
  out.write("data", 4);
  put<std::uint32_t>(out, frames * 4);
  for (std::uint32_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / rate;
    put<std::int16_t>(out,
                      static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t)));
    put<std::int16_t>(out,
                      static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 660 * t)));
  }
}

double median_seconds(const render_request &request, int runs) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = render_routine(request);
    samples.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (result.error != render_error::none) {
      std::fprintf(stderr, "export failed: %s\n", result.message.c_str());
      return -1;
    }
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

} // namespace

int main() {
  char pattern[] = "/tmp/bench-export-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const fs::path source = dir / "routine.wav";
  constexpr double length = 90;
  write_stereo_tone(source, length);
  constexpr int runs = 5;

  const double floor =
      median_seconds({source, dir / "plain.wav", audio_format::wav, 0, {}, 1.0, 0, 0}, runs);
  const double wav =
      median_seconds({source, dir / "meet.wav", audio_format::wav, 0, {}, 1.1, -3.5, 4}, runs);
  const double mp3 =
      median_seconds({source, dir / "meet.mp3", audio_format::mp3, 0, {}, 1.1, -3.5, 4}, runs);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (floor <= 0 || wav <= 0 || mp3 <= 0) return 1;

  const double minutes = length / 60;
  std::printf("== exporting a 1:30 stereo routine (s per minute of music, median of %d)\n", runs);
  std::printf("%-40s %8.3f s/min\n", "floor: decoded and written as it comes", floor / minutes);
  std::printf("%-40s %8.3f s/min  %5.2fx the floor\n", "WAV at 110 %, faded, levelled",
              wav / minutes, wav / floor);
  std::printf("%-40s %8.3f s/min  %5.2fx the floor\n", "MP3 320 kb/s at 110 %, faded, levelled",
              mp3 / minutes, mp3 / floor);
  return 0;
}
