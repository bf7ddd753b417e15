/* A file manager's drag, for the end-to-end tests: a small window that, dragged from with the
 * pointer, offers the files named on its command line as a file manager does.
 *   rivo-drag-source file-list|uri-list PATH...
 * "file-list" offers a GdkFileList (which GTK also offers as text/uri-list); "uri-list" offers
 * text/uri-list alone. Prints "ready" once its window is up and "dropped" or "cancelled" when
 * the drag ends, then quits. */

#include <gtk/gtk.h>

#include <string.h>

static GSList *s_files;
static gboolean s_uri_list_only;

static GdkContentProvider *on_prepare(GtkDragSource *source, double x, double y, gpointer data) {
  (void)source, (void)x, (void)y, (void)data;
  if (!s_uri_list_only) return gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, s_files);
  GString *uris = g_string_new(NULL);
  for (GSList *item = s_files; item != NULL; item = item->next) {
    char *uri = g_file_get_uri(G_FILE(item->data));
    g_string_append_printf(uris, "%s\r\n", uri);
    g_free(uri);
  }
  GBytes *bytes = g_string_free_to_bytes(uris);
  GdkContentProvider *provider = gdk_content_provider_new_for_bytes("text/uri-list", bytes);
  g_bytes_unref(bytes);
  return provider;
}

static void on_drag_end(GtkDragSource *source, GdkDrag *drag, gboolean deleted, gpointer app) {
  (void)source, (void)drag, (void)deleted;
  g_print("dropped\n");
  g_application_quit(G_APPLICATION(app));
}

static gboolean on_cancel(GtkDragSource *source, GdkDrag *drag, GdkDragCancelReason reason,
                          gpointer app) {
  (void)source, (void)drag, (void)reason;
  g_print("cancelled\n");
  g_application_quit(G_APPLICATION(app));
  return FALSE;
}

static void on_map(GtkWidget *widget, gpointer data) {
  (void)widget, (void)data;
  g_print("ready\n");
}

static void on_activate(GtkApplication *app, gpointer data) {
  (void)data;
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Drag Source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  GtkWidget *label = gtk_label_new("Files");
  gtk_widget_set_hexpand(label, TRUE);
  gtk_widget_set_vexpand(label, TRUE);
  GtkDragSource *source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), NULL);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), app);
  g_signal_connect(source, "drag-cancel", G_CALLBACK(on_cancel), app);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
  if (argc < 3 || (strcmp(argv[1], "file-list") != 0 && strcmp(argv[1], "uri-list") != 0)) {
    g_printerr("usage: rivo-drag-source file-list|uri-list PATH...\n");
    return 2;
  }
  s_uri_list_only = strcmp(argv[1], "uri-list") == 0;
  for (int i = argc - 1; i >= 2; --i)
    s_files = g_slist_prepend(s_files, g_file_new_for_path(argv[i]));
  GtkApplication *app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  g_slist_free_full(s_files, g_object_unref);
  return status;
}
