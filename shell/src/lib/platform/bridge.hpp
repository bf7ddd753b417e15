#pragma once
// The one way between the page and the shell, the same for every backend: the shell's parts add
// the methods the page may call and emit events to it. Every message is JSON text, read by one
// JSON library; the names and the shape of each argument come from one list the page reads too
// (pages/desktop/bridge-messages.json). A backend carries the text both ways and nothing else.

#include <json-glib/json-glib.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rivo::shell {

/// What a method answers: a JSON value, or an error the page's call rejects with.
struct BridgeAnswer {
  bool ok = true;
  std::string text; // JSON text of the value, or the error's message

  static BridgeAnswer value(JsonNode *value); // takes ownership of value
  static BridgeAnswer null();
  static BridgeAnswer error(std::string message);
};

/// Answers one call; call it once, now or later.
using BridgeReply = std::function<void(BridgeAnswer)>;
/// The page's answer to an ask, read; null when no page answered (or not with JSON).
using BridgeAnswered = std::function<void(JsonNode *answer)>;
/// The same answer as the backend carries it: JSON text, or nothing.
using BridgeAnswerText = std::function<void(std::optional<std::string>)>;
/// A method: its argument is already of the listed shape, and belongs to the bridge.
using BridgeMethod = std::function<void(JsonNode *argument, BridgeReply reply)>;

class Bridge {
public:
  Bridge() = default;
  Bridge(const Bridge &) = delete;
  Bridge &operator=(const Bridge &) = delete;
  virtual ~Bridge() = default;

  /// Adds a listed method; false (and nothing added) for a name the list does not hold.
  bool add_method(std::string_view name, BridgeMethod method);
  /// Sends a listed event with its data (taken, may be null); false for an unlisted one or data
  /// of another shape.
  bool emit(std::string_view event, JsonNode *data);
  /// Sends a listed event the page answers at once (a phone's or the desktop's command); false,
  /// and `answered` dropped, as for emit. `answered` is not called once the bridge is gone.
  bool ask(std::string_view event, JsonNode *data, BridgeAnswered answered);

  /// A call from the page as it came: `{"id": n, "method": name, "argument": value}`. The reply is
  /// always `{"id": n, "value": v}` or `{"id": n, "error": text}` (id null when unreadable).
  void receive(std::string_view message, const std::function<void(std::string)> &reply) const;

  /// The longest call the page may send, in characters (UTF-16 units, as the page counts them);
  /// the backend leaves longer ones unread.
  static std::size_t longest_call();
  /// The same limit in bytes of UTF-8, where each of those characters takes at most three.
  static std::size_t longest_call_bytes();
  /// The longest answer the page may give an ask, in characters; a longer one counts as none.
  static std::size_t longest_answer();

protected:
  /// Hands `{"event": name, "data": value}` to the page.
  virtual void emit_impl(const std::string &message) = 0;
  /// Hands `{"event": name, "data": value, "ask": true}` to the page and its answer back.
  virtual void ask_impl(const std::string &message, BridgeAnswerText answered) = 0;

private:
  std::optional<std::string> event_message(std::string_view event, JsonNode *data, bool ask) const;

  std::map<std::string, BridgeMethod, std::less<>> m_methods;
};

} // namespace rivo::shell
