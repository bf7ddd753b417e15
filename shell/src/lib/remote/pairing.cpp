/*
 * Makes and compares the pairing codes and converts the kept record to and from text. Codes from
 * new_codes have the shape is_code accepts, and that same test guards both reading the record and
 * matching a phone's offer, so a damaged or empty kept code never pairs anyone.
 */
#include "remote/pairing.hpp"
#include "text/ini.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <sys/random.h>

namespace rivo::remote {

// Takes a double so that a fraction such as 8765.5, an infinity or a NaN is refused rather than
// rounded.
bool is_usable_port(double port) {
  return std::isfinite(port) && port == std::floor(port) && port >= k_lowest_port &&
         port <= k_highest_port;
}

std::optional<std::string> new_code() {
  std::array<unsigned char, 16> bits{};
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked, so the loop continues where it stopped; a failed
  // call yields no code rather than a partly random one.
  while (got < bits.size()) {
    const ssize_t n = getrandom(bits.data() + got, bits.size() - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string code;
  for (const unsigned char byte : bits) {
    code += k_hex[byte >> 4];
    code += k_hex[byte & 0xF];
  }
  return code;
}

std::optional<PairingCodes> new_codes() {
  auto view = new_code();
  auto control = new_code();
  if (!view || !control) return std::nullopt;
  return PairingCodes{std::move(*view), std::move(*control)};
}

bool is_code(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

namespace {

bool same_code(std::string_view kept, std::string_view offered) {
  // Without the shape test, an empty kept code would match an empty offer.
  if (!is_code(kept) || kept.size() != offered.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    difference |= static_cast<unsigned>(kept[i] ^ offered[i]);
  }
  return difference == 0;
}

} // namespace

std::optional<PhoneKind> kind_of_code(const PairingCodes &codes, std::string_view code) {
  // Both comparisons run before either result is used, so a control match does not skip the
  // second.
  const bool control = same_code(codes.control, code);
  const bool view = same_code(codes.view, code);
  if (control) return PhoneKind::control;
  if (view) return PhoneKind::view_only;
  return std::nullopt;
}

RemoteMemory read_remote_memory(std::string_view text) {
  RemoteMemory memory;
  for (const text::IniEntry &entry : text::read_ini(text).entries) {
    if (entry.group != "remote") continue;
    const std::string_view key = entry.key;
    const std::string_view value = entry.value;
    if (key == "port") {
      // At most five digits are read, so the sum stays below 100000 and cannot overflow. A sixth
      // digit or any other character gives -1, which is_usable_port refuses, as it does 65536.
      int port = 0;
      std::size_t used = 0;
      for (const char c : value) {
        if (c < '0' || c > '9' || ++used > 5) {
          port = -1;
          break;
        }
        port = port * 10 + (c - '0');
      }
      if (!value.empty() && is_usable_port(port)) memory.port = port;
    } else if (key == "view-code" && is_code(value)) {
      memory.codes.view = value;
    } else if (key == "control-code" && is_code(value)) {
      memory.codes.control = value;
    }
  }
  return memory;
}

std::string write_remote_memory(const RemoteMemory &memory) {
  return "[remote]\nport=" + std::to_string(memory.port) + "\nview-code=" + memory.codes.view +
         "\ncontrol-code=" + memory.codes.control + "\n";
}

} // namespace rivo::remote
