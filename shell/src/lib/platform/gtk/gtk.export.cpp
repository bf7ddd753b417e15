// Routines exported for a meet. The page asks for a folder ("exportFolder", the toolkit's folder
// chooser; the shell keeps the folder, the page only learns its name), then for each routine
// sends its order ("exportRoutine": the file's name and the session's settings) and hands its
// stored audio over in pieces of bounded size, each a PUT on the page's own scheme under a
// one-time address. The shell keeps the pieces in a temporary file of its own, writes the
// routine on a worker thread and tells the page how far it got ("exportProgress") and how it
// ended ("exportFinished"). One routine at a time, so a playlist never sits in memory whole.

#include "app/dropped_files.hpp"
#include "export/export_order.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rivo::shell::gtk {
namespace {

namespace fs = std::filesystem;
using exporting::render_error;

// A piece larger than this is no piece the page sends: it hands over one mebibyte at a time.
constexpr std::size_t k_most_piece_bytes = std::size_t{4} << 20;
// Progress is told in steps of a hundredth, so a long routine sends a hundred events, not more.
constexpr double k_progress_step = 0.01;

class RoutineExport;

/// Every live service, so a worker's late word finds out whether its window is still there.
std::set<RoutineExport *> &live() {
  static std::set<RoutineExport *> services;
  return services;
}

/// The one-time upload addresses in use, by token.
std::map<std::string, RoutineExport *, std::less<>> &uploads() {
  static std::map<std::string, RoutineExport *, std::less<>> open;
  return open;
}

const char *error_word(render_error error) {
  switch (error) {
  case render_error::none:
    return "none";
  case render_error::unreadable_source:
    return "unreadable";
  case render_error::folder_full:
    return "folder_full";
  case render_error::write_failed:
    return "write_failed";
  case render_error::bad_request:
    return "bad_request";
  case render_error::cancelled:
    return "cancelled";
  }
  return "write_failed";
}

JsonNode *object_node(JsonObject *object) {
  JsonNode *node = json_node_new(JSON_NODE_OBJECT);
  json_node_take_object(node, object);
  return node;
}

bool write_all(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

struct Job {
  std::string token;
  exporting::export_order order;
  std::uint64_t received = 0;
  int fd = -1;
  std::atomic<bool> cancel{false};
  std::thread worker;
  std::uint64_t serial = 0;
};

/// The device `folder` lies on now, or none when it is gone.
std::optional<dev_t> device_of(const fs::path &folder) {
  struct stat about {};
  if (::stat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode)) return std::nullopt;
  return about.st_dev;
}

/// One per window; lives as long as its web view.
class RoutineExport {
public:
  explicit RoutineExport(WebKitWebView *view) : m_view(view), m_bridge(bridge_of(view)) {
    live().insert(this);
    // The bridge goes with the view, as this object does, so its methods never outlive it.
    m_bridge.add_method("exportFolder",
                        [this](JsonNode *, const BridgeReply &reply) { choose(reply); });
    m_bridge.add_method("exportRoutine", [this](JsonNode *order, const BridgeReply &reply) {
      reply(start(json_node_get_object(order)));
    });
  }

  RoutineExport(const RoutineExport &) = delete;
  RoutineExport &operator=(const RoutineExport &) = delete;

  ~RoutineExport() {
    live().erase(this);
    // A window closed while a routine is written: the writer stops and keeps nothing.
    drop_job();
  }

