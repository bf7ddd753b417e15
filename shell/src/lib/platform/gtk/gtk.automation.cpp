// Lets WebKitWebDriver drive the one window (the automation build only).

#include "platform/gtk/gtk.shell.hpp"

namespace rivo::shell::gtk {
namespace {

struct AutomationTarget {
  WebKitWebView *view;
  const app::ApplicationContext *context;
};

WebKitWebView *on_create_web_view(WebKitAutomationSession *, gpointer target) {
  return static_cast<AutomationTarget *>(target)->view;
}

void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session, gpointer data) {
  const auto &package = static_cast<AutomationTarget *>(data)->context->package;
  auto *info = webkit_application_info_new();
  webkit_application_info_set_name(info, package.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(package.version.major),
                                      static_cast<guint64>(package.version.minor),
                                      static_cast<guint64>(package.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

} // namespace

void accept_automation(WebKitWebContext *context, WebKitWebView *view,
                       const app::ApplicationContext &app_context) {
  auto *target = new AutomationTarget{view, &app_context};
  g_object_set_data_full(G_OBJECT(view), "rivo-automation-target", target,
                         [](gpointer t) { delete static_cast<AutomationTarget *>(t); });
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

} // namespace rivo::shell::gtk
