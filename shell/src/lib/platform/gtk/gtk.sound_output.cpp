// The coach's speaker. The shell keeps a connection to the sound server (PulseAudio, or
// PipeWire's PulseAudio service) and tells the page which outputs there are, through the
// bridge's "soundOutput" method (the page calls it with the output it wants, by name; an empty
// name leaves the choice to the system). WebKit plays the music and the beeps through GStreamer's
// pulsesink from its helper processes, each stream on the system's default output: the shell
// moves every stream of the player's own processes to the chosen output, now and whenever one
// appears. When that output goes, the server moves the streams where it falls back; when it
// comes back, the streams go back to it. Each change is announced to the page, which asks again.

#include "app/process_tree.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::shell::gtk {
namespace {

// Sink names are short; anything longer is no output's name.
constexpr std::size_t k_longest_name = 512;
// A server that went away (restarted, or not up yet) is tried again this often.
constexpr guint k_reconnect_ms = 2000;

struct Output {
  uint32_t index;
  std::string name;
  std::string description;
};

std::string valid_text(const char *text) {
  if (!text) return {};
  gchar_ptr valid{g_utf8_make_valid(text, -1)};
  return valid.get();
}

// An operation the server cannot start (the connection just failed) comes back empty.
void let_go(pa_operation *operation) {
  if (operation) pa_operation_unref(operation);
}

// The property every stream of the player's processes carries: its value is this process's id.
constexpr const char *k_player_property = "rivo.player.pid";

std::optional<pid_t> pid_property(const pa_proplist *properties, const char *key) {
  const char *text = pa_proplist_gets(properties, key);
  if (!text) return std::nullopt;
  const std::string_view digits = text;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return pid;
}

// WebKit's sandbox gives its helpers process ids of their own namespace, so the stream's process
// id alone cannot tell; the property the helpers inherit can.
bool is_players_stream(const pa_sink_input_info &input) {
  if (pid_property(input.proplist, k_player_property) == getpid()) return true;
  const auto pid = pid_property(input.proplist, PA_PROP_APPLICATION_PROCESS_ID);
  return pid && app::descends_from(*pid, getpid());
}

/// One per window; lives as long as its web view.
class SoundOutputs {
public:
  SoundOutputs(Bridge &bridge, const std::string &identifier)
      : m_bridge(bridge), m_identifier(identifier) {
    // The bridge goes with the view, as this object does, so its method never outlives it.
    m_bridge.add_method("soundOutput", [this](JsonNode *name, const BridgeReply &reply) {
      answer(json_node_get_string(name), reply);
    });
    m_loop = pa_glib_mainloop_new(nullptr);
    connect();
  }

  SoundOutputs(const SoundOutputs &) = delete;
  SoundOutputs &operator=(const SoundOutputs &) = delete;

