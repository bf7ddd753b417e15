#pragma once
// GTK 4 + WebKitGTK 6.0 window shell.

#include "platform/shell.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace rivo::shell::gtk {

class GtkShell {
public:
  static Error run(ShellSettings settings, app::ApplicationContext context);
};

// The units of the backend, each in its own file.
void register_page_scheme(WebKitWebContext *context, const pages::EmbeddedAssetTable &table);
void install_menu(GtkApplication *application, GtkWindow *window, WebKitWebView *view,
                  const app::ApplicationContext &context);
void accept_automation(WebKitWebContext *context, WebKitWebView *view,
                       const app::ApplicationContext &app_context);

} // namespace rivo::shell::gtk
