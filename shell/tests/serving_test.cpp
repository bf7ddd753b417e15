/*
 * Checks how a page URL turns into a response, using one shared table of compressed fixture files.
 * The two parameterised suites go through serve_request from URL to body and compare that body
 * with what decompress_asset gives for the expected key, so no page text is repeated here. The
 * later tests call the steps on their own: percent decoding, lookup, content type and
 * decompression. The damaged-stream test builds its own table out of fixture streams to reach the
 * 500 answer.
 */
#include "pages/serving.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rivo::pages {
const EmbeddedAssetTable &fixture_pages();
}

namespace {

using namespace rivo::pages;

std::string text_of(const std::vector<std::uint8_t> &bytes) { return {bytes.begin(), bytes.end()}; }

// An absent key or a damaged stream gives the marker text, so a wrong key in a case shows up as a
// mismatch with the body instead of an access to an empty optional.
std::string file_bytes(std::string_view key) {
  auto bytes = decompress_asset(fixture_pages(), key);
  return bytes ? text_of(*bytes) : "<missing>";
}

struct RequestCase {
  const char *url;
  const char *served_key; // whose bytes answer
  const char *content_type;
};

class ServeRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(ServeRequest, AnswersWithTheRightFileAndType) {
  const RequestCase &c = GetParam();
  const Response response = serve_request(fixture_pages(), c.url);
  // A fallback to the start page is a 200 as well, so the status cannot tell a found page from an
  // unknown one. The body comparison below does that.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, c.content_type);
  EXPECT_EQ(text_of(response.body), file_bytes(c.served_key));
  // This has to stop the test on failure, because the next lines index headers[0] and an empty
  // list would be read out of bounds.
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(response.headers[0].second, "rivo://player");
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ServeRequest,
    testing::Values(
        RequestCase{"rivo://player", "/index.html", "text/html"},
        RequestCase{"rivo://player/", "/index.html", "text/html"},
        RequestCase{"rivo://player/index.html", "/index.html", "text/html"},
        RequestCase{"rivo://player/login", "/login.html", "text/html"},
        RequestCase{"rivo://player/login/", "/login.html", "text/html"},
        RequestCase{"rivo://player/login.html", "/login.html", "text/html"},
        RequestCase{"rivo://player/login?next=/#top", "/login.html", "text/html"},
        RequestCase{"rivo://player/login#a?b", "/login.html", "text/html"},
        RequestCase{"rivo://player/sign%75p", "/signup.html", "text/html"},
        RequestCase{"rivo://player/signup/success", "/signup/success.html", "text/html"},
        RequestCase{"rivo://player/signup%2Fsuccess", "/signup/success.html", "text/html"},
        RequestCase{"rivo://player/caf%C3%A9/menu.txt", "/café/menu.txt", "text/plain"},
        RequestCase{"rivo://player/login.txt", "/login.txt", "text/plain"},
        // Unknown paths, with and without extension, end at the start page.
        RequestCase{"rivo://player/nowhere", "/index.html", "text/html"},
        RequestCase{"rivo://player/nowhere.txt", "/index.html", "text/html"},
        RequestCase{"rivo://player/icon-192.png", "/index.html", "text/html"},
        // Keys are case-sensitive: the capitalised start page falls back to the start page.
        RequestCase{"rivo://player/Index.html", "/index.html", "text/html"},
        RequestCase{"rivo://player/LOGIN", "/index.html", "text/html"},
        RequestCase{"rivo://player/404.html", "/404.html", "text/html"},
        // Nothing to sniff and "png" is not in the extension table.
        RequestCase{"rivo://player/empty.png", "/empty.png", "text/html"},
        RequestCase{"rivo://player/photo.png", "/photo.png", "image/jpeg"},
        RequestCase{"rivo://player/icon.svg", "/icon.svg", "image/svg+xml"},
        RequestCase{"rivo://player/manifest.json", "/manifest.json", "application/json"},
        RequestCase{"rivo://player/app.js", "/app.js", "text/javascript"},
        RequestCase{"rivo://player/style.css", "/style.css", "text/css"},
        RequestCase{"rivo://player/font.woff2", "/font.woff2", "application/font-woff"},
        RequestCase{"rivo://player/data.unknown", "/data.unknown", "text/html"}));

struct BadPathCase {
  // Owned text, unlike the pointer in RequestCase: two cases build their URL by concatenation, and
  // a pointer into such a temporary would dangle by the time the test runs.
  std::string url;
  const char *why;
};

class HostilePaths : public testing::TestWithParam<BadPathCase> {};

// Whatever the path, the answer comes from the table: here always the start page.
TEST_P(HostilePaths, FallBackToTheStartPage) {
  const Response response = serve_request(fixture_pages(), GetParam().url);
  EXPECT_EQ(response.status, 200) << GetParam().why;
  EXPECT_EQ(text_of(response.body), file_bytes("/index.html")) << GetParam().why;
}

// The PercentDecode test below pins how the broken escapes read: %, %4 and %zz stay as written,
// and each invalid byte of %ff%fe%c3 becomes a replacement character. Names like these match no
// entry, so they take the same fallback as an unknown page.
INSTANTIATE_TEST_SUITE_P(
    Urls, HostilePaths,
    testing::Values(BadPathCase{"rivo://player/../../../../etc/passwd", "dot segments"},
                    BadPathCase{"rivo://player/%2e%2e/%2e%2e/etc/passwd", "encoded dot segments"},
                    BadPathCase{"rivo://player/index.html%00.txt", "encoded NUL"},
                    BadPathCase{"rivo://player/%ff%fe%c3", "invalid UTF-8"},
                    BadPathCase{"rivo://player/%", "lone percent"},
                    BadPathCase{"rivo://player/%4", "short escape"},
                    BadPathCase{"rivo://player/%zz", "non-hex escape"},
                    BadPathCase{"rivo://player" + std::string(5000, '/'), "thousands of slashes"},
                    BadPathCase{"rivo://player/" + std::string(100000, 'a'), "overlong path"},
                    BadPathCase{"rivo://player//index.html/", "doubled slash"}));

// Each longest valid beginning of a broken sequence gives one U+FFFD (EF BF BD), and decoding
// resumes at the next byte. E2 82 is a good start cut short, so it gives one. In E0 80 AF the 80
// may not follow E0, so all three bytes fail separately and give three. An escape without two hex
// digits is copied through unchanged.
TEST(PercentDecode, ReplacesInvalidUtf8WithReplacementCharacter) {
  struct Case {
    const char *in;
    const char *out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a%20b", "a b"},
      {"%C3%A9", "\xC3\xA9"},
      {"%C3", "\xEF\xBF\xBD"},                               // truncated sequence
      {"%FF", "\xEF\xBF\xBD"},                               // never valid
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong "/"
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
      {"%E2%82", "\xEF\xBF\xBD"},                            // one maximal prefix, one replacement
      {"%E0%80%AF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong in three bytes
      {"%F0%9F%8E%B5", "\xF0\x9F\x8E\xB5"},                  // four bytes
      {"%F4%8F%BF%BF", "\xF4\x8F\xBF\xBF"},                  // U+10FFFF, the last code point
      {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above it
      {"%zz%4", "%zz%4"},
      {"100%", "100%"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(percent_decode_utf8(c.in), c.out);
  }
}

// The reported path has no slash at either end and is not the key that matched: /login/ gives
// login, not login.html. Only an empty path is replaced by a file name, index.html.
TEST(FindAsset, ReportsTheNormalisedPath) {
  EXPECT_EQ(find_asset(fixture_pages(), "").path, "index.html");
  EXPECT_EQ(find_asset(fixture_pages(), "/").path, "index.html");
  EXPECT_EQ(find_asset(fixture_pages(), "/login/").path, "login");
  EXPECT_EQ(find_asset(fixture_pages(), "/sign%75p").path, "signup");
}

// Leading white space and letter case do not matter, but the tag name must end where the match
// ends. <abbr> begins like the tag a, yet the next character is b, so the text is not HTML and the
// txt extension decides. For icon.svg the extension wins even over <html >.
TEST(ContentType, SniffsHtmlOnlyAtATagBoundary) {
  const auto type = [](std::string_view path, std::string_view text) {
    return content_type_for(path,
                            {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
  };
  EXPECT_EQ(type("page.txt", "  \n<!DOCTYPE HTML><html>"), "text/html");
  EXPECT_EQ(type("page.txt", "<BODY>hi"), "text/html");
  EXPECT_EQ(type("page.txt", "<abbr>hi"), "text/plain");
  EXPECT_EQ(type("page.txt", "<!-- note -->"), "text/html");
  EXPECT_EQ(type("icon.svg", "<html >"), "image/svg+xml");
  EXPECT_EQ(type("x.mjs", "export {}"), "text/javascript");
  // The length is given explicitly because the data begins with a NUL; a view made from the bare
  // literal would be empty.
  EXPECT_EQ(type("x.ico", std::string_view("\0\0\1\0", 4)), "image/vnd.microsoft.icon");
}

// A table whose streams are damaged: each fails to decompress and counts as missing.
TEST(DecompressAsset, DamagedStreamsCountAsMissing) {
  const auto good = fixture_pages().find("/login.html");
  ASSERT_TRUE(good);
  const std::vector<std::uint8_t> truncated(good->begin(), good->end() - 1);
  std::vector<std::uint8_t> trailing(good->begin(), good->end());
  trailing.push_back(0);
  const std::vector<std::uint8_t> garbage{0xde, 0xad, 0xbe, 0xef};
  const std::size_t size = fixture_pages().entry("/login.html")->size;
  // Entry a is no valid stream, b has one byte too many and c lacks its last byte. Entries d and e
  // hold the intact stream but state a size one too small and one too large, so the stated size
  // must match the decompressed length exactly.
  const AssetEntry entries[] = {{"/a.html", {garbage}, size},   {"/b.html", {trailing}, size},
                                {"/c.html", {truncated}, size}, {"/d.html", {*good}, size - 1},
                                {"/e.html", {*good}, size + 1}, {"/index.html", {truncated}, size}};
  const EmbeddedAssetTable damaged{entries};
  for (const auto key : {"/a.html", "/b.html", "/c.html", "/d.html", "/e.html", "/index.html"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(decompress_asset(damaged, key).has_value());
  }
  // With the start page damaged too, nothing is left to serve.
  const Response response = serve_request(damaged, "rivo://player/a");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(text_of(response.body), "asset not found: a");
  // Unlike the 200 answers, the error answer carries no Access-Control-Allow-Origin header.
  EXPECT_TRUE(response.headers.empty());
}

// Empty and missing must stay distinct: an empty file still has a one-byte stream and decompresses
// to a present but empty vector, whereas a missing or damaged one gives no value.
TEST(DecompressAsset, EmptyFileIsOneByteStream) {
  const auto stream = fixture_pages().find("/empty.png");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 1u);
  const auto bytes = decompress_asset(fixture_pages(), "/empty.png");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->empty());
}

// Addresses are compared, not contents, so two separate copies of equal bytes would fail here.
TEST(EmbeddedTable, IdenticalFilesShareOneStream) {
  const auto a = fixture_pages().find("/404.html");
  const auto b = fixture_pages().find("/_not-found.html");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->data(), b->data());
}

} // namespace
