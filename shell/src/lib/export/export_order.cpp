/*
 * Turns the page's JSON order into a render request, or into the reason for the first check that
 * fails. The member helpers give nothing for a missing member or one of the wrong type, so the
 * reader handles both alike and then checks ranges. The format is read before the name, because
 * the name must end in that format's extension. The request is filled in only after every check
 * has passed.
 */
#include "export/export_order.hpp"

#include <glib.h>

#include <cmath>
#include <optional>

namespace rivo::exporting {
namespace {

// Bytes most file systems allow in one name.
constexpr std::size_t longest_name_bytes = 255;
// What the routine sheet lets a coach set, with room to spare; anything beyond is no routine.
constexpr double slowest_rate = 0.25;
constexpr double fastest_rate = 4;
// Applies in both directions: 40 dB is a factor of 100 up or down.
constexpr double most_gain_db = 40;
constexpr double longest_fade_seconds = 120;

std::optional<double> number_member(JsonObject *order, const char *name) {
  JsonNode *node = json_object_get_member(order, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node)) return std::nullopt;
  // JSON writes whole numbers without a point, so 1 arrives as an integer and 1.5 as a double;
  // both are taken, and text such as "1" is not.
  const GType type = json_node_get_value_type(node);
  if (type != G_TYPE_INT64 && type != G_TYPE_DOUBLE) return std::nullopt;
  const double value = json_node_get_double(node);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> text_member(JsonObject *order, const char *name) {
  JsonNode *node = json_object_get_member(order, name);
  if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
    return std::nullopt;
  return std::string(json_node_get_string(node));
}

bool ends_with(std::string_view text, std::string_view end) {
  // The size is compared first, since the subtraction would wrap round for a text shorter than its
  // ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool is_plain_file_name(std::string_view name, audio_format format) {
  if (name.empty() || name.size() > longest_name_bytes) return false;
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  // Hidden names are the writer's own, for the file while it is not whole.
  if (name.front() == '.') return false;
  for (const char c : name) {
    // Without the cast, a platform with signed char would see the bytes of non-ASCII letters as
    // negative, below 0x20, and refuse such names.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  const std::string_view stem = format == audio_format::wav ? ".wav" : ".mp3";
  // The match is exact in case, so "Floor.WAV" is refused.
  return name.size() > stem.size() && ends_with(name, stem);
}

std::variant<export_order, order_refusal> read_export_order(JsonObject *order,
                                                            const std::filesystem::path &folder,
                                                            const std::filesystem::path &source) {
  const auto format_text = text_member(order, "format");
  if (!format_text || (*format_text != "wav" && *format_text != "mp3"))
    return order_refusal{"no format"};
  const audio_format format = *format_text == "wav" ? audio_format::wav : audio_format::mp3;
  const auto name = text_member(order, "fileName");
  if (!name || !is_plain_file_name(*name, format)) return order_refusal{"not a file name"};

  const auto start = number_member(order, "startSeconds");
  const auto rate = number_member(order, "rate");
  const auto gain = number_member(order, "gainDb");
  const auto fade = number_member(order, "fadeOutSeconds");
  const auto bytes = number_member(order, "audioBytes");
  if (!start || *start < 0) return order_refusal{"no start"};
  if (!rate || *rate < slowest_rate || *rate > fastest_rate) return order_refusal{"no rate"};
  if (!gain || std::abs(*gain) > most_gain_db) return order_refusal{"no gain"};
  if (!fade || *fade < 0 || *fade > longest_fade_seconds) return order_refusal{"no fade"};
  // The range and whole-number checks come before the cast to an integer below: 0.5 and 1.5 are
  // refused, and the upper limit of 2147483648 is itself allowed.
  if (!bytes || *bytes < 1 || *bytes > static_cast<double>(most_audio_bytes) ||
      std::floor(*bytes) != *bytes)
    return order_refusal{"no audio"};

  std::optional<double> end;
  // A missing or null end leaves the optional empty, which the renderer takes as the music's own
  // end. An end that is given must lie after the start: 10 to 10 is refused.
  if (JsonNode *node = json_object_get_member(order, "endSeconds");
      node && !JSON_NODE_HOLDS_NULL(node)) {
    end = number_member(order, "endSeconds");
    if (!end || *end <= *start) return order_refusal{"no end"};
  }
  bool beep = false;
  if (JsonNode *node = json_object_get_member(order, "startBeep"); node) {
    // Unlike the end, a null here is refused; only a missing member means no beep.
    if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_BOOLEAN)
      return order_refusal{"no beep"};
    beep = json_node_get_boolean(node);
  }

  export_order read;
  read.request.source = source;
  // Joining is confined to the folder because the name was checked to hold no separator; an
  // absolute path on the right would replace the folder.
  read.request.target = folder / *name;
  read.request.format = format;
  read.request.start_seconds = *start;
  read.request.end_seconds = end;
  read.request.rate = *rate;
  read.request.gain_db = *gain;
  read.request.fade_out_seconds = *fade;
  read.request.start_beep = beep;
  read.audio_bytes = static_cast<std::uint64_t>(*bytes);
  return read;
}

} // namespace rivo::exporting
