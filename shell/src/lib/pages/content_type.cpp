/*
 * Picks the content type of a served file, trusting its bytes before its name. The bytes are
 * compared with the binary signatures first and then with the HTML opening tags; only when neither
 * matches does the path's extension decide, with HTML as the last resort. Paths ending in ".svg"
 * skip the byte checks altogether.
 */
#include "pages/serving.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace rivo::pages {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature,
                 std::size_t offset = 0) {
  // Checked first so that the comparison below never reads past the end of a short file.
  if (bytes.size() < offset + signature.size()) return false;
  // The cast matters where char is signed: the signature byte 0x89 would otherwise compare as -119
  // against 137 and never match.
  return std::equal(signature.begin(), signature.end(), bytes.begin() + offset,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct Signature {
  // Signatures containing zero bytes need an explicit length, because a string_view made from a
  // plain literal ends at the first zero.
  std::string_view bytes;
  // Not always 0: RIFF files carry a tag and a size in their first eight bytes, so "WEBP" and
  // "WAVE" are looked for at 8.
  std::size_t offset;
  std::string_view type;
};

// Binary formats recognised by their first bytes.
constexpr std::array k_signatures{
    Signature{"\x89PNG\r\n\x1a\n", 0, "image/png"},
    Signature{"\xFF\xD8\xFF", 0, "image/jpeg"},
    Signature{"GIF87a", 0, "image/gif"},
    Signature{"GIF89a", 0, "image/gif"},
    Signature{"WEBP", 8, "image/webp"},
    Signature{"BM", 0, "image/bmp"},
    Signature{std::string_view("\x00\x00\x01\x00", 4), 0, "image/vnd.microsoft.icon"},
    Signature{"wOFF", 0, "application/font-woff"},
    Signature{"wOF2", 0, "application/font-woff"},
    Signature{std::string_view("\x00\x01\x00\x00\x00", 5), 0, "application/font-sfnt"},
    Signature{"OTTO", 0, "application/font-sfnt"},
    Signature{"PK\x03\x04", 0, "application/zip"},
    Signature{"\x1F\x8B", 0, "application/gzip"},
    Signature{"%PDF-", 0, "application/pdf"},
    Signature{"ID3", 0, "audio/mpeg"},
    Signature{"fLaC", 0, "audio/x-flac"},
    Signature{"OggS", 0, "audio/ogg"},
    Signature{"WAVE", 8, "audio/x-wav"},
    Signature{"ftyp", 4, "video/mp4"},
    Signature{"\x1A\x45\xDF\xA3", 0, "video/webm"},
};

// Tags that mark a text as an HTML document when it starts with one, after white space.
constexpr std::array<std::string_view, 17> k_html_starts{
    "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
    "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p",
    "<!--",
};

// Skips leading white space, then tries each opening tag without regard to case. Only the file's
// bytes are lowered, so the entries in the tag list must be lower case themselves.
bool is_html(std::span<const std::uint8_t> bytes) {
  auto it = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) {
    return b != ' ' && b != '\t' && b != '\n' && b != '\r' && b != '\f';
  });
  const std::span<const std::uint8_t> text(it, bytes.end());
  for (const auto start : k_html_starts) {
    // One byte must follow the tag, since it is read below as the terminator. "<p>" passes with
    // ">" as that byte, "<pre>" fails on "r", and a file of white space alone leaves nothing to
    // compare.
    if (text.size() <= start.size()) continue;
    const bool same =
        std::equal(start.begin(), start.end(), text.begin(), [](char a, std::uint8_t b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        });
    // The tag must end there ("<a" is not "<abbr"); comments need no terminator.
    const std::uint8_t next = text[start.size()];
    if (same && (start == "<!--" || next == ' ' || next == '>')) return true;
  }
  return false;
}

// The first matching signature wins, so the table's order counts if one entry is ever a prefix of
// another.
std::optional<std::string_view> sniff(std::span<const std::uint8_t> bytes) {
  for (const auto &signature : k_signatures) {
    if (starts_with(bytes, signature.bytes, signature.offset)) return signature.type;
  }
  if (is_html(bytes)) return "text/html";
  return std::nullopt;
}

// Takes what follows the last dot, so "js/app.min.js" gives "js". The match is case-sensitive, and
// a dot in a folder name also counts: "v1.2/readme" gives "2/readme", which no row has.
std::string_view by_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? "" : path.substr(dot + 1);
  struct Row {
    std::string_view extension, type;
  };
  static constexpr std::array k_table{
      Row{"css", "text/css"},
      Row{"less", "text/css"},
      Row{"sass", "text/css"},
      Row{"styl", "text/css"},
      Row{"csv", "text/csv"},
      Row{"html", "text/html"},
      Row{"ico", "image/vnd.microsoft.icon"},
      Row{"js", "text/javascript"},
      Row{"mjs", "text/javascript"},
      Row{"json", "application/json"},
      Row{"jsonld", "application/ld+json"},
      Row{"mp4", "video/mp4"},
      Row{"bin", "application/octet-stream"},
      Row{"rtf", "application/rtf"},
      Row{"svg", "image/svg+xml"},
      Row{"txt", "text/plain"},
  };
  for (const auto &row : k_table) {
    if (row.extension == extension) return row.type;
  }
  // Reached by paths without an extension, such as "about", and by extensions the table lacks.
  return "text/html";
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
  // An SVG may open with a comment, and is_html would take its "<!--" for HTML, so the extension
  // decides here.
  if (!ends_with(path, ".svg")) {
    if (const auto sniffed = sniff(bytes); sniffed && *sniffed != "text/plain") {
      return std::string(*sniffed);
    }
  }
  return std::string(by_extension(path));
}

} // namespace rivo::pages
