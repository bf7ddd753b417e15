// Files and folders dropped from the file manager. This web view hands a page no dropped file,
// so the shell takes the drop itself (a drop target for file lists, ahead of the view's own)
// and tells the page where it landed and what it holds, by name only. A page that takes the
// drop opens a file picker at once, and the shell answers that one picker with exactly the
// dropped files: the page gets the same disk-backed files a coach picks, read only when they
// are imported, so a folder of big files costs no memory until then. "Choose a folder" comes
// the same way, from the toolkit's folder chooser.

#include "app/dropped_files.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace rivo::shell::gtk {
namespace {

// Zone names are the page's own (data-drop-zone): short words.
constexpr std::size_t k_longest_zone = 32;

// How long a drop the page took keeps its files for the page's picker. The picker's request and
// the page's answer come by different ways and a busy machine can bring the answer first.
constexpr guint k_picker_wait_seconds = 10;

bool is_zone_name(const std::string &text) {
  if (text.empty() || text.size() > k_longest_zone) return false;
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

/// One per window; lives as long as its web view.
class DesktopDrop {
public:
  explicit DesktopDrop(WebKitWebView *view) : m_view(view), m_bridge(bridge_of(view)) {
    // The bridge goes with the view, as this object does, so its method never outlives it.
    m_bridge.add_method("chooseFolder", [this](JsonNode *zone, const BridgeReply &reply) {
      choose_folder_for(json_node_get_string(zone));
      reply(BridgeAnswer::null());
    });
    GtkDropTarget *target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    // Ahead of the view's own drop handling, which would hand the page no file.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "accept", G_CALLBACK(on_accept), this);
    g_signal_connect(target, "enter", G_CALLBACK(on_motion), this);
    g_signal_connect(target, "motion", G_CALLBACK(on_motion), this);
    g_signal_connect(target, "leave", G_CALLBACK(on_leave), this);
    g_signal_connect(target, "drop", G_CALLBACK(on_drop), this);
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), this);
  }

  DesktopDrop(const DesktopDrop &) = delete;
  DesktopDrop &operator=(const DesktopDrop &) = delete;

  ~DesktopDrop() {
    // No drop, picker or page answer may reach a window that is gone.
    g_signal_handlers_disconnect_by_data(m_view, this);
    stop_waiting();
  }

  /// The folder the coach chose for `zone`, or none.
  void folder_chosen(GFile *folder, const std::string &zone) {
    if (!folder) return;
    gchar_ptr path{g_file_get_path(folder)};
    if (!path) return;
    deliver({std::filesystem::path(path.get())}, "\"zone\":" + app::json_string(zone));
  }

private:
  // A drag that began in this window is the page's own (an uploaded track onto a playlist): the
  // view handles it.
  static gboolean on_accept(GtkDropTarget *, GdkDrop *drop, gpointer) {
    return gdk_drop_get_drag(drop) == nullptr &&
           gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
  }

  static GdkDragAction on_motion(GtkDropTarget *, double x, double y, gpointer self) {
    auto *drop = static_cast<DesktopDrop *>(self);
    drop->tell_page(drop->point(x, y));
    return GDK_ACTION_COPY;
  }

  static void on_leave(GtkDropTarget *, gpointer self) {
    static_cast<DesktopDrop *>(self)->tell_page("{}");
  }

  static gboolean on_drop(GtkDropTarget *, const GValue *value, double x, double y, gpointer self) {
    auto *drop = static_cast<DesktopDrop *>(self);
    if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
    std::vector<std::filesystem::path> dropped;
    auto *files = static_cast<GSList *>(g_value_get_boxed(value));
    for (GSList *item = files; item != nullptr; item = item->next) {
      // Only files on this computer's file systems; a network location has no path.
      gchar_ptr path{g_file_get_path(G_FILE(item->data))};
      if (path) dropped.emplace_back(path.get());
    }
    drop->tell_page("{}");
    if (dropped.empty()) return FALSE;
    const std::string at = drop->point(x, y);
    drop->deliver(dropped, at.substr(1, at.size() - 2));
    return TRUE;
  }

  // The page measures in CSS pixels, which the view's zoom enlarges.
  std::string point(double x, double y) const {
    const double zoom = webkit_web_view_get_zoom_level(m_view);
    const auto css = [&](double v) {
      return std::to_string(std::lround(v / (zoom > 0 ? zoom : 1)));
    };
    return "{\"x\":" + css(x) + ",\"y\":" + css(y) + "}";
  }

  // The point is the shell's own JSON, two numbers.
  void tell_page(const std::string &json) {
    m_bridge.emit("desktopDrag", json_from_string(json.c_str(), nullptr));
  }

