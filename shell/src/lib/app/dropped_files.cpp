/*
 * Turns dropped files and folders into a JSON array of names and a separate list of paths, where a
 * file in the JSON is known by its index in that list. Lister writes the text as it walks: top
 * sorts out each dropped item, folder and children go down the tree, and file adds a path. Text
 * and paths must grow and shrink together, or the indexes would point at the wrong files. When a
 * dropped folder cannot be read in full, folder winds both back and writes null for it.
 */
#include "app/dropped_files.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace rivo::app {
namespace {

namespace fs = std::filesystem;

// Length of the UTF-8 sequence starting at `at`, or 0 when it is not a valid one.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // Bounds for the second byte alone, narrowed below for some leads. E0 80 80 is refused because
  // 80 is under A0 (an overlong form), and F4 90 because it would pass U+10FFFF.
  unsigned low = 0x80, high = 0xbf;
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2;
  else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f; // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned c = byte(at + i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf)) return 0;
  }
  return length;
}

class Lister {
public:
  explicit Lister(const DropLimits &limits) : m_limits(limits) {}

  void top(const fs::path &path) {
    std::error_code error;
    // What the coach dropped is followed even when it is a link.
    const fs::file_status status = fs::status(path, error);
    const std::string name = json_string(path.filename().string());
    if (!error && fs::is_directory(status)) {
      folder(path, name);
    } else if (!error && fs::is_regular_file(status)) {
      file(path, name);
    } else if (error || !fs::exists(status)) {
      // Reached by a missing path or a broken link. Something that exists but is neither file nor
      // folder, such as a socket, gets no entry.
      separate();
      m_out += "{\"name\":" + name + ",\"file\":null}";
    }
  }

  DroppedFiles take() { return {"[" + m_out + "]", std::move(m_paths)}; }

private:
  // Thrown from any depth of a folder's walk to leave all the nested children calls at once.
  struct Unread {};

  void separate() {
    if (m_first)
      m_first = false;
    else
      m_out += ',';
  }

  void file(const fs::path &path, const std::string &name) {
    if (m_paths.size() >= m_limits.most_files) throw Unread{};
    separate();
    // The index is read before the path is added, so the first file gets 0 and matches the first
    // path.
    m_out += "{\"name\":" + name + ",\"file\":" + std::to_string(m_paths.size()) + "}";
    m_paths.push_back(path.string());
  }

  void folder(const fs::path &path, const std::string &name) {
    separate();
    const std::size_t start = m_out.size();
    const std::size_t files_before = m_paths.size();
    m_out += "{\"name\":" + name + ",\"folder\":";
    try {
      m_out += '[';
      m_first = true;
      children(path, 0);
      m_out += "]}";
    } catch (const Unread &) {
      // The whole folder goes unread rather than half of it.
      m_out.resize(start);
      m_paths.resize(files_before);
      m_out += "{\"name\":" + name + ",\"folder\":null}";
    }
    // The walk may have stopped with the flag in either state; this folder's entry is now written,
    // so the next one needs a comma.
    m_first = false;
  }

  void children(const fs::path &path, std::size_t depth) {
    // The dropped folder itself is depth 0: with a limit of 2 its subfolders are read, and a
    // folder inside one of those makes the whole drop unread.
    if (depth >= m_limits.deepest) throw Unread{};
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      entries.push_back(*it);
    }
    if (error) throw Unread{};
    // Directory order is unspecified; sorting by name keeps the listing and its indexes the same
    // from one drop to the next.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
      return a.path().filename() < b.path().filename();
    });
    for (const auto &entry : entries) {
      const std::string name = json_string(entry.path().filename().string());
      std::error_code kind_error;
      // Linked folders are left out, so a link back to a parent cannot send the walk round in
      // circles. Links to regular files are still listed.
      if (entry.is_symlink(kind_error) && entry.is_directory(kind_error)) continue;
      if (entry.is_directory(kind_error)) {
        separate();
        m_out += "{\"name\":" + name + ",\"folder\":[";
        m_first = true;
        children(entry.path(), depth + 1);
        m_out += "]}";
        m_first = false;
      } else if (entry.is_regular_file(kind_error)) {
        file(entry.path(), name);
      }
    }
  }

  const DropLimits &m_limits;
  std::string m_out;
  std::vector<std::string> m_paths;
  bool m_first = true;
};

} // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_length(text, at);
    if (length == 0) {
      // Only one byte is skipped, so reading resumes at the next byte and valid text after a bad
      // one is kept.
      out += "\\ufffd";
      ++at;
      continue;
    }
    const char c = text[at];
    if (length == 1 && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (length == 1 && static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out + "\"";
}

DroppedFiles list_dropped(const std::vector<std::filesystem::path> &dropped,
                          const DropLimits &limits) {
  Lister lister(limits);
  for (const auto &path : dropped) lister.top(path);
  return lister.take();
}

} // namespace rivo::app
