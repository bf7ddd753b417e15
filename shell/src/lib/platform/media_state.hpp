#pragma once
// What the desktop's media controls show and send, as plain data: the player's state as the page
// reports it, and the commands the desktop may give. No toolkit here; gtk.media_controls.cpp
// turns it into bus messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::shell {

enum class PlaybackStatus { playing, paused, stopped };

/// The bus spelling: "Playing", "Paused", "Stopped".
std::string_view status_text(PlaybackStatus status);
/// Nothing for any other text, so a malformed report cannot claim a state.
std::optional<PlaybackStatus> parse_status(std::string_view text);

struct MediaState {
  PlaybackStatus status = PlaybackStatus::stopped;
  std::string title;
  std::string track_id; // empty: no track
  std::int64_t length_us = 0;
  std::int64_t position_us = 0;
  double volume = 1.0;
  bool can_play = false;
  bool can_pause = false;
  bool can_go_next = false;
  bool can_go_previous = false;

  bool operator==(const MediaState &) const = default;
};

/// The page's report, field by field, before it is checked.
struct MediaReport {
  std::string status;
  std::string title;
  std::string track_id;
  double length_ms = 0;
  double position_ms = 0;
  double volume = 1;
  bool can_play = false, can_pause = false, can_go_next = false, can_go_previous = false;
};

/// The longest title and track id the desktop is shown, in characters. A page that reports more
/// (a runaway title of megabytes) would make every bus read of the metadata carry all of it.
inline constexpr std::size_t k_longest_title = 300;
inline constexpr std::size_t k_longest_track_id = 200;

/// At most `characters` characters of `text`, cut between characters; each byte that starts no
/// valid UTF-8 character reads as U+FFFD, so the bus always gets valid UTF-8.
std::string clamp_text(std::string_view text, std::size_t characters);

/// A report made safe for the bus: an unknown status reads as stopped, lengths and positions
/// that are not finite or negative read as 0, the volume stays within 0..1, the title and the
/// track id are clamped.
MediaState media_state_from(const MediaReport &report);

/// A bus object path naming the track: every byte outside [A-Za-z0-9] is written as "_XX", so
/// two different ids never share a path. No track: the protocol's "no track" path.
std::string track_object_path(std::string_view track_id);

/// Microseconds from milliseconds; 0 for anything not finite or below zero.
std::int64_t microseconds_from_ms(double ms);

/// The Player properties whose values differ between `before` and `after`, in the bus's names.
/// The position is never among them: listeners ask for it.
std::vector<std::string_view> changed_player_properties(const MediaState &before,
                                                        const MediaState &after);

/// Where the track stands `elapsed_us` after the report: it moves on only while playing, and
/// never past a known length.
std::int64_t position_after(const MediaState &state, std::int64_t elapsed_us);

/// What the desktop asks of the player.
enum class MediaCommand { play_pause, play, pause, stop, next, previous };

/// The command of a Player method; nothing for the methods that do nothing here (Seek,
/// SetPosition, OpenUri) and for unknown ones.
std::optional<MediaCommand> command_for_method(std::string_view method);

/// The page's own name of the command, as its dispatcher expects it.
std::string_view command_name(MediaCommand command);

} // namespace rivo::shell