  /// Lists what was dropped, holds its files for the one picker the page may open while it
  /// handles the drop, and hands the page the names. `where` is the JSON members saying where it
  /// landed.
  void deliver(const std::vector<std::filesystem::path> &dropped, const std::string &where) {
    app::DroppedFiles listed = app::list_dropped(dropped);
    stop_waiting();
    m_held = std::move(listed.paths);
    const std::uint64_t drop = ++m_drops;
    m_pending_drop = drop;
    const std::string text = "{" + where + ",\"files\":" + std::to_string(m_held.size()) +
                             ",\"entries\":" + listed.entries + "}";
    const bool asked = m_bridge.ask("desktopDrop", json_from_string(text.c_str(), nullptr),
                                    [this, drop](JsonNode *answer) { answered(drop, answer); });
    if (!asked) let_go(drop);
  }

  /// A drop the page took keeps its files for the picker it opens, for a while, whichever of the
  /// two comes first; one it did not take lets them go at once, so no later picker gets them.
  void answered(std::uint64_t drop, JsonNode *answer) {
    const bool taken = answer != nullptr && JSON_NODE_HOLDS_VALUE(answer) &&
                       json_node_get_value_type(answer) == G_TYPE_STRING &&
                       g_strcmp0(json_node_get_string(answer), "taken") == 0;
    if (!taken || m_pending_drop != drop || m_held.empty()) {
      let_go(drop);
      return;
    }
    stop_waiting();
    m_waiting = g_timeout_add_seconds(k_picker_wait_seconds, on_picker_never_came, this);
  }

  static gboolean on_picker_never_came(gpointer self) {
    auto *drop = static_cast<DesktopDrop *>(self);
    drop->m_waiting = 0;
    drop->let_go(drop->m_pending_drop);
    return G_SOURCE_REMOVE;
  }

  void stop_waiting() {
    if (m_waiting != 0) g_source_remove(m_waiting);
    m_waiting = 0;
  }

  void let_go(std::uint64_t drop) {
    if (m_pending_drop != drop) return;
    m_held.clear();
    m_pending_drop = 0;
    stop_waiting();
  }

  static gboolean on_file_chooser(WebKitWebView *, WebKitFileChooserRequest *request,
                                  gpointer self) {
    auto *drop = static_cast<DesktopDrop *>(self);
    if (drop->m_pending_drop == 0) return FALSE; // the coach's own picker
    std::vector<const gchar *> paths;
    for (const auto &path : drop->m_held) paths.push_back(path.c_str());
    paths.push_back(nullptr);
    if (drop->m_held.empty() || !webkit_file_chooser_request_get_select_multiple(request)) {
      webkit_file_chooser_request_cancel(request);
    } else {
      webkit_file_chooser_request_select_files(request, paths.data());
    }
    drop->m_held.clear();
    drop->m_pending_drop = 0;
    drop->stop_waiting();
    return TRUE;
  }

  void choose_folder_for(const std::string &zone) {
    DesktopDrop *drop = this;
    if (!is_zone_name(zone)) return;
    auto *window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(drop->m_view)));
    // The chooser may answer after the window has gone: it finds the view through a weak ref.
    struct Asked {
      GWeakRef view;
      std::string zone;
    };
    auto *asked = new Asked{{}, zone};
    g_weak_ref_init(&asked->view, drop->m_view);
    choose_folder(
        window, "Choose a folder",
        [](GFile *folder, gpointer data) {
          auto *asked = static_cast<Asked *>(data);
          if (GObject *view = static_cast<GObject *>(g_weak_ref_get(&asked->view))) {
            auto *self = static_cast<DesktopDrop *>(g_object_get_data(view, "rivo-desktop-drop"));
            if (self) self->folder_chosen(folder, asked->zone);
            g_object_unref(view);
          }
          g_weak_ref_clear(&asked->view);
          delete asked;
        },
        asked);
  }

  WebKitWebView *m_view;
  Bridge &m_bridge;
  std::vector<std::string> m_held;
  std::uint64_t m_drops = 0;
  std::uint64_t m_pending_drop = 0;
  /// The wait for the picker of a drop the page took.
  guint m_waiting = 0;
};

} // namespace

void take_desktop_drops(WebKitWebView *view) {
  auto *drop = new DesktopDrop(view);
  g_object_set_data_full(G_OBJECT(view), "rivo-desktop-drop", drop,
                         [](gpointer data) { delete static_cast<DesktopDrop *>(data); });
}

} // namespace rivo::shell::gtk
