#pragma once
// The page files compressed into the executable: a read-only table from page path ("/index.html")
// to the file's Brotli stream. Identical files share one stream.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rivo::pages {

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stream;
  /// Decompressed size, written by the build step so decoding needs one exact buffer.
  std::size_t size = 0;
};

class EmbeddedAssetTable {
public:
  /// `entries` must be sorted by key (the build step writes them so) and outlive the table.
  constexpr explicit EmbeddedAssetTable(std::span<const AssetEntry> entries) : m_entries(entries) {}

  /// Exact, case-sensitive lookup of the whole key.
  const AssetEntry *entry(std::string_view key) const;
  std::optional<std::span<const std::uint8_t>> find(std::string_view key) const;

  std::span<const AssetEntry> entries() const { return m_entries; }

private:
  std::span<const AssetEntry> m_entries;
};

/// The table the build step generated for the executable's own page folder.
const EmbeddedAssetTable &embedded_pages();

} // namespace rivo::pages
