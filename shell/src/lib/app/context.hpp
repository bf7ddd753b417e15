#pragma once
// Everything the window shell needs, built once at start-up and constant afterwards.

#include "app/config.hpp"
#include "pages/asset_table.hpp"

namespace rivo::app {

struct ApplicationContext {
  AppConfiguration config;
  PackageMetadata package;
  /// The page the About dialog shows as the product's mark.
  std::string icon_page;
  const pages::EmbeddedAssetTable *pages = nullptr;
};

/// Builds the product's context. Throws when a compiled-in value is malformed.
ApplicationContext generate_context(const pages::EmbeddedAssetTable &pages);

} // namespace rivo::app
