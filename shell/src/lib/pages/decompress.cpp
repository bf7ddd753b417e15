/*
 * Decompresses one embedded file in a single decoder call into a buffer of the size recorded in
 * its entry. The caller gets its own copy of the bytes, and the decoder is freed on every way out.
 */
#include "pages/serving.hpp"

#include <brotli/decode.h>

#include <memory>

namespace rivo::pages {
namespace {

using decoder_ptr =
    std::unique_ptr<BrotliDecoderState,
                    decltype([](BrotliDecoderState *s) { BrotliDecoderDestroyInstance(s); })>;

} // namespace

std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAssetTable &table,
                                                          std::string_view key) {
  const AssetEntry *entry = table.entry(key);
  if (!entry) return std::nullopt;

  // The null arguments select Brotli's default allocator.
  decoder_ptr decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  // One buffer of the recorded size; a stream that wants more, or ends early, is damaged.
  std::vector<std::uint8_t> out(entry->size);
  const std::uint8_t *next_in = entry->stream.data();
  std::size_t available_in = entry->stream.size();
  std::uint8_t *next_out = out.data();
  std::size_t available_out = out.size();
  const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                    &available_out, &next_out, nullptr);
  // Success alone is not enough: a stream that decodes to 90 bytes where 100 were recorded also
  // succeeds but leaves available_out at 10, and bytes after the stream's end leave available_in
  // above zero.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) {
    return std::nullopt;
  }
  return out;
}

} // namespace rivo::pages
