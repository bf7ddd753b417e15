#pragma once
// The codes a phone pairs with, and what the player keeps of the remote between runs:
//
//   [remote]
//   port=8765
//   view-code=<32 hex digits>
//   control-code=<32 hex digits>
//
// Plain text in and out; the toolkit side reads and writes the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rivo::remote {

/// What a phone may do: watch the session, or also run it.
enum class PhoneKind { view_only, control };

/// The port a player listens on until the coach picks another.
inline constexpr int k_default_port = 8765;
/// Ports below this need the system's leave; above it, any is the coach's to pick.
inline constexpr int k_lowest_port = 1024;
inline constexpr int k_highest_port = 65535;

bool is_usable_port(double port);

struct PairingCodes {
  std::string view;    // 128 random bits as 32 lowercase hex digits
  std::string control; // the same, independent of `view`

  bool operator==(const PairingCodes &) const = default;
};

/// A fresh code: 128 bits from the system's random source, as 32 lowercase hex digits. Nothing
/// when the source cannot be read (then no phone can pair).
std::optional<std::string> new_code();

/// Two fresh codes; every phone paired with the old ones is refused from then on.
std::optional<PairingCodes> new_codes();

/// Whether `text` has the shape of a code (32 lowercase hex digits).
bool is_code(std::string_view text);

/// Which kind of phone `code` pairs, or nothing. Compared without stopping at the first
/// differing character, so the time taken says nothing about how close a guess was.
std::optional<PhoneKind> kind_of_code(const PairingCodes &codes, std::string_view code);

struct RemoteMemory {
  int port = k_default_port;
  PairingCodes codes; // empty when none were kept: the player makes new ones

  bool operator==(const RemoteMemory &) const = default;
};

/// The kept record; a missing or damaged field reads as its default (an unusable port as the
/// default port, a malformed code as none). Unknown keys are skipped.
RemoteMemory read_remote_memory(std::string_view text);

/// The key file text for `memory`, which read_remote_memory reads back.
std::string write_remote_memory(const RemoteMemory &memory);

} // namespace rivo::remote
