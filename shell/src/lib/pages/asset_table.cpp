/*
 * Finds embedded files by binary search, which works only while the entries stay sorted by the
 * same byte order that the comparison here uses.
 */
#include "pages/asset_table.hpp"

#include <algorithm>

namespace rivo::pages {

const AssetEntry *EmbeddedAssetTable::entry(std::string_view key) const {
  const auto it =
      std::lower_bound(m_entries.begin(), m_entries.end(), key,
                       [](const AssetEntry &e, std::string_view k) { return e.key < k; });
  // lower_bound stops at the first key not less than the wanted one, which may be a different key.
  if (it == m_entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::span<const std::uint8_t>> EmbeddedAssetTable::find(std::string_view key) const {
  if (const AssetEntry *found = entry(key)) return found->stream;
  return std::nullopt;
}

} // namespace rivo::pages
