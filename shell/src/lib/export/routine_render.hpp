// A routine written out as the session plays it, for a meet that asks for the music as a file:
// trimmed, at its tempo with the pitch kept, at its gain with the levelling, and faded at its end.
// Written beside the target under a temporary name and renamed only once whole, so a full stick
// or one pulled out leaves no half-written routine behind.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rivo::exporting {

enum class audio_format { wav, mp3 };

struct render_request {
  std::filesystem::path source;
  /** The finished file's path; nothing is there until the routine is whole. */
  std::filesystem::path target;
  audio_format format = audio_format::wav;
  double start_seconds = 0;
  /** Seconds into the source where the routine ends; none plays to the end. */
  std::optional<double> end_seconds;
  /** The playback rate: 1.1 plays at 110 %, the pitch kept. */
  double rate = 1.0;
  /** The levelling and the routine's own gain together, dB. */
  double gain_db = 0;
  double fade_out_seconds = 0;
  /** A short beep before the music, as the session beeps, for a meet's sound table. */
  bool start_beep = false;
  /** Set from elsewhere to stop the writing; the file is then not kept. */
  const std::atomic<bool> *cancel = nullptr;
};

/** The beep's tone and length, and how long the file runs before the music comes in. */
inline constexpr double start_beep_hz = 1100;
inline constexpr double start_beep_seconds = 0.15;
inline constexpr double start_beep_lead_seconds = 1.0;

enum class render_error {
  none,
  /** The source could not be read or decoded. */
  unreadable_source,
  /** The target's folder has no room left. */
  folder_full,
  /** The target could not be written (gone, read-only, a stick pulled out). */
  write_failed,
  /** A request outside what a routine can be (a rate of 0, an end before the start). */
  bad_request,
  /** Stopped before it was whole (the window closed). */
  cancelled,
};

struct render_result {
  render_error error = render_error::none;
  /** For the coach: what went wrong, in a line. Empty on success. */
  std::string message;
  /** Seconds of audio in the finished file. */
  double seconds = 0;
};

/** The part of the routine written so far, 0 to 1. */
using render_progress = std::function<void(double)>;

/** Blocks until the file is whole or has failed; call it away from the window's thread. */
render_result render_routine(const render_request &request, const render_progress &progress = {});

/** The temporary name a routine is written under before it is whole. */
std::filesystem::path partial_path(const std::filesystem::path &target);

} // namespace rivo::exporting
