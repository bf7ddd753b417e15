// Serving the embedded page set: each page file answered once (as the window loads it) and many
// times, beside two baselines over the same streams: raw Brotli decoding into a ready buffer, and
// a plain memory copy of the decompressed bytes.
#include "pages/serving.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rivo::pages;
using clock_type = std::chrono::steady_clock;

// `stream` only views the compressed bytes and `key` is a copy. `size` is the decompressed length,
// or 0 when decompression gave nothing.
struct File {
  std::string key;
  std::span<const std::uint8_t> stream;
  std::size_t size;
};

// Times each round separately, sorts the times and takes the middle one, so a few slow rounds do
// not shift the result. With 25 rounds that is index 12, with one round index 0. `rounds` must be
// at least 1, since the middle of an empty list is read otherwise.
template <typename Work> double seconds_per_round(int rounds, Work &&work) {
  std::vector<double> samples;
  for (int i = 0; i < rounds; ++i) {
    const auto start = clock_type::now();
    work();
    samples.push_back(std::chrono::duration<double>(clock_type::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2]; // median
}

// Every measured loop stores its result here. A volatile write has to happen, so the compiler
// cannot drop the work that led to it as unused.
volatile std::size_t g_sink;

} // namespace

int main() {
  const EmbeddedAssetTable &table = embedded_pages();
  std::vector<File> files;
  std::size_t compressed = 0, total = 0;
  for (const auto &entry : table.entries()) {
    const auto bytes = decompress_asset(table, entry.key);
    files.push_back({std::string(entry.key), entry.stream, bytes ? bytes->size() : 0});
    compressed += entry.stream.size();
    total += files.back().size;
  }
  const std::string origin(k_origin);

  const auto serve_all = [&] {
    for (const auto &file : files) g_sink = serve_request(table, origin + file.key).body.size();
  };
  // Room for the whole set, so any single file fits. The extra byte keeps the buffer non-empty
  // when the total is 0.
  std::vector<std::uint8_t> out(total + 1);
  const auto decode_all = [&] {
    for (const auto &file : files) {
      // Goes in as the room available and comes back as the bytes written, so it is set anew for
      // each file.
      std::size_t size = out.size();
      BrotliDecoderDecompress(file.stream.size(), file.stream.data(), &size, out.data());
      g_sink = size;
    }
  };
  std::vector<std::uint8_t> source(total + 1, 7);
  const auto copy_all = [&] {
    // Reads move on through `source` while writes start at the front of `out` each time, as the
    // decoder's do.
    std::size_t offset = 0;
    for (const auto &file : files) {
      std::memcpy(out.data(), source.data() + offset, file.size);
      offset += file.size;
    }
    g_sink = offset;
  };

  const double first = seconds_per_round(1, serve_all); // cold: first time through
  const double serve = seconds_per_round(25, serve_all);
  const double decode = seconds_per_round(25, decode_all);
  const double copy = seconds_per_round(25, copy_all);

  std::printf("page set: %zu files, %zu bytes, %zu bytes stored (counted per key)\n", files.size(),
              total, compressed);
  std::printf("%-34s %12s %14s %12s\n", "", "ms / set", "MB/s (output)", "x baseline");
  // For example, 2,000,000 bytes in 0.004 s against a baseline of 0.002 s prints 4.000 ms, 500.0
  // MB/s and 2.00.
  const auto row = [&](const char *name, double s, double baseline) {
    std::printf("%-34s %12.3f %14.1f %12.2f\n", name, s * 1e3, total / s / 1e6, s / baseline);
  };
  row("serve every file, first time", first, decode);
  row("serve every file, repeated", serve, decode);
  row("raw Brotli decode (baseline)", decode, decode);
  row("memory copy", copy, decode);
  std::printf("serving / memory copy: %.1fx\n", serve / copy);

  // The largest files dominate: show the five biggest alone.
  std::sort(files.begin(), files.end(), [](auto &a, auto &b) { return a.size > b.size; });
  std::printf("\n%-40s %10s %12s %12s\n", "largest files", "bytes", "serve ms", "decode ms");
  // The smaller bound covers a table with fewer than five files.
  for (std::size_t i = 0; i < std::min<std::size_t>(5, files.size()); ++i) {
    const auto &file = files[i];
    const double s = seconds_per_round(
        25, [&] { g_sink = serve_request(table, origin + file.key).body.size(); });
    const double d = seconds_per_round(25, [&] {
      std::size_t size = out.size();
      BrotliDecoderDecompress(file.stream.size(), file.stream.data(), &size, out.data());
      g_sink = size;
    });
    std::printf("%-40s %10zu %12.3f %12.3f\n", file.key.c_str(), file.size, s * 1e3, d * 1e3);
  }
}
