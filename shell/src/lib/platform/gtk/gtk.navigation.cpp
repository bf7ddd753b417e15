// Keeps the window on the page origin: a navigation anywhere else is refused, and a web link the
// user clicked opens in the system browser instead. A page that leaves would take the session
// with it.

#include "platform/gtk/gtk.shell.hpp"

#include <string>

namespace rivo::shell::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView *view, WebKitPolicyDecision *decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Responses and downloads only follow a navigation that was already let through.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char *address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool link_click =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action);
  const Destination destination = navigation_destination(address ? address : "", link_click);
  // The page itself never opens a second window.
  if (destination == Destination::page && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  if (recording()) {
    record(std::string("navigation: ") + (address ? address : "") +
           (destination == Destination::browser ? " -> browser" : " -> refused"));
  }
  if (destination == Destination::browser) {
    open_in_browser(GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view))), address);
  }
  return TRUE;
}

} // namespace

void keep_on_page_origin(WebKitWebView *view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

} // namespace rivo::shell::gtk
