// The floor for a cold start on this engine: a bare GTK 4 window with one WebKitGTK 6.0 view
// that loads an empty page (painted in the player's background colour) from a custom scheme.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstring>

namespace {

constexpr const char *k_page =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#020617\"></body></html>";

void answer(WebKitURISchemeRequest *request, gpointer) {
  GInputStream *stream = g_memory_input_stream_new_from_data(k_page, std::strlen(k_page), nullptr);
  webkit_uri_scheme_request_finish(request, stream, std::strlen(k_page), "text/html");
  g_object_unref(stream);
}

void activate(GtkApplication *application, gpointer) {
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", answer, nullptr, nullptr);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);
  GtkWidget *window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://page/");
  gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main() {
  GtkApplication *application = gtk_application_new("org.example.floor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  return status;
}
