#pragma once
// The live channel's frames (RFC 6455), read and written by the player itself so that every
// byte a phone sends is bounded: a message, however it is cut into fragments, is refused from
// its frame headers once it would pass the message limit, and nothing is held beyond one message.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::remote {

/// Close codes the player sends.
inline constexpr std::uint16_t k_close_normal = 1000;
inline constexpr std::uint16_t k_close_going_away = 1001;
inline constexpr std::uint16_t k_close_protocol = 1002;
inline constexpr std::uint16_t k_close_binary = 1003;
inline constexpr std::uint16_t k_close_no_code = 1005;
inline constexpr std::uint16_t k_close_not_utf8 = 1007;
inline constexpr std::uint16_t k_close_too_big = 1009;
inline constexpr std::uint16_t k_close_new_code = 4001;

/// What a phone's bytes came to.
struct ChannelEvent {
  enum class Kind {
    text,  // a whole text message: `payload`
    ping,  // answered with a pong of the same `payload`
    pong,  // the answer to the player's ping
    close, // the phone closes with `code` (1005 without one)
    fault, // the phone broke a rule: close with `code`
  };
  Kind kind;
  std::string payload;
  std::uint16_t code = 0;
  bool operator==(const ChannelEvent &) const = default;
};

/// Reads a phone's frames in whatever pieces they arrive. After a close or a fault it reads no
/// more. Holds at most one frame header and one message of `longest_message` bytes.
class FrameReader {
public:
  explicit FrameReader(std::size_t longest_message) : m_longest(longest_message) {}
  std::vector<ChannelEvent> feed(std::string_view bytes);
  bool done() const { return m_done; }

private:
  /// One frame from the front of m_pending, or false when more bytes are needed.
  bool take_frame(std::vector<ChannelEvent> &events);
  void fail(std::vector<ChannelEvent> &events, std::uint16_t code);

  std::size_t m_longest;
  std::string m_pending; // bytes of the frame under way
  std::string m_message; // fragments of the text message under way
  bool m_in_message = false;
  bool m_done = false;
};

/// A frame the player sends (unmasked, whole): text, ping, pong or close.
enum class Opcode : std::uint8_t { text = 0x1, close = 0x8, ping = 0x9, pong = 0xA };
std::string server_frame(Opcode opcode, std::string_view payload);
/// A close frame with `code` and a short reason (cut to fit a control frame).
std::string close_frame(std::uint16_t code, std::string_view reason);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
/// U+10FFFF).
bool is_utf8(std::string_view text);

} // namespace rivo::remote
