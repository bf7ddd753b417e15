#include "pages/serving.hpp"

#include <brotli/decode.h>

#include <memory>

namespace rivo::pages {
namespace {

using decoder_ptr =
    std::unique_ptr<BrotliDecoderState, decltype([](BrotliDecoderState *s) {
                      BrotliDecoderDestroyInstance(s);
                    })>;

} // namespace

std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAssetTable &table,
                                                          std::string_view key) {
  const auto stream = table.find(key);
  if (!stream) return std::nullopt;

  decoder_ptr decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(stream->size() * 2);
  const std::uint8_t *next_in = stream->data();
  std::size_t available_in = stream->size();
  std::uint8_t chunk[16384];
  for (;;) {
    std::uint8_t *next_out = chunk;
    std::size_t available_out = sizeof chunk;
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk, next_out);
    switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS:
      // Trailing bytes after a complete stream mean the stored data is not what we wrote.
      if (available_in != 0) return std::nullopt;
      return out;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
      continue;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: // truncated stream
    case BROTLI_DECODER_RESULT_ERROR:
      return std::nullopt;
    }
  }
}

} // namespace rivo::pages
