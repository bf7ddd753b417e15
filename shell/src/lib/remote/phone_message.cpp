/*
 * Turns a phone's JSON text into a command or an error and builds the JSON replies.
 * read_phone_message checks size, then syntax, type, command and permission, and stops at the
 * first failure that leaves nothing more to read. The id it keeps is already JSON text, which the
 * reply builders append unchanged so that the phone can match an answer to its request.
 * CommandBudget separately limits how many commands pass within a second.
 */
#include "remote/phone_message.hpp"

#include "remote/flat_json.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace rivo::remote {
namespace {

struct Named {
  PhoneCommand command;
  std::string_view word;
};

// Read in both directions: command_word looks up the word for a command, and read_phone_message
// the command for a word. A command without a row would be unknown to phones and have an empty
// word in replies.
constexpr std::array<Named, 6> k_commands = {{
    {PhoneCommand::start, "start"},
    {PhoneCommand::pause, "pause"},
    {PhoneCommand::resume, "resume"},
    {PhoneCommand::next, "next"},
    {PhoneCommand::previous, "previous"},
    {PhoneCommand::stop_all, "stopAll"},
}};

constexpr std::size_t k_longest_id = 64;

// Returns the id as JSON text ready for a reply, or empty when it is absent, too long or of
// another kind. Seventeen significant digits bring back the same double: 7 stays 7, while 0.1 is
// written as 0.10000000000000001. The string limit counts decoded bytes, before json_string adds
// its escapes.
std::string id_of(const FlatObject &fields) {
  const auto found = fields.find("id");
  if (found == fields.end()) return {};
  const FlatValue &id = found->second;
  if (id.kind == FlatValue::Kind::number && std::isfinite(id.number)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", id.number);
    return text;
  }
  if (id.kind == FlatValue::Kind::string && id.text.size() <= k_longest_id) {
    return json_string(id.text);
  }
  return {};
}

// Expects body to be an object still lacking its closing brace, which is added here after the
// optional id.
std::string with_id(const ReadMessage &message, std::string body) {
  if (!message.id.empty()) body += ",\"id\":" + message.id;
  return body + "}";
}

} // namespace

std::string_view command_word(PhoneCommand command) {
  for (const auto &named : k_commands) {
    if (named.command == command) return named.word;
  }
  return "";
}

std::string_view error_word(MessageError error) {
  switch (error) {
  case MessageError::not_json:
    return "not-json";
  case MessageError::unknown_type:
    return "unknown-type";
  case MessageError::unknown_command:
    return "unknown-command";
  case MessageError::view_only:
    return "view-only";
  case MessageError::too_many:
    return "too-many-commands";
  case MessageError::too_large:
    return "too-large";
  }
  return "";
}

ReadMessage read_phone_message(std::string_view text, PhoneKind kind) {
  ReadMessage message;
  // Comes before parsing, so an oversized text costs no parsing work; its error carries no id.
  if (text.size() > k_longest_message) {
    message.error = MessageError::too_large;
    return message;
  }
  const auto fields = read_flat_object(text);
  if (!fields) {
    message.error = MessageError::not_json;
    return message;
  }
  // Read before the type and command are judged, so that errors about those can still carry the
  // id.
  message.id = id_of(*fields);
  const auto type = fields->find("type");
  if (type == fields->end() || type->second.kind != FlatValue::Kind::string ||
      type->second.text != "command") {
    message.error = MessageError::unknown_type;
    return message;
  }
  const auto word = fields->find("command");
  if (word != fields->end() && word->second.kind == FlatValue::Kind::string) {
    for (const auto &named : k_commands) {
      if (named.word == word->second.text) message.command = named.command;
    }
  }
  if (!message.command) {
    message.error = MessageError::unknown_command;
  } else if (kind == PhoneKind::view_only) {
    // The command stays set beside the error, which lets error_message name it. A caller must
    // therefore look at error before acting on command.
    message.error = MessageError::view_only;
  }
  return message;
}

// Keeps the times of allowed commands from the last second: one allowed at 0 still counts at 999
// and is dropped at 1000. A refused command is not stored, so repeated tries do not delay the next
// allowed one.
bool CommandBudget::allows(std::int64_t now_ms) {
  while (!m_sent.empty() && now_ms - m_sent.front() >= 1000) m_sent.pop_front();
  if (m_sent.size() >= k_commands_per_second) return false;
  m_sent.push_back(now_ms);
  return true;
}

std::string result_message(const ReadMessage &message, std::string_view outcome) {
  const std::string command(message.command ? command_word(*message.command) : "");
  return with_id(message, "{\"type\":\"result\",\"command\":" + json_string(command) +
                              ",\"ok\":true,\"outcome\":" + json_string(outcome));
}

std::string error_message(const ReadMessage &message) {
  std::string body = "{\"type\":\"error\",\"ok\":false,\"error\":" +
                     json_string(message.error ? error_word(*message.error) : "");
  if (message.command) body += ",\"command\":" + json_string(command_word(*message.command));
  return with_id(message, std::move(body));
}

std::string hello_message(PhoneKind kind) {
  return std::string("{\"type\":\"hello\",\"protocol\":1,\"control\":") +
         (kind == PhoneKind::control ? "true" : "false") + "}";
}

} // namespace rivo::remote
