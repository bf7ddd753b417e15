#pragma once
// A reader for the one shape a phone sends: a JSON object whose values are strings, numbers,
// booleans or null. Anything nested or malformed is refused whole, so no deep or odd text from
// the network reaches the rest of the player.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rivo::remote {

struct FlatValue {
  enum class Kind { string, number, boolean, null } kind = Kind::null;
  std::string text; // a string's decoded text
  double number = 0;
  bool boolean = false;
};

using FlatObject = std::map<std::string, FlatValue, std::less<>>;

/// The object's fields, or nothing for anything else (nesting, a repeated key, trailing text).
std::optional<FlatObject> read_flat_object(std::string_view text);

/// `text` as a JSON string literal, quotes included.
std::string json_string(std::string_view text);

} // namespace rivo::remote