  ~SoundOutputs() {
    // No server answer or timer may reach an object that is gone.
    if (m_reconnect_timer != 0) g_source_remove(m_reconnect_timer);
    if (m_refresh_idle != 0) g_source_remove(m_refresh_idle);
    if (m_lost_idle != 0) g_source_remove(m_lost_idle);
    drop_context();
    pa_glib_mainloop_free(m_loop);
  }

private:
  void connect() {
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "RIVO Player");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, m_identifier.c_str());
    m_context =
        pa_context_new_with_proplist(pa_glib_mainloop_get_api(m_loop), "RIVO Player", properties);
    pa_proplist_free(properties);
    if (!m_context) return;
    pa_context_set_state_callback(m_context, on_state, this);
    pa_context_set_subscribe_callback(m_context, on_server_event, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
      try_again_later();
    }
  }

  void drop_context() {
    if (!m_context) return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_ready = false;
    m_refreshing = false;
  }

  void try_again_later() {
    drop_context();
    m_outputs.clear();
    m_fallback.clear();
    announce();
    if (m_reconnect_timer == 0) m_reconnect_timer = g_timeout_add(k_reconnect_ms, on_retry, this);
  }

  static gboolean on_retry(gpointer self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    outputs->m_reconnect_timer = 0;
    outputs->connect();
    return G_SOURCE_REMOVE;
  }

  static void on_state(pa_context *context, void *self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      outputs->m_ready = true;
      let_go(pa_context_subscribe(context,
                                  static_cast<pa_subscription_mask_t>(
                                      PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                      PA_SUBSCRIPTION_MASK_SERVER),
                                  nullptr, nullptr));
      outputs->refresh_soon();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      // Not from inside the context's own callback.
      if (outputs->m_lost_idle == 0) outputs->m_lost_idle = g_idle_add(on_lost, self);
      break;
    default:
      break;
    }
  }

  static gboolean on_lost(gpointer self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    outputs->m_lost_idle = 0;
    outputs->try_again_later();
    return G_SOURCE_REMOVE;
  }

  static void on_server_event(pa_context *, pa_subscription_event_type_t, uint32_t, void *self) {
    static_cast<SoundOutputs *>(self)->refresh_soon();
  }

  // A burst of server events (a device added with its ports, a stream and its volume) is one look.
  void refresh_soon() {
    if (m_refresh_idle == 0) m_refresh_idle = g_idle_add(on_refresh, this);
  }

  static gboolean on_refresh(gpointer self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    outputs->m_refresh_idle = 0;
    outputs->refresh();
    return G_SOURCE_REMOVE;
  }

  void refresh() {
    if (!m_ready) return;
    if (m_refreshing) {
      m_refresh_again = true;
      return;
    }
    m_refreshing = true;
    m_refresh_again = false;
    m_reading.clear();
    let_go(pa_context_get_server_info(m_context, on_server_info, this));
  }

  static void on_server_info(pa_context *context, const pa_server_info *info, void *self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    outputs->m_fallback = info ? valid_text(info->default_sink_name) : std::string();
    let_go(pa_context_get_sink_info_list(context, on_sink, self));
  }

  static void on_sink(pa_context *context, const pa_sink_info *sink, int end, void *self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    if (end == 0 && sink) {
      // A sink's monitor is a source, never listed here; every sink is an output.
      outputs->m_reading.push_back(
          {sink->index, valid_text(sink->name), valid_text(sink->description)});
      return;
    }
    outputs->m_outputs = std::move(outputs->m_reading);
    outputs->m_reading.clear();
    let_go(pa_context_get_sink_input_info_list(context, on_stream, self));
  }

  static void on_stream(pa_context *context, const pa_sink_input_info *input, int end, void *self) {
    auto *outputs = static_cast<SoundOutputs *>(self);
    if (end == 0 && input) {
      const auto target = outputs->target_index();
      if (target && input->sink != *target && is_players_stream(*input)) {
        let_go(
            pa_context_move_sink_input_by_index(context, input->index, *target, nullptr, nullptr));
      }
      return;
    }
    outputs->m_refreshing = false;
    outputs->announce();
    if (outputs->m_refresh_again) outputs->refresh_soon();
  }

  /// Where the player's streams belong: the chosen output while it is there, else the system's.
  std::optional<uint32_t> target_index() const {
    const Output *fallback = nullptr;
    for (const auto &output : m_outputs) {
      if (!m_chosen.empty() && output.name == m_chosen) return output.index;
      if (output.name == m_fallback) fallback = &output;
    }
    if (fallback) return fallback->index;
    return std::nullopt;
  }

  // The page asks again on each change.
  void announce() {
    // Not before the page has asked: a script run before the first page would start one early.
    if (!m_page_asked) return;
    m_bridge.emit("soundOutputsChanged", nullptr);
  }

  void answer(std::string_view name, const BridgeReply &reply) {
    if (name.size() > k_longest_name) {
      reply(BridgeAnswer::error("not an output's name"));
      return;
    }
    m_page_asked = true;
    if (name != m_chosen) {
      m_chosen = name;
      refresh_soon();
    }
    reply(BridgeAnswer::value(state()));
  }

  JsonNode *state() const {
    g_autoptr(JsonBuilder) builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "outputs");
    json_builder_begin_array(builder);
    for (const auto &output : m_outputs) {
      json_builder_begin_object(builder);
      json_builder_set_member_name(builder, "name");
      json_builder_add_string_value(builder, output.name.c_str());
      json_builder_set_member_name(builder, "description");
      json_builder_add_string_value(builder, output.description.c_str());
      json_builder_end_object(builder);
    }
    json_builder_end_array(builder);
    json_builder_set_member_name(builder, "fallback");
    json_builder_add_string_value(builder, m_fallback.c_str());
    json_builder_set_member_name(builder, "connected");
    json_builder_add_boolean_value(builder, m_ready);
    json_builder_end_object(builder);
    return json_builder_get_root(builder);
  }

  Bridge &m_bridge;
  std::string m_identifier;
  pa_glib_mainloop *m_loop = nullptr;
  pa_context *m_context = nullptr;
  bool m_ready = false;
  bool m_refreshing = false;
  bool m_refresh_again = false;
  bool m_page_asked = false;
  guint m_refresh_idle = 0;
  guint m_reconnect_timer = 0;
  guint m_lost_idle = 0;
  std::string m_chosen;
  std::string m_fallback;
  std::vector<Output> m_outputs;
  std::vector<Output> m_reading;
};

} // namespace

void mark_sound_streams() {
  // libpulse adds what PULSE_PROP names to every stream of a process that inherits it; a value
  // the user set is kept beside ours.
  const std::string mark = std::string(k_player_property) + "=" + std::to_string(getpid());
  const char *theirs = g_getenv("PULSE_PROP");
  const std::string value = theirs && *theirs ? std::string(theirs) + " " + mark : mark;
  g_setenv("PULSE_PROP", value.c_str(), TRUE);
}

void offer_sound_outputs(WebKitWebView *view, const std::string &identifier) {
  auto *outputs = new SoundOutputs(bridge_of(view), identifier);
  g_object_set_data_full(G_OBJECT(view), "rivo-sound-outputs", outputs,
                         [](gpointer data) { delete static_cast<SoundOutputs *>(data); });
}

} // namespace rivo::shell::gtk
