// The desktop's media controls and media keys: the player as an MPRIS player on the session bus.
// The page reports its state through the bridge's "mediaControls" method; the desktop's commands
// go back to the page as the bridge's "mediaCommand" asks, answered by the same guarded controls
// as the screen's.

#include "platform/gtk/gtk.shell.hpp"
#include "platform/media_state.hpp"

#include <string>

namespace rivo::shell::gtk {
namespace {

// Puts the player on the session bus as one object with two interfaces and carries data both ways.
// A report from the page becomes a MediaState, is compared with the one before, and the difference
// goes out as a PropertiesChanged signal; a method call from the bus becomes a command word asked
// of the page. A command changes no state here: the status moves on when the page next reports.
// Signals and property reads take their values from the same function, so they agree. Reports that
// come before the bus connection are kept and serve later reads.
constexpr const char *k_object_path = "/org/mpris/MediaPlayer2";
constexpr const char *k_root_interface = "org.mpris.MediaPlayer2";
constexpr const char *k_player_interface = "org.mpris.MediaPlayer2.Player";

// Volume and Rate are read-only here: the bus refuses to set them.
constexpr const char *k_introspection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" type="x" name="Offset"/></method>
    <method name="SetPosition">
      <arg direction="in" type="o" name="TrackId"/>
      <arg direction="in" type="x" name="Position"/>
    </method>
    <method name="OpenUri"><arg direction="in" type="s" name="Uri"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
  </interface>
</node>)";

// Lets unique_ptr give back GLib's reference; unique_ptr does not call it for a null pointer.
struct node_info_unref {
  void operator()(GDBusNodeInfo *info) const { g_dbus_node_info_unref(info); }
};

/// One per window; lives as long as its web view.
class MediaControls {
public:
  MediaControls(GtkApplication *application, GtkWindow *window, WebKitWebView *view,
                const app::ApplicationContext &context)
      : m_application(application), m_window(window), m_bridge(bridge_of(view)),
        m_identity(context.package.product_name), m_desktop_entry(context.config.identifier) {
    // XML that does not parse leaves this null, and register_objects then registers nothing.
    m_node.reset(g_dbus_node_info_new_for_xml(k_introspection, nullptr));
    // A Position read before the first report counts from here; left at 0, the time passed would
    // be the whole value of the monotonic clock.
    m_reported_at = g_get_monotonic_time();
    // The bridge goes with the view, as this object does, so its method never outlives it. A
    // report is a few hundred characters; the bridge leaves a runaway one unread, as turning
    // megabytes into bus values would keep the player from answering the desktop.
    m_bridge.add_method("mediaControls", [this](JsonNode *report, const BridgeReply &reply) {
      receive(json_node_get_object(report));
      reply(BridgeAnswer::null());
    });
    // Another player of ours may hold the name already (the test build runs several on one
    // bus): then this one simply stays off the bus.
    const std::string name = std::string("org.mpris.MediaPlayer2.") + context.config.identifier;
    // Returns at once: the connection arrives later through the main loop, so m_connection is null
    // until then. GLib calls on_bus_acquired before it asks for the name, so the objects are in
    // place when a client sees the name appear.
    m_owner_id = g_bus_own_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                on_bus_acquired, nullptr, nullptr, this, nullptr);
  }

  // The bridge method and the bus callbacks hold this object's address, which a copy would not
  // share.
  MediaControls(const MediaControls &) = delete;
  MediaControls &operator=(const MediaControls &) = delete;

  ~MediaControls() {
    // No bus call may reach a player that is gone.
    if (m_connection) {
      for (const guint id : m_registrations) {
        // An id of 0 stands for an interface that was not registered, so there is nothing to take
        // back.
        if (id != 0) g_dbus_connection_unregister_object(m_connection, id);
      }
      g_object_unref(m_connection);
    }
    g_bus_unown_name(m_owner_id);
  }

private:
  static void on_bus_acquired(GDBusConnection *connection, const gchar *, gpointer self) {
    static_cast<MediaControls *>(self)->register_objects(connection);
  }

  void register_objects(GDBusConnection *connection) {
    if (!m_node) return;
    // The callback only lends the connection. The destructor needs it to unregister the objects,
    // so a reference is held until then.
    m_connection = G_DBUS_CONNECTION(g_object_ref(connection));
    // There is no setter, to match the introspection data, where each property is read-only.
    static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
    // The order here fixes the indexes in m_registrations: 0 is the root interface, 1 the player
    // one, which announce checks.
    const char *interfaces[] = {k_root_interface, k_player_interface};
    for (std::size_t i = 0; i < 2; ++i) {
      GDBusInterfaceInfo *info = g_dbus_node_info_lookup_interface(m_node.get(), interfaces[i]);
      m_registrations[i] = g_dbus_connection_register_object(connection, k_object_path, info,
                                                             &vtable, this, nullptr, nullptr);
    }
  }

