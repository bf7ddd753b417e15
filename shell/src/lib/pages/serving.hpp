#pragma once
// Turns a request on the private origin into a response, straight from the embedded table.
// Pure: no toolkit, no disk. Safe to call from several threads at once (the table is read-only).

#include "pages/asset_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rivo::pages {

/// The page origin. Stored page data (the player's database) is bound to it: never change it.
inline constexpr std::string_view k_scheme = "rivo";
inline constexpr std::string_view k_origin = "rivo://player";

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

struct FoundAsset {
  /// The request path after normalisation (no leading "/"); decides the content type.
  std::string path;
  /// The decompressed bytes, or nothing when even the start page could not be read.
  std::optional<std::vector<std::uint8_t>> bytes;
};

/// Decompresses the stream stored under exactly `key`; a missing key or a corrupt stream is
/// nothing.
std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAssetTable &table,
                                                          std::string_view key);

/// Percent-decodes as UTF-8; malformed escapes stay as they are, invalid UTF-8 becomes U+FFFD.
std::string percent_decode_utf8(std::string_view text);

/// Looks the path up with the ".html", "/index.html" and start-page fallbacks.
FoundAsset find_asset(const EmbeddedAssetTable &table, std::string_view request_path);

/// Content type from the bytes (sniffed) and the normalised path's extension.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

Response serve_request(const EmbeddedAssetTable &table, std::string_view url);

} // namespace rivo::pages
