/*
 * Parses one flat JSON object in a single forward pass and writes JSON string literals for
 * replies. A Reader holds the text and one position; each parsing step moves that position past
 * what it accepted and returns nothing on the first mismatch, which the callers pass straight up,
 * so no partly read object gets out. The object loop reads a key with the string step and a value
 * with the scalar step, which has no branch for braces or brackets, so there is no recursion and
 * the input cannot deepen the stack.
 */
#include "remote/flat_json.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace rivo::remote {
namespace {

class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // A comma must be followed by another quoted key, so {"a":1,} fails when string() meets the
  // brace. A repeated key refuses the whole object instead of letting one of the two values win.
  std::optional<FlatObject> object() {
    FlatObject fields;
    if (!take('{')) return std::nullopt;
    if (take('}')) return finish(std::move(fields));
    do {
      auto key = string();
      if (!key || !take(':')) return std::nullopt;
      auto value = scalar();
      if (!value || fields.contains(*key)) return std::nullopt;
      fields.emplace(std::move(*key), std::move(*value));
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return finish(std::move(fields));
  }

private:
  // Both endings of object() pass through here, so {} and a filled object get the same check:
  // white space may follow the closing brace, but {} x is refused.
  std::optional<FlatObject> finish(FlatObject fields) {
    skip_space();
    if (m_at != m_text.size()) return std::nullopt;
    return fields;
  }

  void skip_space() {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                    m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
      ++m_at;
    }
  }

  bool take(char wanted) {
    skip_space();
    if (m_at < m_text.size() && m_text[m_at] == wanted) {
      ++m_at;
      return true;
    }
    return false;
  }

  bool take_word(std::string_view word) {
    if (m_text.substr(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  std::optional<FlatValue> scalar() {
    skip_space();
    if (m_at >= m_text.size()) return std::nullopt;
    FlatValue value;
    const char first = m_text[m_at];
    if (first == '"') {
      auto text = string();
      if (!text) return std::nullopt;
      value.kind = FlatValue::Kind::string;
      value.text = std::move(*text);
      return value;
    }
    // What follows the word is left to the caller: in {"a":truex} the word matches, then object()
    // finds x where it needs a comma or brace and refuses.
    if (take_word("true") || take_word("false")) {
      value.kind = FlatValue::Kind::boolean;
      value.boolean = first == 't';
      return value;
    }
    // A fresh FlatValue already has kind null, so nothing needs setting.
    if (take_word("null")) return value;
    return number();
  }

  // Gathers the longest run of characters a number may contain, then demands that from_chars use
  // all of it. For 1-2 the conversion stops after 1, so the text is refused; 1e999 is refused as
  // out of range. A value starting with { or [ gives an empty run and ends here too.
  std::optional<FlatValue> number() {
    const std::size_t start = m_at;
    while (m_at < m_text.size() &&
           (std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '-' ||
            m_text[m_at] == '+' || m_text[m_at] == '.' || m_text[m_at] == 'e' ||
            m_text[m_at] == 'E')) {
      ++m_at;
    }
    if (start == m_at) return std::nullopt;
    FlatValue value;
    value.kind = FlatValue::Kind::number;
    const auto [end, error] =
        std::from_chars(m_text.data() + start, m_text.data() + m_at, value.number);
    if (error != std::errc() || end != m_text.data() + m_at) return std::nullopt;
    return value;
  }

  // The comparison with the end pointer enforces exactly four hex digits, since from_chars would
  // accept 12 out of 12zz. The position moves only on success.
  std::optional<unsigned> hex4() {
    if (m_text.size() - m_at < 4) return std::nullopt;
    unsigned code = 0;
    const auto [end, error] =
        std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, code, 16);
    if (error != std::errc() || end != m_text.data() + m_at + 4) return std::nullopt;
    m_at += 4;
    return code;
  }

  // Picks one to four bytes by the size of the code, with six bits in each byte after the first:
  // 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void append_utf8(std::string &out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<std::uint32_t> escaped_code() {
    auto high = hex4();
    if (!high) return std::nullopt;
    if (*high < 0xD800 || *high > 0xDFFF) return *high;
    // A lone or reversed surrogate is no character.
    if (*high > 0xDBFF || !take_word("\\u")) return std::nullopt;
    auto low = hex4();
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
    return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (m_at < m_text.size()) {
      const char c = m_text[m_at++];
      if (c == '"') return out;
      // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
      // be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (m_at >= m_text.size()) return std::nullopt;
      const char e = m_text[m_at++];
      switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto code = escaped_code();
        if (!code) return std::nullopt;
        append_utf8(out, *code);
        break;
      }
      default:
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view m_text;
  // Index of the next unread character. It stays at or below m_text.size(), which the subtraction
  // in hex4() and the substr in take_word() depend on.
  std::size_t m_at = 0;
};

} // namespace

std::optional<FlatObject> read_flat_object(std::string_view text) { return Reader(text).object(); }

std::string json_string(std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += k_hex[byte >> 4];
      out += k_hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

} // namespace rivo::remote
