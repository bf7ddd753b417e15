// The floors for the player's start and playback on this engine: a bare GTK 4 window with one
// WebKitGTK 6.0 view and the player's data-folder set-up (a persistent network session under the
// XDG folders), loading one page from a custom scheme. The page is empty, painted in the player's
// background colour; with --tone it also plays a generated tone through <audio>, in a loop; with
// --tone-clock it also shows the tone's position as a clock that changes once a second, and with
// --tone-flash that clock flashes as a gap's countdown does. The tone floors take a window size,
// WIDTHxHEIGHT, after the mode, and then "flat" to draw the window without compositing, as the
// player does where GL runs in software. With --pages DIR it serves that folder instead (the
// player's own built pages), which tells the pages' share of a start from the window's.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *k_empty_page =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#020617\"></body></html>";

// A 30 s 440 Hz mono tone at 8 kHz, as the player's benchmarks import it. Opened at #clock, the
// page also shows the tone's position as a clock changing once a second: the least a player must
// draw while music plays. At #flash the clock also flashes as the player's countdown digits do:
// the least a gap's countdown must draw.
constexpr const char *k_tone_page =
    R"(<!DOCTYPE html><html><head><style>
@keyframes flash {
  0% { opacity: 0.2; transform: scale(1.3); }
  30%, 70% { opacity: 1; transform: scale(1); }
  100% { opacity: 0.2; transform: scale(0.85); }
}
.flash { animation: flash 0.9s ease-in-out infinite; }
</style></head><body style="margin:0;background:#020617">
<p id="clock" hidden style="margin:40px;color:#fff;font:700 52px monospace">00:00</p>
<audio id="tone" loop></audio><script>
const rate = 8000, samples = rate * 30, bytes = new DataView(new ArrayBuffer(44 + samples * 2));
const text = (at, s) => [...s].forEach((c, i) => bytes.setUint8(at + i, c.charCodeAt(0)));
text(0, "RIFF"); bytes.setUint32(4, 36 + samples * 2, true); text(8, "WAVEfmt ");
bytes.setUint32(16, 16, true); bytes.setUint16(20, 1, true); bytes.setUint16(22, 1, true);
bytes.setUint32(24, rate, true); bytes.setUint32(28, rate * 2, true); bytes.setUint16(32, 2, true);
bytes.setUint16(34, 16, true); text(36, "data"); bytes.setUint32(40, samples * 2, true);
for (let i = 0; i < samples; i++)
  bytes.setInt16(44 + i * 2, Math.round(Math.sin(2 * Math.PI * 440 * i / rate) * 0.3 * 32767), true);
const audio = document.getElementById("tone"), clock = document.getElementById("clock");
audio.src = URL.createObjectURL(new Blob([bytes.buffer], { type: "audio/wav" }));
if (location.hash === "#clock" || location.hash === "#flash") {
  clock.hidden = false;
  clock.classList.toggle("flash", location.hash === "#flash");
  audio.ontimeupdate = () => {
    const s = Math.floor(audio.currentTime), shown = `00:${String(s).padStart(2, "0")}`;
    if (clock.textContent !== shown) clock.textContent = shown;
  };
}
audio.play();
</script></body></html>)";

const char *g_page = k_empty_page;
const char *g_pages_folder = nullptr;
const char *g_address = "floor://page/";
int g_width = 800, g_height = 600;
bool g_flat = false;

const char *content_type_of(const char *path) {
  const char *dot = std::strrchr(path, '.');
  if (!dot) return "application/octet-stream";
  if (std::strcmp(dot, ".html") == 0) return "text/html";
  if (std::strcmp(dot, ".js") == 0) return "text/javascript";
  if (std::strcmp(dot, ".css") == 0) return "text/css";
  if (std::strcmp(dot, ".woff2") == 0) return "font/woff2";
  if (std::strcmp(dot, ".png") == 0) return "image/png";
  if (std::strcmp(dot, ".json") == 0) return "application/json";
  return "application/octet-stream";
}

void answer_from_folder(WebKitURISchemeRequest *request) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  gchar *file =
      g_build_filename(g_pages_folder, std::strcmp(path, "/") == 0 ? "index.html" : path, nullptr);
  gchar *contents = nullptr;
  gsize length = 0;
  if (std::strstr(path, "..") == nullptr &&
      g_file_get_contents(file, &contents, &length, nullptr)) {
    GInputStream *stream = g_memory_input_stream_new_from_data(contents, length, g_free);
    webkit_uri_scheme_request_finish(request, stream, length, content_type_of(file));
    g_object_unref(stream);
  } else {
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
  g_free(file);
}

void answer(WebKitURISchemeRequest *request, gpointer) {
  if (g_pages_folder) {
    answer_from_folder(request);
    return;
  }
  GInputStream *stream = g_memory_input_stream_new_from_data(g_page, std::strlen(g_page), nullptr);
  webkit_uri_scheme_request_finish(request, stream, std::strlen(g_page), "text/html");
  g_object_unref(stream);
}

void activate(GtkApplication *application, gpointer) {
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", answer, nullptr, nullptr);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  gchar *data = g_build_filename(g_get_user_data_dir(), "floor", nullptr);
  gchar *cache = g_build_filename(g_get_user_cache_dir(), "floor", nullptr);
  WebKitNetworkSession *session = webkit_network_session_new(data, cache);
  g_free(data);
  g_free(cache);
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  if (g_flat) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // As the player: WebKit's default lets only silent media start by itself.
  WebKitWebsitePolicies *policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "network-session", session, "settings", settings,
                                            "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(session);
  g_object_unref(context);
  GtkWidget *window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), g_width, g_height);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_address);
  gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--tone") == 0) g_page = k_tone_page;
  if (argc > 1 && std::strcmp(argv[1], "--tone-clock") == 0) {
    g_page = k_tone_page;
    g_address = "floor://page/#clock";
  }
  if (argc > 1 && std::strcmp(argv[1], "--tone-flash") == 0) {
    g_page = k_tone_page;
    g_address = "floor://page/#flash";
  }
  if (argc > 2 && std::strcmp(argv[1], "--pages") == 0) g_pages_folder = argv[2];
  // The tone floors take the subject's window size, as WIDTHxHEIGHT after the mode.
  if (argc > 2 && std::strncmp(argv[1], "--tone", 6) == 0 &&
      std::sscanf(argv[2], "%dx%d", &g_width, &g_height) != 2) {
    g_printerr("minimal_webkit: a size is WIDTHxHEIGHT, not %s\n", argv[2]);
    return 2;
  }
  g_flat = argc > 3 && std::strcmp(argv[3], "flat") == 0;
  GtkApplication *application = gtk_application_new("org.example.floor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  return status;
}
