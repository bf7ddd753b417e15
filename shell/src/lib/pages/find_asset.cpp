/*
 * Maps a request path to an embedded file. The path is percent-decoded into raw bytes, repaired
 * into valid UTF-8 and stripped of its outer slashes, then tried under several keys until one
 * decompresses. The path returned is the normalised request, not the key that matched.
 */
#include "pages/serving.hpp"

#include <array>

namespace rivo::pages {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a UTF-8 lead byte allows: the sequence's length and the range of its second byte (later
// bytes are always 80-BF). Length 0: the byte never starts a sequence.
struct LeadByte {
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
};

// The special leads E0, ED, F0 and F4 narrow the second byte's range. ED must be tested before the
// general E1-EF range, which would otherwise accept surrogates.
LeadByte lead_byte(unsigned char lead) {
  if (lead < 0x80) return {1};
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0};       // no overlong forms
  if (lead == 0xED) return {3, 0x80, 0x9F}; // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90};
  if (lead == 0xF4) return {4, 0x80, 0x8F}; // nothing above U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  return {0};
}

struct Sequence {
  std::size_t length; // at least 1
  bool valid;
};

// The valid sequence at `i`, or else the longest prefix of one there: one U+FFFD replaces it.
Sequence sequence_at(std::string_view s, std::size_t i) {
  const LeadByte lead = lead_byte(static_cast<unsigned char>(s[i]));
  if (lead.length == 0) return {1, false};
  std::size_t k = 1;
  for (; k < lead.length && i + k < s.size(); ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    const bool ok = k == 1 ? (b >= lead.low && b <= lead.high) : (b & 0xC0) == 0x80;
    if (!ok) break;
  }
  // For E2 82 41 the loop stops at 41 with k at 2, so the two bytes before it become one U+FFFD
  // and the "A" is read afresh.
  return {k, k == lead.length};
}

std::string to_valid_utf8(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence sequence = sequence_at(bytes, i);
    if (sequence.valid) {
      out.append(bytes.substr(i, sequence.length));
    } else {
      out.append(replacement);
    }
    // The length is at least 1 even for invalid bytes, so the loop always moves on.
    i += sequence.length;
  }
  return out;
}

} // namespace

std::string percent_decode_utf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  // Validation waits until all escapes are decoded, because one character can span several:
  // "%C3%A9" is a single "é".
  return to_valid_utf8(bytes);
}

FoundAsset find_asset(const EmbeddedAssetTable &table, std::string_view request_path) {
  // "/about/" and "/about" thus share the same candidates.
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);

  FoundAsset found;
  found.path = percent_decode_utf8(request_path);
  if (found.path.empty()) {
    found.path = "index.html";
  } else if (found.path.front() == '/') {
    found.path.erase(0, 1);
  }

  const std::string key = "/" + found.path;
  const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                              "/index.html"};
  for (const auto &candidate : candidates) {
    // A damaged stream counts as a miss too, so the search goes on to the next candidate.
    if ((found.bytes = decompress_asset(table, candidate))) break;
  }
  return found;
}

} // namespace rivo::pages
