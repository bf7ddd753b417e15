// Keeps the computer awake while a session runs or music plays: the page calls "awake" through
// the bridge (gtk.bridge.cpp) with true or false, and the shell holds
// GTK's application inhibit (suspend and idle) meanwhile. A laptop that sleeps anyway (lid
// closed) is announced by the login manager; the page then pauses the session with its fade,
// which a delay lock taken from the login manager leaves time for, and is told when it wakes.

#include "platform/gtk/gtk.shell.hpp"

#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_reason = "A training session is running";
constexpr const char *k_sleep_reason = "Pausing the training session before the computer sleeps";
constexpr const char *k_login_name = "org.freedesktop.login1";
constexpr const char *k_login_path = "/org/freedesktop/login1";
constexpr const char *k_login_interface = "org.freedesktop.login1.Manager";
// The session's fade is one second; the login manager lets a delay lock hold sleep for at most a
// few seconds anyway.
constexpr guint k_fade_grace_ms = 2000;

/// One per window; lives as long as its web view.
class Awake {
public:
  Awake(GtkApplication *application, GtkWindow *window, WebKitWebView *view)
      : m_application(application), m_window(window), m_bridge(bridge_of(view)) {
    // The bridge goes with the view, as this object does, so its method never outlives it.
    m_bridge.add_method("awake", [this](JsonNode *on, const BridgeReply &reply) {
      keep_awake(json_node_get_boolean(on));
      reply(BridgeAnswer::null());
    });
    m_cancellable.reset(g_cancellable_new());
    g_bus_get(G_BUS_TYPE_SYSTEM, m_cancellable.get(), on_system_bus, this);
  }

  Awake(const Awake &) = delete;
  Awake &operator=(const Awake &) = delete;

  ~Awake() {
    // No page message, bus answer or timer may reach an object that is gone.
    g_cancellable_cancel(m_cancellable.get());
    if (m_grace_timer != 0) g_source_remove(m_grace_timer);
    if (m_system_bus) {
      if (m_sleep_subscription != 0) {
        g_dbus_connection_signal_unsubscribe(m_system_bus.get(), m_sleep_subscription);
      }
    }
    release_delay();
    allow_sleep();
  }

private:
  void keep_awake(bool on) {
    m_on = on;
    if (on) {
      if (m_cookie == 0) {
        m_cookie = gtk_application_inhibit(
            m_application, m_window,
            static_cast<GtkApplicationInhibitFlags>(GTK_APPLICATION_INHIBIT_SUSPEND |
                                                    GTK_APPLICATION_INHIBIT_IDLE),
            k_reason);
      }
      if (!m_sleeping) take_delay();
    } else {
      allow_sleep();
      // The session has paused: a sleep under way may go on.
      release_delay();
    }
  }

  void allow_sleep() {
    if (m_cookie != 0) gtk_application_uninhibit(m_application, m_cookie);
    m_cookie = 0;
  }

  static void on_system_bus(GObject *, GAsyncResult *result, gpointer self) {
    GDBusConnection *bus = g_bus_get_finish(result, nullptr);
    // Cancelled (the window went) or no system bus: the player runs on without a sleep warning.
    if (!bus) return;
    static_cast<Awake *>(self)->watch_sleep(bus);
  }

  void watch_sleep(GDBusConnection *bus) {
    m_system_bus.reset(bus);
    m_sleep_subscription = g_dbus_connection_signal_subscribe(
        bus, k_login_name, k_login_interface, "PrepareForSleep", k_login_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep, this, nullptr);
    if (m_on) take_delay();
  }

  static void on_prepare_for_sleep(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                                   const gchar *, GVariant *parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean going = FALSE;
    g_variant_get(parameters, "(b)", &going);
    static_cast<Awake *>(self)->prepare_for_sleep(going);
  }

  void prepare_for_sleep(bool going) {
    m_sleeping = going;
    if (going) {
      tell_page("sleep");
      // Should the page never answer, sleep is held no longer than the fade needs.
      if (m_grace_timer == 0) m_grace_timer = g_timeout_add(k_fade_grace_ms, on_grace_over, this);
      return;
    }
    tell_page("wake");
    if (m_on) take_delay();
  }

  static gboolean on_grace_over(gpointer self) {
    auto *awake = static_cast<Awake *>(self);
    awake->m_grace_timer = 0;
    awake->release_delay();
    return G_SOURCE_REMOVE;
  }

  void take_delay() {
    if (!m_system_bus || m_delay_fd >= 0 || m_asking_delay) return;
    m_asking_delay = true;
    g_dbus_connection_call_with_unix_fd_list(
        m_system_bus.get(), k_login_name, k_login_path, k_login_interface, "Inhibit",
        g_variant_new("(ssss)", "sleep", "RIVO Player", k_sleep_reason, "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, m_cancellable.get(),
        on_delay_taken, this);
  }

  static void on_delay_taken(GObject *bus, GAsyncResult *result, gpointer self) {
    GUnixFDList *raw_fds = nullptr;
    GError *raw_error = nullptr;
    GVariant *answer = g_dbus_connection_call_with_unix_fd_list_finish(
        G_DBUS_CONNECTION(bus), &raw_fds, result, &raw_error);
    object_ptr<GUnixFDList> fds{raw_fds};
    error_ptr error{raw_error};
    // Cancelled means the object is gone.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto *awake = static_cast<Awake *>(self);
    awake->m_asking_delay = false;
    // Any other failure leaves sleep undelayed; the pause still comes, only without its fade.
    if (!answer) return;
    gint32 index = -1;
    g_variant_get(answer, "(h)", &index);
    g_variant_unref(answer);
    const int fd = fds ? g_unix_fd_list_get(fds.get(), index, nullptr) : -1;
    if (fd < 0) return;
    awake->m_delay_fd = fd;
    // Let go at once should the session have stopped meanwhile.
    if (!awake->m_on || awake->m_sleeping) awake->release_delay();
  }

  void release_delay() {
    if (m_delay_fd >= 0) close(m_delay_fd);
    m_delay_fd = -1;
    if (m_grace_timer != 0) g_source_remove(m_grace_timer);
    m_grace_timer = 0;
  }

  void tell_page(const char *word) {
    m_bridge.emit("computerSleep", json_node_init_string(json_node_alloc(), word));
  }

  GtkApplication *m_application;
  GtkWindow *m_window;
  Bridge &m_bridge;
  object_ptr<GCancellable> m_cancellable;
  object_ptr<GDBusConnection> m_system_bus;
  guint m_sleep_subscription = 0;
  guint m_cookie = 0;
  guint m_grace_timer = 0;
  int m_delay_fd = -1;
  bool m_asking_delay = false;
  bool m_on = false;
  bool m_sleeping = false;
};

} // namespace

void keep_awake_while_running(GtkApplication *application, GtkWindow *window, WebKitWebView *view) {
  auto *awake = new Awake(application, window, view);
  g_object_set_data_full(G_OBJECT(view), "rivo-awake", awake,
                         [](gpointer data) { delete static_cast<Awake *>(data); });
}

} // namespace rivo::shell::gtk
