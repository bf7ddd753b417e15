#include "pages/asset_table.hpp"

#include <algorithm>

namespace rivo::pages {

std::optional<std::span<const std::uint8_t>> EmbeddedAssetTable::find(std::string_view key) const {
  const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                   [](const AssetEntry &e, std::string_view k) { return e.key < k; });
  if (it == m_entries.end() || it->key != key) return std::nullopt;
  return it->stream;
}

} // namespace rivo::pages