  // Each report replaces the whole state: a field the page leaves out becomes empty, zero or false
  // and does not keep its earlier value.
  void receive(JsonObject *message) {
    MediaReport report;
    report.status = string_field(message, "status");
    report.title = string_field(message, "title");
    report.track_id = string_field(message, "trackId");
    report.length_ms = number_field(message, "lengthMs");
    report.position_ms = number_field(message, "positionMs");
    report.volume = number_field(message, "volume");
    report.can_play = bool_field(message, "canPlay");
    report.can_pause = bool_field(message, "canPause");
    report.can_go_next = bool_field(message, "canNext");
    report.can_go_previous = bool_field(message, "canPrevious");
    const MediaState next = media_state_from(report);
    // The comparison needs the old state, so it comes before m_state is overwritten.
    const auto changed = changed_player_properties(m_state, next);
    m_state = next;
    m_reported_at = g_get_monotonic_time();
    // Last, because player_property reads m_state and m_reported_at: called any earlier, it would
    // send the old values under the changed names.
    announce(changed);
  }

  // A field of another type counts as missing.
  static JsonNode *value_field(JsonObject *object, const char *name) {
    // JSON null, arrays and objects are not value nodes, so they come back as null, like a member
    // that is not there.
    JsonNode *node = json_object_get_member(object, name);
    return node != nullptr && JSON_NODE_HOLDS_VALUE(node) ? node : nullptr;
  }

  static std::string string_field(JsonObject *object, const char *name) {
    JsonNode *value = value_field(object, name);
    return value && json_node_get_value_type(value) == G_TYPE_STRING ? json_node_get_string(value)
                                                                     : std::string();
  }

  static double number_field(JsonObject *object, const char *name) {
    JsonNode *value = value_field(object, name);
    if (!value) return 0.0;
    const GType type = json_node_get_value_type(value);
    // The JSON parser stores 180000 as an integer and 180000.5 as a double. Both must pass, or a
    // length in whole milliseconds would read as 0.
    return type == G_TYPE_INT64 || type == G_TYPE_DOUBLE ? json_node_get_double(value) : 0.0;
  }

  static bool bool_field(JsonObject *object, const char *name) {
    JsonNode *value = value_field(object, name);
    return value && json_node_get_value_type(value) == G_TYPE_BOOLEAN &&
           json_node_get_boolean(value);
  }

  // Returns early when the player interface is not on the bus or nothing changed. A change skipped
  // that way needs no later signal, as a client's read is answered from m_state.
  void announce(const std::vector<std::string_view> &changed) {
    if (!m_connection || m_registrations[1] == 0 || changed.empty()) return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    for (const auto name : changed) {
      const std::string key(name);
      // A name that player_property does not know gives null, which must not go into the builder.
      // A value that is added belongs to the builder, so it is not released here.
      if (GVariant *value = player_property(key)) {
        g_variant_builder_add(&properties, "{sv}", key.c_str(), value);
      }
    }
    // The null destination makes it a broadcast. The last null is the empty list of invalidated
    // properties: the new values travel in the signal itself, so clients need not ask for them.
    g_dbus_connection_emit_signal(
        m_connection, nullptr, k_object_path, "org.freedesktop.DBus.Properties",
        "PropertiesChanged", g_variant_new("(sa{sv}as)", k_player_interface, &properties, nullptr),
        nullptr);
  }

