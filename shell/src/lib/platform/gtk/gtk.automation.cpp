// Lets WebKitWebDriver drive the one window (the automation build only).

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

constexpr const char *k_context_key = "rivo-automation-context";

WebKitWebView *on_create_web_view(WebKitAutomationSession *, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session, gpointer view) {
  const auto *context = static_cast<const app::ApplicationContext *>(
      g_object_get_data(G_OBJECT(view), k_context_key));
  const auto &package = context->package;
  auto *info = webkit_application_info_new();
  webkit_application_info_set_name(info, package.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(package.version.major),
                                      static_cast<guint64>(package.version.minor),
                                      static_cast<guint64>(package.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect_object(session, "create-web-view", G_CALLBACK(on_create_web_view), view,
                          GConnectFlags{});
}

} // namespace

void accept_automation(WebKitWebContext *context, WebKitWebView *view,
                       const app::ApplicationContext &app_context) {
  // The application context lives until the process ends; the view may go first (Close Window),
  // so the handlers are tied to the view and disconnected with it.
  g_object_set_data(G_OBJECT(view), k_context_key,
                    const_cast<app::ApplicationContext *>(&app_context));
  g_signal_connect_object(context, "automation-started", G_CALLBACK(on_automation_started), view,
                          GConnectFlags{});
}

} // namespace rivo::shell::gtk
