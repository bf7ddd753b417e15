#pragma once
// What a paired phone may say, and what it is answered. Only the named commands exist; the text
// is checked here before anything reaches the page, and the page gets a fixed word, never the
// phone's own text.

#include "remote/pairing.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rivo::remote {

/// Longer messages close the channel (WebSocket close code 1009).
inline constexpr std::size_t k_longest_message = 4096;
/// At most this many commands a second per phone; more are refused, not queued.
inline constexpr std::size_t k_commands_per_second = 5;

enum class PhoneCommand { start, pause, resume, next, previous, stop_all };

/// The protocol's word for `command`, which is also the page's.
std::string_view command_word(PhoneCommand command);

/// Why a message gets no action; each is the `error` of the answer.
enum class MessageError {
  not_json,        // not a JSON object of plain values
  unknown_type,    // a `type` other than "command"
  unknown_command, // a command that does not exist
  view_only,       // a view-only phone's command
  too_many,        // over the commands allowed per second
  too_large,       // over k_longest_message bytes
};

std::string_view error_word(MessageError error);

struct ReadMessage {
  std::optional<PhoneCommand> command;
  std::optional<MessageError> error;
  /// The phone's own `id`, as JSON text, to echo in the answer: a finite number or a string of
  /// at most 64 bytes. Empty when absent or anything else.
  std::string id;
};

/// Reads one text message of a phone of `kind`.
ReadMessage read_phone_message(std::string_view text, PhoneKind kind);

/// The commands one phone has sent in the last second.
class CommandBudget {
public:
  /// Whether a command at `now_ms` is allowed; an allowed one is counted.
  bool allows(std::int64_t now_ms);

private:
  std::deque<std::int64_t> m_sent;
};

/// `{"type":"result","command":…,"ok":…,…}`: the page's outcome ("done" or "ignored").
std::string result_message(const ReadMessage &message, std::string_view outcome);
/// `{"type":"error","error":…}` for a message that got no action.
std::string error_message(const ReadMessage &message);
/// `{"type":"hello","control":…,"protocol":1}`: the first message a phone gets.
std::string hello_message(PhoneKind kind);

} // namespace rivo::remote
