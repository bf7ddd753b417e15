#include "export/routine_render.hpp"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>

namespace rivo::exporting {
namespace {

// What meets' upload forms take; an MP3 needs one of its own rates anyway.
constexpr int output_rate = 44100;
constexpr int mp3_bitrate_kbps = 320;
// Frames of one MP3 block at any rate of MPEG-1 layer III.
constexpr std::uint64_t mp3_block = 1152;
// The tempo's stretcher holds back its last window at the end of the stream; music read past the
// routine's end fills it, and is cut off again, so the file runs exactly as long as the session.
constexpr double read_past_seconds = 0.25;
// What is still missing at the file's own end is made up with silence, the fade having ended.
constexpr double most_padding_seconds = 0.2;

struct object_unref {
  void operator()(gpointer object) const {
    if (object) gst_object_unref(object);
  }
};
using element_ptr = std::unique_ptr<GstElement, object_unref>;
using bus_ptr = std::unique_ptr<GstBus, object_unref>;

struct message_unref {
  void operator()(GstMessage *message) const {
    if (message) gst_message_unref(message);
  }
};
using message_ptr = std::unique_ptr<GstMessage, message_unref>;

/** A pipeline that is always brought down to NULL before it is let go. */
class pipeline {
public:
  pipeline() : m_pipeline(gst_pipeline_new(nullptr)) {}
  ~pipeline() {
    if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
  }
  pipeline(const pipeline &) = delete;
  pipeline &operator=(const pipeline &) = delete;

  GstElement *get() const { return m_pipeline.get(); }

  /** Adds a new element of `factory`; null when the factory is not installed. */
  GstElement *add(const char *factory) {
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (element) gst_bin_add(GST_BIN(m_pipeline.get()), element);
    return element;
  }

  /** The next message of `types`; blocks. */
  message_ptr wait(int types) const {
    bus_ptr bus{gst_element_get_bus(m_pipeline.get())};
    return message_ptr{gst_bus_timed_pop_filtered(bus.get(), GST_CLOCK_TIME_NONE,
                                                  static_cast<GstMessageType>(types))};
  }

  /** An error already posted, without waiting. */
  message_ptr pending_error() const {
    bus_ptr bus{gst_element_get_bus(m_pipeline.get())};
    return message_ptr{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)};
  }

private:
  element_ptr m_pipeline;
};

bool link_all(std::initializer_list<GstElement *> elements) {
  GstElement *previous = nullptr;
  for (GstElement *element : elements) {
    if (!element) return false;
    if (previous && !gst_element_link(previous, element)) return false;
    previous = element;
  }
  return true;
}

void link_decoded(GstElement *, GstPad *pad, gpointer data) {
  element_ptr convert{GST_ELEMENT(gst_object_ref(data))};
  GstPad *sink = gst_element_get_static_pad(convert.get(), "sink");
  GstCaps *caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const bool audio =
      caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
  // A file's first audio stream is the routine; cover art and the like stay unlinked.
  if (audio && !gst_pad_is_linked(sink)) gst_pad_link(pad, sink);
  if (caps) gst_caps_unref(caps);
  gst_object_unref(sink);
}

GstCaps *float_caps(int channels) {
  GstCaps *caps =
      gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout", G_TYPE_STRING,
                          "interleaved", "rate", G_TYPE_INT, output_rate, nullptr);
  if (channels > 0) gst_caps_set_simple(caps, "channels", G_TYPE_INT, channels, nullptr);
  return caps;
}

