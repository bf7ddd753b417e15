/*
 * Turns the page's unchecked report into a bounded MediaState and works out from it what the bus
 * is told. Data enters through media_state_from, which puts each text, time and volume through its
 * own limiter; position_after and changed_player_properties then work on states taken as already
 * limited. Nothing is stored between calls, so the caller keeps the previous state and measures
 * the elapsed time. One table serves both command lookups, from bus method to command and from
 * command to page name.
 */
#include "platform/media_state.hpp"

#include <algorithm>
#include <cmath>

namespace rivo::shell {

std::string_view status_text(PlaybackStatus status) {
  switch (status) {
  case PlaybackStatus::playing:
    return "Playing";
  case PlaybackStatus::paused:
    return "Paused";
  case PlaybackStatus::stopped:
    break;
  }
  // Outside the switch, so a value that matches no case also reads as stopped.
  return "Stopped";
}

std::optional<PlaybackStatus> parse_status(std::string_view text) {
  // Matching against status_text keeps one spelling for both directions; case counts, so "playing"
  // gives nothing.
  for (const auto status :
       {PlaybackStatus::playing, PlaybackStatus::paused, PlaybackStatus::stopped}) {
    if (text == status_text(status)) return status;
  }
  return std::nullopt;
}

std::int64_t microseconds_from_ms(double ms) {
  if (!std::isfinite(ms) || ms <= 0) return 0;
  // Far beyond any track, and still inside the integer.
  constexpr double k_limit_ms = 1e12;
  // The cap comes before the multiplication: 1e12 ms gives 1e15 us, which fits 64 bits, while
  // rounding an oversized double would have no defined result. 1.5 ms gives 1500.
  return static_cast<std::int64_t>(std::llround(std::min(ms, k_limit_ms) * 1000.0));
}

namespace {

// The length of the valid UTF-8 character at the start of `text`, or 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t utf8_character_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Needs a non-empty `text`; the loop in clamp_text checks that before each call.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a cut-off character is never read past its end.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

} // namespace

std::string clamp_text(std::string_view text, std::size_t characters) {
  std::string clamped;
  for (std::size_t count = 0; count < characters && !text.empty(); ++count) {
    const std::size_t length = utf8_character_length(text);
    if (length == 0) {
      // Only one byte is dropped, so decoding resumes at the next: a cut-off E2 82 becomes two
      // replacements, and each counts towards the limit.
      clamped += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      clamped += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return clamped;
}

MediaState media_state_from(const MediaReport &report) {
  MediaState state;
  state.status = parse_status(report.status).value_or(PlaybackStatus::stopped);
  state.title = clamp_text(report.title, k_longest_title);
  state.track_id = clamp_text(report.track_id, k_longest_track_id);
  state.length_us = microseconds_from_ms(report.length_ms);
  state.position_us = microseconds_from_ms(report.position_ms);
  // A length of 0 means unknown and must not pull the position to 0.
  if (state.length_us > 0) state.position_us = std::min(state.position_us, state.length_us);
  // NaN would pass through the clamp and, being unequal to itself, make the volume look changed in
  // every comparison.
  state.volume = std::isfinite(report.volume) ? std::clamp(report.volume, 0.0, 1.0) : 0.0;
  state.can_play = report.can_play;
  state.can_pause = report.can_pause;
  state.can_go_next = report.can_go_next;
  state.can_go_previous = report.can_go_previous;
  return state;
}

std::string track_object_path(std::string_view track_id) {
  if (track_id.empty()) return "/org/mpris/MediaPlayer2/TrackList/NoTrack";
  static constexpr char k_hex[] = "0123456789ABCDEF";
  std::string path = "/ruv/ovorodaviz/azediru/track/";
  for (const char c : track_id) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      path += c;
    } else {
      // The underscore is escaped too, which keeps paths distinct: "a_b" ends as "a_5Fb".
      path += '_';
      path += k_hex[byte >> 4];
      path += k_hex[byte & 0xF];
    }
  }
  return path;
}

std::vector<std::string_view> changed_player_properties(const MediaState &before,
                                                        const MediaState &after) {
  std::vector<std::string_view> changed;
  if (before.status != after.status) changed.push_back("PlaybackStatus");
  // Title, track id and length travel together in one property, so a change in any of them
  // announces it once.
  if (before.title != after.title || before.track_id != after.track_id ||
      before.length_us != after.length_us) {
    changed.push_back("Metadata");
  }
  if (before.volume != after.volume) changed.push_back("Volume");
  if (before.can_play != after.can_play) changed.push_back("CanPlay");
  if (before.can_pause != after.can_pause) changed.push_back("CanPause");
  if (before.can_go_next != after.can_go_next) changed.push_back("CanGoNext");
  if (before.can_go_previous != after.can_go_previous) changed.push_back("CanGoPrevious");
  return changed;
}

std::int64_t position_after(const MediaState &state, std::int64_t elapsed_us) {
  std::int64_t position = state.position_us;
  // At 5 s of a 6 s track, 3 s of play gives 8 s, cut to 6 s below; negative elapsed time is
  // ignored.
  if (state.status == PlaybackStatus::playing && elapsed_us > 0) position += elapsed_us;
  if (state.length_us > 0) position = std::min(position, state.length_us);
  return position;
}

namespace {

struct MethodCommand {
  std::string_view method;
  MediaCommand command;
  std::string_view name;
};

// Each command needs a row here, or command_name returns empty text for it.
constexpr MethodCommand k_commands[] = {
    {"PlayPause", MediaCommand::play_pause, "playpause"},
    {"Play", MediaCommand::play, "play"},
    {"Pause", MediaCommand::pause, "pause"},
    {"Stop", MediaCommand::stop, "stop"},
    {"Next", MediaCommand::next, "next"},
    {"Previous", MediaCommand::previous, "previous"},
};

} // namespace

std::optional<MediaCommand> command_for_method(std::string_view method) {
  for (const auto &entry : k_commands) {
    if (entry.method == method) return entry.command;
  }
  return std::nullopt;
}

std::string_view command_name(MediaCommand command) {
  for (const auto &entry : k_commands) {
    if (entry.command == command) return entry.name;
  }
  return "";
}

} // namespace rivo::shell
