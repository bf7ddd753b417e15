#pragma once
// Who may open the live channel at /ws: checked once, at the handshake, before anything of the
// player is sent. Pure: the time is handed in, so the limits are tested without waiting.

#include "remote/pairing.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rivo::remote {

/// At most this many phones at once.
inline constexpr std::size_t k_most_phones = 8;
/// An address that offers this many wrong codes within the window is refused until the window
/// has passed since its first one: 128-bit codes cannot be guessed, but a flood of tries should
/// not cost the player anything either.
inline constexpr int k_wrong_codes_allowed = 5;
inline constexpr std::int64_t k_wrong_code_window_ms = 60'000;
/// The table of addresses stays this small: room is made from addresses not locked out, the one
/// quiet longest first; while every one is locked out, no newcomer is counted.
inline constexpr std::size_t k_most_addresses_watched = 256;

/// Counts wrong codes per address.
class WrongCodeLimiter {
public:
  bool blocks(const std::string &address, std::int64_t now_ms);
  /// False when the address could not be counted: every watched address is locked out.
  bool count_wrong(const std::string &address, std::int64_t now_ms);

private:
  void forget_old(std::int64_t now_ms);
  std::map<std::string, std::deque<std::int64_t>> m_wrong;
};

struct HandshakeRequest {
  std::string_view code;    // the `token` of the query; empty when absent
  std::string_view origin;  // the Origin header; empty when absent
  std::string_view host;    // the Host header
  std::string_view address; // the phone's IP address
};

/// How a handshake is refused: the HTTP status it is answered with, and a short reason.
struct HandshakeRefusal {
  int status;
  std::string_view reason;
  bool operator==(const HandshakeRefusal &) const = default;
};

inline constexpr HandshakeRefusal k_too_many_tries{429, "too many wrong codes"};
inline constexpr HandshakeRefusal k_foreign_page{403, "not the remote's own page"};
inline constexpr HandshakeRefusal k_wrong_code{403, "wrong code"};
inline constexpr HandshakeRefusal k_remote_full{503, "too many phones"};

/// The kind of phone the handshake pairs, or why it is refused. A wrong code is counted against
/// the address; `phones` is how many are paired now.
struct HandshakeVerdict {
  std::optional<PhoneKind> kind;
  std::optional<HandshakeRefusal> refusal;
};

HandshakeVerdict check_handshake(const HandshakeRequest &request, const PairingCodes &codes,
                                 std::size_t phones, WrongCodeLimiter &limiter,
                                 std::int64_t now_ms);

/// The embedded file that answers `path` on the remote's port: the phone page and its own files
/// under "/remote/" (the table's keys), nothing else. Nothing for every other path (answered 404).
std::optional<std::string> phone_file_for(std::string_view path);

} // namespace rivo::remote
