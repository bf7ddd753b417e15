/*
 * Checks which version texts parse, and what the context generated from the fixture page table
 * says about the product and its window. The expected name, version, identifier and window size
 * are fixed here, so changing one of them in the product means changing it here too.
 */
#include "app/config.hpp"
#include "app/context.hpp"

#include <gtest/gtest.h>

namespace rivo::pages {
// Declared by hand, so the signature and namespace must match the definition or linking fails.
const EmbeddedAssetTable &fixture_pages();
}

namespace {

using rivo::app::parse_semantic_version;

TEST(SemanticVersion, ParsesTheProductVersion) {
  const auto version = parse_semantic_version("0.1.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 0u);
  EXPECT_EQ(version->minor, 1u);
  EXPECT_EQ(version->patch, 0u);
}

TEST(SemanticVersion, AcceptsAndRejects) {
  struct Case {
    const char *text;
    bool valid;
  };
  // A suffix may follow the three numbers, but none of its dot-separated parts may be empty:
  // "1.2.3-" and "1.2.3-a..b" fail.
  const Case cases[] = {
      {"1.2.3", true}, {"1.2.3-beta.1", true}, {"1.2.3+build.7", true}, {"10.20.30", true},
      {"1.2", false},  {"1.2.3.4", false},     {"01.2.3", false},       {"1.2.x", false},
      {"", false},     {"1.2.3-", false},      {"1.2.3-a..b", false},   {"-1.2.3", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_semantic_version(c.text).has_value(), c.valid);
  }
}

TEST(Context, CarriesTheProductIdentityAndOneWindow) {
  const auto context = rivo::app::generate_context(rivo::pages::fixture_pages());
  EXPECT_EQ(context.package.product_name, "RIVO Player");
  EXPECT_EQ(context.package.version_text, "0.1.0");
  EXPECT_EQ(context.config.identifier, "ruv.ovorodaviz.azediru");
  // An assertion rather than an expectation: `front()` below needs a window to exist.
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto &window = context.config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "RIVO Player");
  EXPECT_EQ(window.inner_width, 800);
  EXPECT_EQ(window.inner_height, 600);
  EXPECT_TRUE(window.resizable);
}

} // namespace
