// The page reaches the bridge's handler only through a small relay the shell puts into a script
// world of its own. WebKit copies whatever is posted to a handler into the shell whole before any
// handler runs, so the page's own scripts must not see the handler at all: they hand text to the
// relay through DOM events (a string crosses between worlds without a copy), and the relay posts
// only the text the shell asks for.

#include "platform/gtk/gtk.shell.hpp"

#include <string>

namespace rivo::shell::gtk {

const char *const k_shell_world = "rivo-shell";

namespace {

// The event names are the page's too (pages/desktop/shell-bridge.ts). Every request is marked
// taken (preventDefault), which tells the page the relay is there. The script is a function of
// the bridge's longest call, which the message list gives.
constexpr const char *k_relay = R"JS(((longestCall) => {
  "use strict";
  const handlers = window.webkit.messageHandlers;
  const take = (name, receive) =>
    addEventListener(name, (event) => {
      event.preventDefault();
      receive(event.detail);
    });
  take("rivo-shell:hello", () => {});
  // The bridge: a call's JSON text goes to the shell, whose answer (JSON text holding the call's
  // id) comes back as it is. The page's bridge never sends a longer call.
  take("rivo-shell:call", (text) => {
    if (typeof text !== "string" || text.length > longestCall) return;
    handlers.bridge.postMessage(text).then(
      (answer) => dispatchEvent(new CustomEvent("rivo-shell:answer", { detail: String(answer) })),
      () => {},
    );
  });
}))JS";

} // namespace

void relay_page_messages(WebKitWebView *view) {
  const std::string script =
      std::string{k_relay} + "(" + std::to_string(Bridge::longest_call()) + ");";
  WebKitUserScript *relay = webkit_user_script_new_for_world(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, k_shell_world, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), relay);
  webkit_user_script_unref(relay);
}

} // namespace rivo::shell::gtk
