#pragma once
// What the page asks the shell to write when a coach exports a routine: the file's name in the
// folder the coach chose, the settings the session plays it with, and how many bytes of audio
// the page hands over. Read from the bridge's JSON and checked whole before anything is written:
// the page names a file, never a path, so nothing it sends can write outside that folder.

#include "export/routine_render.hpp"

#include <json-glib/json-glib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace rivo::exporting {

/** Most bytes of audio one routine may hand over: far more than any routine's music. */
inline constexpr std::uint64_t most_audio_bytes = std::uint64_t{2} << 30;

struct export_order {
  render_request request;
  /** Bytes of the routine's audio the page will hand over. */
  std::uint64_t audio_bytes = 0;
};

/** Why an order was refused, in a line for the log. */
struct order_refusal {
  std::string reason;
};

/** A single file name of the format's extension that no file system reads as anything else. */
bool is_plain_file_name(std::string_view name, audio_format format);

/** The order for `folder`, with `source` where the handed-over audio will be; or why not. */
std::variant<export_order, order_refusal> read_export_order(JsonObject *order,
                                                            const std::filesystem::path &folder,
                                                            const std::filesystem::path &source);

} // namespace rivo::exporting
