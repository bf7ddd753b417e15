// The executable's page table against the page build on disk: every file, byte for byte.
#include "pages/serving.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedPages, MatchThePageBuildByteForByte) {
  const fs::path folder = RIVO_PAGE_FOLDER;
  std::size_t files = 0;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Table keys are rooted and use forward slashes on any platform: `assets/a.js` under the
    // folder is looked up as `/assets/a.js`.
    const std::string key = "/" + fs::relative(entry.path(), folder).generic_string();
    SCOPED_TRACE(key);
    // Binary mode keeps line endings untranslated, which a byte comparison needs.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> on_disk{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
    const auto embedded = rivo::pages::decompress_asset(rivo::pages::embedded_pages(), key);
    ASSERT_TRUE(embedded.has_value());
    EXPECT_EQ(*embedded, on_disk);
  }
  // Getting here means each file on disk was found in the table, so equal counts rule out entries
  // with no file behind them.
  EXPECT_EQ(files, rivo::pages::embedded_pages().entries().size());
}

} // namespace