std::string error_text(GstMessage *message) {
  GError *error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

render_result failure(render_error error, std::string message) {
  return render_result{error, std::move(message), 0};
}

/** A write that failed, told apart: no room left, or anything else that stopped it. */
render_result write_failure(GstMessage *message) {
  GError *error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  const bool full = error && error->domain == GST_RESOURCE_ERROR &&
                    error->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT;
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  if (full) return failure(render_error::folder_full, "The folder is full: " + text);
  return failure(render_error::write_failed, "The file could not be written: " + text);
}

/** The decoded routine: trimmed by a seek, at its tempo through scaletempo, as floats. */
struct decoder {
  pipeline line;
  GstElement *sink = nullptr;
};

bool build_decoder(decoder &d, const std::filesystem::path &source) {
  GstElement *file = d.line.add("filesrc");
  GstElement *decode = d.line.add("decodebin");
  GstElement *convert = d.line.add("audioconvert");
  GstElement *resample = d.line.add("audioresample");
  GstElement *tempo = d.line.add("scaletempo");
  GstElement *convert_out = d.line.add("audioconvert");
  GstElement *resample_out = d.line.add("audioresample");
  GstElement *shape = d.line.add("capsfilter");
  d.sink = d.line.add("appsink");
  if (!file || !decode || !shape || !d.sink) return false;
  // A property, never a pipeline description: the path is taken as it is, whatever it holds.
  g_object_set(file, "location", source.c_str(), nullptr);
  GstCaps *caps = float_caps(0);
  g_object_set(shape, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(d.sink, "sync", FALSE, nullptr);
  g_signal_connect(decode, "pad-added", G_CALLBACK(link_decoded), convert);
  return gst_element_link(file, decode) &&
         link_all({convert, resample, tempo, convert_out, resample_out, shape, d.sink});
}

struct encoder {
  pipeline line;
  GstElement *source = nullptr;
};

bool build_encoder(encoder &e, audio_format format, int channels,
                   const std::filesystem::path &part) {
  e.source = e.line.add("appsrc");
  GstElement *convert = e.line.add("audioconvert");
  GstElement *encode = e.line.add(format == audio_format::wav ? "wavenc" : "lamemp3enc");
  GstElement *file = e.line.add("filesink");
  if (!e.source || !encode || !file) return false;
  GstCaps *caps = float_caps(channels);
  g_object_set(e.source, "caps", caps, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes",
               guint64{4} << 20, nullptr);
  gst_caps_unref(caps);
  if (format == audio_format::wav) {
    // 16-bit PCM: what every upload form and player takes.
    GstElement *shape = e.line.add("capsfilter");
    GstCaps *pcm = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", nullptr);
    g_object_set(shape, "caps", pcm, nullptr);
    gst_caps_unref(pcm);
    g_object_set(file, "location", part.c_str(), nullptr);
    return link_all({e.source, convert, shape, encode, file});
  }
  g_object_set(encode, "target", 1, "bitrate", mp3_bitrate_kbps, "cbr", TRUE, nullptr);
  g_object_set(file, "location", part.c_str(), nullptr);
  return link_all({e.source, convert, encode, file});
}

/** Keeps the written bytes on the stick before the name says the file is whole. */
bool flush_to_disk(const std::filesystem::path &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool kept = ::fsync(fd) == 0;
  return ::close(fd) == 0 && kept;
}

/** The fade's level with `remaining` seconds of the routine left, as the session fades. */
double fade_level(double remaining, double length) {
  if (!(length > 0)) return 1;
  if (!(remaining > 0)) return 0;
  const double share = std::min(1.0, remaining / length);
  return share * share;
}

std::uint64_t lead_frames() {
  return static_cast<std::uint64_t>(std::llround(start_beep_lead_seconds * output_rate));
}

/**
 * The music's frames in an MP3: an MP3 holds whole blocks, so a file decodes to a whole number of
 * them and a routine that ends inside one would run up to a block (26 ms) long. It ends at the
 * nearest block instead: at most half a block (13 ms) of its last sound is given up, where a
 * faded routine is silent already.
 */
std::uint64_t mp3_music_frames(std::uint64_t music, std::uint64_t lead) {
  const std::uint64_t total = lead + music;
  const std::uint64_t nearest = (total + mp3_block / 2) / mp3_block * mp3_block;
  if (nearest >= total || nearest <= lead) return music;
  return nearest - lead;
}

/** The beep and the silence after it, up to where the music comes in, as floats. */
GstBuffer *start_beep_buffer(int channels, std::uint64_t &frames_written) {
  const auto frames = static_cast<std::size_t>(lead_frames());
  const auto tone = static_cast<std::size_t>(std::llround(start_beep_seconds * output_rate));
  const std::size_t bytes = frames * static_cast<std::size_t>(channels) * sizeof(float);
  GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_WRITE);
  auto *to = reinterpret_cast<float *>(map.data);
  std::memset(to, 0, bytes);
  for (std::size_t n = 0; n < tone; ++n) {
    const double t = static_cast<double>(n) / output_rate;
    // As the session's beep: a sine at 0.3 falling exponentially to 0.01 over its length.
    const double level = 0.3 * std::pow(0.01 / 0.3, t / start_beep_seconds);
    const auto value =
        static_cast<float>(level * std::sin(2 * std::numbers::pi * start_beep_hz * t));
    for (int c = 0; c < channels; ++c) to[n * static_cast<std::size_t>(channels) + c] = value;
  }
  gst_buffer_unmap(buffer, &map);
  GST_BUFFER_PTS(buffer) = 0;
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, output_rate);
  frames_written = frames;
  return buffer;
}

