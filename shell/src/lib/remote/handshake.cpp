#include "remote/handshake.hpp"

#include <algorithm>

namespace rivo::remote {

// Sweeps the whole table, not just one address, and erases emptied queues, so the entries left
// have at least one time. Times are appended in call order, so dropping from the front relies on
// now_ms not going backwards.
void WrongCodeLimiter::forget_old(std::int64_t now_ms) {
  for (auto it = m_wrong.begin(); it != m_wrong.end();) {
    auto &times = it->second;
    while (!times.empty() && now_ms - times.front() >= k_wrong_code_window_ms) times.pop_front();
    it = times.empty() ? m_wrong.erase(it) : std::next(it);
  }
}

// With wrong codes at 0, 10, 20, 30 and 40 seconds, the address is blocked until 60 seconds, when
// the first one expires and four remain. Tries made while blocked are not counted by
// check_handshake, so they do not prolong the block.
bool WrongCodeLimiter::blocks(const std::string &address, std::int64_t now_ms) {
  forget_old(now_ms);
  const auto found = m_wrong.find(address);
  return found != m_wrong.end() &&
         found->second.size() >= static_cast<std::size_t>(k_wrong_codes_allowed);
}

bool WrongCodeLimiter::count_wrong(const std::string &address, std::int64_t now_ms) {
  forget_old(now_ms);
  if (!m_wrong.contains(address) && m_wrong.size() >= k_most_addresses_watched) {
    // Room is made from an address that is not locked out, the one quiet longest; a locked one
    // keeps its full wait, however many others come.
    const auto locked = [](const auto &entry) {
      return entry.second.size() >= static_cast<std::size_t>(k_wrong_codes_allowed);
    };
    auto oldest = m_wrong.end();
    for (auto it = m_wrong.begin(); it != m_wrong.end(); ++it) {
      if (!locked(*it) && (oldest == m_wrong.end() || it->second.back() < oldest->second.back())) {
        oldest = it;
      }
    }
    if (oldest == m_wrong.end()) return false;
    m_wrong.erase(oldest);
  }
  auto &times = m_wrong[address];
  times.push_back(now_ms);
  while (times.size() > static_cast<std::size_t>(k_wrong_codes_allowed)) times.pop_front();
  return true;
}

HandshakeVerdict check_handshake(const HandshakeRequest &request, const PairingCodes &codes,
                                 std::size_t phones, WrongCodeLimiter &limiter,
                                 std::int64_t now_ms) {
  const std::string address(request.address);
  if (limiter.blocks(address, now_ms)) return {std::nullopt, k_too_many_tries};
  // The page at whichever address the phone reached the player, and no other page.
  if (request.host.empty() || request.origin != "http://" + std::string(request.host)) {
    return {std::nullopt, k_foreign_page};
  }
  const auto kind = kind_of_code(codes, request.code);
  if (!kind) {
    // With the table full of locked-out addresses, a newcomer's wrong code is refused as theirs.
    if (!limiter.count_wrong(address, now_ms)) return {std::nullopt, k_too_many_tries};
    return {std::nullopt, k_wrong_code};
  }
  if (phones >= k_most_phones) return {std::nullopt, k_remote_full};
  return {kind, std::nullopt};
}

std::optional<std::string> phone_file_for(std::string_view path) {
  if (path == "/" || path == "/index.html") return "/remote/index.html";
  constexpr std::string_view k_files = "/assets/";
  if (!path.starts_with(k_files) || path.size() == k_files.size()) return std::nullopt;
  const std::string_view name = path.substr(k_files.size());
  // One plain file name: the build names them [name]-[hash].ext.
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) return std::nullopt;
  }
  // Slashes and percent signs have already failed the plain test; this also turns away "." and
  // "..", so the result stays directly under /remote/assets/.
  if (name.starts_with('.')) return std::nullopt;
  return "/remote/assets/" + std::string(name);
}

} // namespace rivo::remote