  // Without a track the dictionary holds the track id alone; title and length join it once there
  // is one.
  GVariant *metadata() const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    const std::string path = track_object_path(m_state.track_id);
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
                          g_variant_new_object_path(path.c_str()));
    if (!m_state.track_id.empty()) {
      g_variant_builder_add(&builder, "{sv}", "xesam:title",
                            g_variant_new_string(m_state.title.c_str()));
      // An unknown length is left out, so that clients do not show a track of zero length.
      if (m_state.length_us > 0) {
        g_variant_builder_add(&builder, "{sv}", "mpris:length",
                              g_variant_new_int64(m_state.length_us));
      }
    }
    return g_variant_builder_end(&builder);
  }

  // Used both for reads from the bus and for signals. It returns a new floating value, which the
  // receiver takes over, or null for an unknown name.
  GVariant *player_property(const std::string &name) const {
    const MediaState &s = m_state;
    if (name == "PlaybackStatus") {
      return g_variant_new_string(std::string(status_text(s.status)).c_str());
    }
    if (name == "Metadata") return metadata();
    if (name == "Position") {
      // Worked out at each read, as the page does not report every moment. Both clocks count
      // microseconds: a read 2.5 seconds after the report passes 2500000.
      return g_variant_new_int64(position_after(s, g_get_monotonic_time() - m_reported_at));
    }
    if (name == "Volume") return g_variant_new_double(s.volume);
    // Equal lowest and highest rates tell clients that there is no other speed to offer.
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") {
      return g_variant_new_double(1.0);
    }
    if (name == "CanPlay") return g_variant_new_boolean(s.can_play);
    if (name == "CanPause") return g_variant_new_boolean(s.can_pause);
    if (name == "CanGoNext") return g_variant_new_boolean(s.can_go_next);
    if (name == "CanGoPrevious") return g_variant_new_boolean(s.can_go_previous);
    // Goes with on_method_call, which leaves Seek and SetPosition without effect.
    if (name == "CanSeek") return g_variant_new_boolean(FALSE);
    if (name == "CanControl") return g_variant_new_boolean(TRUE);
    return nullptr;
  }

  GVariant *root_property(const std::string &name) const {
    if (name == "CanQuit" || name == "CanRaise") return g_variant_new_boolean(TRUE);
    if (name == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (name == "Identity") return g_variant_new_string(m_identity.c_str());
    if (name == "DesktopEntry") return g_variant_new_string(m_desktop_entry.c_str());
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") {
      // With a length of 0 the null array is not read, and the result is an empty list of strings.
      return g_variant_new_strv(nullptr, 0);
    }
    return nullptr;
  }

  static GVariant *on_get_property(GDBusConnection *, const gchar *, const gchar *,
                                   const gchar *interface, const gchar *property, GError **error,
                                   gpointer data) {
    const auto *self = static_cast<const MediaControls *>(data);
    const std::string name(property);
    // The callbacks are registered for two interfaces only, so whatever is not the root one is the
    // player.
    GVariant *value = g_strcmp0(interface, k_root_interface) == 0 ? self->root_property(name)
                                                                  : self->player_property(name);
    if (!value) {
      // GDBus expects an error whenever a getter returns null, and passes it to the caller.
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    }
    return value;
  }

  // Each call is answered exactly once, by the single return at the end, whichever branch ran. The
  // caller does not wait for the page and does not learn whether the command took effect.
  static void on_method_call(GDBusConnection *, const gchar *, const gchar *,
                             const gchar *interface, const gchar *method, GVariant *,
                             GDBusMethodInvocation *invocation, gpointer data) {
    auto *self = static_cast<MediaControls *>(data);
    if (g_strcmp0(interface, k_root_interface) == 0) {
      if (g_strcmp0(method, "Raise") == 0) gtk_window_present(self->m_window);
      // The same Quit as the menu's.
      if (g_strcmp0(method, "Quit") == 0) {
        // The application is its own action group, so the name goes without the "app." prefix that
        // the menu needs.
        g_action_group_activate_action(G_ACTION_GROUP(self->m_application), "quit", nullptr);
      }
    } else if (const auto command = command_for_method(method)) {
      self->send(*command);
    }
    // Seek, SetPosition and OpenUri do nothing: the player cannot seek from the desktop.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void send(MediaCommand command) {
    const std::string word{command_name(command)};
    // The answer comes through a callback that may run after this method has returned, so it
    // captures the window pointer by value and not this object.
    GtkWindow *window = m_window;
    m_bridge.ask("mediaCommand", json_node_init_string(json_node_alloc(), word.c_str()),
                 [window](JsonNode *answer) {
                   // The page asks the coach first: the window comes up so the question is seen.
                   if (answer != nullptr && JSON_NODE_HOLDS_VALUE(answer) &&
                       json_node_get_value_type(answer) == G_TYPE_STRING &&
                       g_strcmp0(json_node_get_string(answer), "asked") == 0) {
                     gtk_window_present(window);
                   }
                 });
  }

  GtkApplication *m_application;
  GtkWindow *m_window;
  Bridge &m_bridge;
  std::string m_identity;
  std::string m_desktop_entry;
  std::unique_ptr<GDBusNodeInfo, node_info_unref> m_node;
  guint m_owner_id = 0;
  // Null until the bus connection arrives; from then on an owned reference.
  GDBusConnection *m_connection = nullptr;
  guint m_registrations[2] = {0, 0};
  MediaState m_state;
  // Monotonic time in microseconds, set together with m_state: a position is only right when
  // worked out from the pair.
  gint64 m_reported_at = 0;
};

} // namespace

void offer_media_controls(GtkApplication *application, GtkWindow *window, WebKitWebView *view,
                          const app::ApplicationContext &context) {
  auto *controls = new MediaControls(application, window, view, context);
  // The view owns the object and deletes it when it goes. The key holds one object, so a second
  // call for the same view would delete the first.
  g_object_set_data_full(G_OBJECT(view), "rivo-media-controls", controls,
                         [](gpointer data) { delete static_cast<MediaControls *>(data); });
}

} // namespace rivo::shell::gtk