  /// One piece of the audio for the job under `token`; false when the address is not ours.
  static bool take_piece(WebKitURISchemeRequest *request, std::string_view token) {
    const auto found = uploads().find(token);
    if (found == uploads().end()) return false;
    found->second->piece(request);
    return true;
  }

private:
  void choose(const BridgeReply &reply) {
    auto *window = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(m_view)));
    // The chooser may answer after the window has gone: it finds the view through a weak ref.
    struct Asked {
      GWeakRef view;
      BridgeReply reply;
    };
    auto *asked = new Asked{{}, reply};
    g_weak_ref_init(&asked->view, m_view);
    choose_folder(
        window, "Choose a folder for the routines",
        [](GFile *folder, gpointer data) {
          auto *asked = static_cast<Asked *>(data);
          if (GObject *view = static_cast<GObject *>(g_weak_ref_get(&asked->view))) {
            auto *self = static_cast<RoutineExport *>(g_object_get_data(view, "rivo-export"));
            if (self) self->chosen(folder, asked->reply);
            g_object_unref(view);
          }
          g_weak_ref_clear(&asked->view);
          delete asked;
        },
        asked);
  }

  void chosen(GFile *folder, const BridgeReply &reply) {
    JsonObject *answer = json_object_new();
    gchar_ptr path{folder ? g_file_get_path(folder) : nullptr};
    const auto device = path ? device_of(path.get()) : std::nullopt;
    if (path && device) {
      m_folder = fs::path(path.get());
      m_folder_device = *device;
      gchar_ptr name{g_filename_display_basename(path.get())};
      json_object_set_string_member(answer, "name", name.get());
    } else {
      // Cancelled, or a place without a path on this computer: the folder chosen before stays.
      json_object_set_null_member(answer, "name");
    }
    reply(BridgeAnswer::value(object_node(answer)));
  }

  static BridgeAnswer refused(const char *why) {
    JsonObject *answer = json_object_new();
    json_object_set_string_member(answer, "refused", why);
    return BridgeAnswer::value(object_node(answer));
  }

  BridgeAnswer start(JsonObject *order) {
    if (m_folder.empty()) return refused("no_folder");
    // An order whose audio never came whole (the page was reloaded) gives way to the new one.
    if (m_job && !m_job->worker.joinable()) drop_job();
    if (m_job) return refused("busy");
    // The stick the coach chose, not whatever now lies at its place once it is pulled out.
    const auto device = device_of(m_folder);
    if (!device || *device != m_folder_device) return refused("folder_gone");
    std::error_code ignored;
    GError *raw = nullptr;
    gchar *name = nullptr;
    // In the player's own temporary folder, which is emptied at every start.
    const int fd = g_file_open_tmp("rivo-routine-XXXXXX", &name, &raw);
    const gchar_ptr source{name};
    if (fd < 0) {
      if (raw) g_error_free(raw);
      return refused("no_room_here");
    }
    auto read = exporting::read_export_order(order, m_folder, source.get());
    if (auto *refusal = std::get_if<exporting::order_refusal>(&read)) {
      ::close(fd);
      fs::remove(source.get(), ignored);
      g_warning("Routine export refused: %s", refusal->reason.c_str());
      return BridgeAnswer::error("not an export order: " + refusal->reason);
    }
    m_job = std::make_unique<Job>();
    m_job->order = std::get<exporting::export_order>(std::move(read));
    m_job->fd = fd;
    m_job->serial = ++m_serial;
    gchar_ptr token{g_uuid_string_random()};
    m_job->token = token.get();
    uploads()[m_job->token] = this;
    JsonObject *answer = json_object_new();
    json_object_set_string_member(answer, "job", m_job->token.c_str());
    return BridgeAnswer::value(object_node(answer));
  }

  static void refuse_piece(WebKitURISchemeRequest *request, const char *why) {
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  void piece(WebKitURISchemeRequest *request) {
    const char *method = webkit_uri_scheme_request_get_http_method(request);
    if (!m_job || m_job->fd < 0 || !method || std::string_view(method) != "PUT")
      return refuse_piece(request, "not a piece of this routine");
    object_ptr<GInputStream> body{webkit_uri_scheme_request_get_http_body(request)};
    std::vector<char> bytes(k_most_piece_bytes + 1);
    gsize got = 0;
    const bool read = body && g_input_stream_read_all(body.get(), bytes.data(), bytes.size(), &got,
                                                      nullptr, nullptr);
    Job &job = *m_job;
    const std::uint64_t wanted = job.order.audio_bytes;
    if (!read || got == 0 || got > k_most_piece_bytes || job.received + got > wanted) {
      refuse_piece(request, "not a piece of this routine");
      return finish(job.serial, {render_error::bad_request, "The audio did not come whole", 0});
    }
    if (!write_all(job.fd, bytes.data(), got)) {
      refuse_piece(request, "no room for the routine's audio");
      return finish(job.serial, {render_error::write_failed,
                                 "There is no room on this computer for the routine's audio", 0});
    }
    job.received += got;
    object_ptr<GInputStream> empty{g_memory_input_stream_new()};
    object_ptr<WebKitURISchemeResponse> reply{webkit_uri_scheme_response_new(empty.get(), 0)};
    webkit_uri_scheme_response_set_content_type(reply.get(), "text/plain");
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
    if (job.received == wanted) write_routine();
  }

  void write_routine() {
    Job &job = *m_job;
    uploads().erase(job.token);
    const bool kept = ::close(job.fd) == 0;
    job.fd = -1;
    if (!kept) {
      return finish(job.serial, {render_error::write_failed,
                                 "There is no room on this computer for the routine's audio", 0});
    }
    exporting::render_request request = job.order.request;
    request.cancel = &job.cancel;
    const std::uint64_t serial = job.serial;
    RoutineExport *self = this;
    job.worker = std::thread([self, serial, request] {
      double told = -1;
      const auto result = exporting::render_routine(request, [&](double share) {
        if (share - told < k_progress_step && share < 1) return;
        told = share;
        post([self, serial, share] { self->progress(serial, share); });
      });
      post([self, serial, result] { self->finish(serial, result); });
    });
  }

  /// Runs `work` on the window's thread, if this service is still there by then.
  template <typename Work> static void post(Work work) {
    auto *held = new Work(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<Work *>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<Work *>(data); });
  }

  void progress(std::uint64_t serial, double share) {
    if (!live().contains(this) || !m_job || m_job->serial != serial) return;
    JsonObject *data = json_object_new();
    json_object_set_string_member(data, "job", m_job->token.c_str());
    json_object_set_double_member(data, "share", share);
    m_bridge.emit("exportProgress", object_node(data));
  }

  void finish(std::uint64_t serial, exporting::render_result result) {
    if (!live().contains(this) || !m_job || m_job->serial != serial) return;
    const std::string token = m_job->token;
    drop_job();
    // A write that failed because the stick went (its folder gone, or only the empty place it was
    // mounted on left): the coach is told the folder is gone.
    const auto now = device_of(m_folder);
    const bool gone = result.error != render_error::none && (!now || *now != m_folder_device);
    JsonObject *data = json_object_new();
    json_object_set_string_member(data, "job", token.c_str());
    json_object_set_string_member(data, "error", gone ? "folder_gone" : error_word(result.error));
    json_object_set_string_member(data, "message", result.message.c_str());
    json_object_set_double_member(data, "seconds", result.seconds);
    m_bridge.emit("exportFinished", object_node(data));
  }

  void drop_job() {
    if (!m_job) return;
    uploads().erase(m_job->token);
    m_job->cancel = true;
    if (m_job->worker.joinable()) m_job->worker.join();
    if (m_job->fd >= 0) ::close(m_job->fd);
    std::error_code ignored;
    fs::remove(m_job->order.request.source, ignored);
    m_job.reset();
  }

  WebKitWebView *m_view;
  Bridge &m_bridge;
  fs::path m_folder;
  dev_t m_folder_device = 0;
  std::unique_ptr<Job> m_job;
  std::uint64_t m_serial = 0;
};

} // namespace

bool take_export_piece(WebKitURISchemeRequest *request) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!path) return false;
  const std::string_view text = path;
  constexpr std::string_view prefix = "/.export/";
  if (!text.starts_with(prefix)) return false;
  if (!RoutineExport::take_piece(request, text.substr(prefix.size()))) {
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such export");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
  return true;
}

void offer_routine_export(WebKitWebView *view) {
  auto *service = new RoutineExport(view);
  g_object_set_data_full(G_OBJECT(view), "rivo-export", service,
                         [](gpointer data) { delete static_cast<RoutineExport *>(data); });
}

} // namespace rivo::shell::gtk