render_result render(const render_request &request, const std::filesystem::path &part,
                     const render_progress &progress) {
  if (!(request.rate > 0) || request.start_seconds < 0 ||
      (request.end_seconds && *request.end_seconds <= request.start_seconds)) {
    return failure(render_error::bad_request, "The routine's settings cannot be played");
  }
  decoder d;
  if (!build_decoder(d, request.source))
    return failure(render_error::unreadable_source, "GStreamer lacks an element to decode with");
  gst_element_set_state(d.line.get(), GST_STATE_PAUSED);
  auto ready = d.line.wait(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
  if (!ready || GST_MESSAGE_TYPE(ready.get()) == GST_MESSAGE_ERROR)
    return failure(render_error::unreadable_source,
                   "The music could not be read: " + (ready ? error_text(ready.get()) : ""));

  gint64 length_ns = -1;
  gst_element_query_duration(d.line.get(), GST_FORMAT_TIME, &length_ns);
  const double length = length_ns > 0 ? static_cast<double>(length_ns) / GST_SECOND : 0;
  // A file that does not say how long it is (an MP3 without a header) plays to its own end.
  const bool open_ended = !request.end_seconds && !(length > 0);
  double end = request.end_seconds.value_or(length);
  if (length > 0) end = std::min(end, length);
  if (!open_ended && !(end > request.start_seconds))
    return failure(render_error::bad_request, "The routine ends before it starts");
  const double read_until =
      length > 0 ? std::min(length, end + read_past_seconds) : end + read_past_seconds;
  const auto ns = [](double seconds) { return static_cast<gint64>(std::llround(seconds * 1e9)); };
  if (!gst_element_seek(d.line.get(), request.rate, GST_FORMAT_TIME,
                        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                        GST_SEEK_TYPE_SET, ns(request.start_seconds),
                        open_ended ? GST_SEEK_TYPE_NONE : GST_SEEK_TYPE_SET,
                        open_ended ? GST_CLOCK_TIME_NONE : ns(read_until)))
    return failure(render_error::unreadable_source, "The music could not be trimmed");
  ready = d.line.wait(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
  if (!ready || GST_MESSAGE_TYPE(ready.get()) == GST_MESSAGE_ERROR)
    return failure(render_error::unreadable_source, "The music could not be trimmed");
  gst_element_set_state(d.line.get(), GST_STATE_PLAYING);

  const double plays = open_ended ? HUGE_VAL : (end - request.start_seconds) / request.rate;
  std::uint64_t wanted = open_ended ? std::numeric_limits<std::uint64_t>::max()
                                    : static_cast<std::uint64_t>(std::llround(plays * output_rate));
  if (!open_ended && request.format == audio_format::mp3) {
    wanted = mp3_music_frames(wanted, request.start_beep ? lead_frames() : 0);
  }
  const double gain = std::pow(10.0, request.gain_db / 20.0);
  encoder e;
  std::uint64_t frames = 0;
  // Frames of the start beep ahead of the music; the fade counts the music alone.
  std::uint64_t lead = 0;
  int channels = 0;
  const auto cancelled = [&] {
    return request.cancel && request.cancel->load(std::memory_order_relaxed);
  };
  for (;;) {
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(d.sink));
    if (!sample) break;
    if (channels == 0) {
      GstStructure *shape = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
      gst_structure_get_int(shape, "channels", &channels);
      if (channels <= 0 || !build_encoder(e, request.format, channels, part)) {
        gst_sample_unref(sample);
        return failure(render_error::write_failed, "GStreamer lacks an element to encode with");
      }
      gst_element_set_state(e.line.get(), GST_STATE_PLAYING);
      if (request.start_beep &&
          gst_app_src_push_buffer(GST_APP_SRC(e.source), start_beep_buffer(channels, lead)) !=
              GST_FLOW_OK) {
        gst_sample_unref(sample);
        if (auto error = e.line.pending_error()) return write_failure(error.get());
        return failure(render_error::write_failed, "The file could not be written");
      }
    }
    if (cancelled()) {
      gst_sample_unref(sample);
      return failure(render_error::cancelled, "The export was stopped");
    }
    GstBuffer *in = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!gst_buffer_map(in, &map, GST_MAP_READ)) {
      gst_sample_unref(sample);
      continue;
    }
    const std::size_t whole = map.size / sizeof(float) / static_cast<std::size_t>(channels);
    const std::size_t block =
        static_cast<std::size_t>(std::min<std::uint64_t>(whole, wanted - std::min(wanted, frames)));
    const std::size_t count = block * static_cast<std::size_t>(channels);
    if (block == 0) {
      gst_buffer_unmap(in, &map);
      gst_sample_unref(sample);
      continue;
    }
    GstBuffer *out = gst_buffer_new_allocate(nullptr, count * sizeof(float), nullptr);
    GstMapInfo written;
    gst_buffer_map(out, &written, GST_MAP_WRITE);
    const auto *from = reinterpret_cast<const float *>(map.data);
    auto *to = reinterpret_cast<float *>(written.data);
    for (std::size_t n = 0; n < block; ++n) {
      const double at = static_cast<double>(frames + n) / output_rate;
      const auto level =
          static_cast<float>(gain * fade_level(plays - at, request.fade_out_seconds));
      for (int c = 0; c < channels; ++c) {
        const std::size_t i = n * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
        to[i] = from[i] * level;
      }
    }
    gst_buffer_unmap(out, &written);
    gst_buffer_unmap(in, &map);
    gst_sample_unref(sample);
    GST_BUFFER_PTS(out) = gst_util_uint64_scale(lead + frames, GST_SECOND, output_rate);
    GST_BUFFER_DURATION(out) = gst_util_uint64_scale(block, GST_SECOND, output_rate);
    frames += block;
    if (gst_app_src_push_buffer(GST_APP_SRC(e.source), out) != GST_FLOW_OK) break;
    if (auto error = e.line.pending_error()) return write_failure(error.get());
    if (progress) progress(std::min(1.0, static_cast<double>(frames) / output_rate / plays));
  }
  if (auto error = d.line.pending_error())
    return failure(render_error::unreadable_source,
                   "The music could not be read: " + error_text(error.get()));
  if (channels == 0) return failure(render_error::unreadable_source, "The music holds no sound");
  const auto padding = static_cast<std::uint64_t>(most_padding_seconds * output_rate);
  if (!open_ended && frames < wanted && wanted - frames <= padding) {
    const auto missing = static_cast<std::size_t>(wanted - frames);
    const std::size_t bytes = missing * static_cast<std::size_t>(channels) * sizeof(float);
    GstBuffer *quiet = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_memset(quiet, 0, 0, bytes);
    GST_BUFFER_PTS(quiet) = gst_util_uint64_scale(lead + frames, GST_SECOND, output_rate);
    frames = wanted;
    if (gst_app_src_push_buffer(GST_APP_SRC(e.source), quiet) != GST_FLOW_OK) {
      if (auto error = e.line.pending_error()) return write_failure(error.get());
    }
  }
  gst_app_src_end_of_stream(GST_APP_SRC(e.source));
  auto done = e.line.wait(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  if (!done) return failure(render_error::write_failed, "The file could not be finished");
  if (GST_MESSAGE_TYPE(done.get()) == GST_MESSAGE_ERROR) return write_failure(done.get());
  return render_result{render_error::none, {}, static_cast<double>(lead + frames) / output_rate};
}

} // namespace

std::filesystem::path partial_path(const std::filesystem::path &target) {
  return target.parent_path() / ("." + target.filename().string() + ".part");
}

render_result render_routine(const render_request &request, const render_progress &progress) {
  static std::once_flag started;
  std::call_once(started, [] { gst_init(nullptr, nullptr); });
  const auto part = partial_path(request.target);
  render_result result = render(request, part, progress);
  std::error_code ignored;
  if (result.error == render_error::none) {
    if (!flush_to_disk(part)) {
      result = failure(render_error::write_failed, "The file could not be kept on the disk");
    } else {
      std::error_code moved;
      std::filesystem::rename(part, request.target, moved);
      if (moved) result = failure(render_error::write_failed, "The file could not be named");
    }
  }
  // Nothing half-written stays: a full stick or one pulled out keeps no broken routine.
  if (result.error != render_error::none) std::filesystem::remove(part, ignored);
  return result;
}

} // namespace rivo::exporting
