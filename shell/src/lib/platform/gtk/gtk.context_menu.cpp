// The web view's context menu keeps only what edits or copies text. Back, Forward, Stop and
// Reload (which ends a running session), link and media items have no place in the player; a
// menu with nothing left does not open.

#include "platform/gtk/gtk.shell.hpp"

#include <string>
#include <vector>

namespace rivo::shell::gtk {
namespace {

// Filters the web view's context menu at the moment WebKit offers it. The signal handler notes the
// offered items when recording, trims the menu in place, and suppresses it when nothing is left.
// One table decides what stays and also gives log names; the other serves the log alone. Menus are
// walked through a copied list, since removal changes the menu's own. The developer tools choice
// travels as the signal's user data, so no state is held here.
struct Action {
  WebKitContextMenuAction action;
  const char *name;
};

// What a text field or a selection offers.
const Action k_kept[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "paste-plain"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "select-all"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "emoji"},
    {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, "input-methods"},
    {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, "unicode"},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "spelling-guess"},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "no-guesses"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "ignore-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "learn-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, "ignore-grammar"},
};

// Named for the record only; every one of them is dropped.
const Action k_dropped[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "back"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "forward"},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, "stop"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "reload"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "open-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "open-link-in-new-window"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "download-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "copy-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, "inspect-element"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, "custom"},
};

// An action found in neither table is still logged, by its number: a value of 999 would read
// "action-999".
std::string name_of(WebKitContextMenuItem *item) {
  if (webkit_context_menu_item_is_separator(item)) return "-";
  const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
  for (const auto &known : k_kept) {
    if (known.action == action) return known.name;
  }
  for (const auto &known : k_dropped) {
    if (known.action == action) return known.name;
  }
  return "action-" + std::to_string(static_cast<int>(action));
}

// Works as an allow list, so an action missing from k_kept is dropped. Separators pass here
// because whether one is needed depends on its neighbours, which trim settles afterwards.
bool kept(WebKitContextMenuItem *item, bool developer_tools) {
  if (webkit_context_menu_item_is_separator(item)) return true;
  const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
  // Tested before the table, which has no entry for it: the flag alone decides.
  if (action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) return developer_tools;
  for (const auto &known : k_kept) {
    if (known.action == action) return true;
  }
  return false;
}

// Copies the pointers so that a caller can remove items while looping. Walking the menu's own
// GList would step through nodes that the removal unlinks. The pointers are borrowed, not owned.
std::vector<WebKitContextMenuItem *> items_of(WebKitContextMenu *menu) {
  std::vector<WebKitContextMenuItem *> items;
  for (GList *node = webkit_context_menu_get_items(menu); node; node = node->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));
  }
  return items;
}

std::string names_of(WebKitContextMenu *menu) {
  std::string names;
  for (WebKitContextMenuItem *item : items_of(menu)) {
    names += (names.empty() ? "" : " ") + name_of(item);
  }
  return names;
}

// Drops what is not kept, then the separators left at either end or next to each other.
void trim(WebKitContextMenu *menu, bool developer_tools) {
  for (WebKitContextMenuItem *item : items_of(menu)) {
    if (!kept(item, developer_tools)) webkit_context_menu_remove(menu, item);
  }
  bool after_item = false;
  // With "- cut - - copy -", the first separator goes because no item precedes it, and the fourth
  // entry goes because it follows a separator. The last one survives this loop, since nothing
  // shows yet that it ends the menu.
  for (WebKitContextMenuItem *item : items_of(menu)) {
    const bool separator = webkit_context_menu_item_is_separator(item);
    // The kind was read above, before the removal, which may free the item.
    if (separator && !after_item) webkit_context_menu_remove(menu, item);
    after_item = !separator;
  }
  // Listed afresh, because the earlier copy may hold removed items. One check is enough: the loop
  // leaves no two separators together.
  const auto rest = items_of(menu);
  if (!rest.empty() && webkit_context_menu_item_is_separator(rest.back())) {
    webkit_context_menu_remove(menu, rest.back());
  }
}

gboolean on_context_menu(WebKitWebView *, WebKitContextMenu *menu, WebKitHitTestResult *,
                         gpointer developer_tools) {
  // Taken before trim, which changes this same menu; afterwards the dropped items could no longer
  // be named.
  const std::string offered = recording() ? names_of(menu) : "";
  trim(menu, GPOINTER_TO_INT(developer_tools) != 0);
  const bool empty = webkit_context_menu_get_n_items(menu) == 0;
  if (recording()) {
    record("menu: " + offered + " | shown: " + (empty ? "nothing" : names_of(menu)));
  }
  return empty; // TRUE: no menu at all
}

} // namespace

void trim_context_menu(WebKitWebView *view, bool developer_tools) {
  // The flag is packed into the pointer itself, so there is nothing to free when the view goes.
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu),
                   GINT_TO_POINTER(developer_tools ? 1 : 0));
}

} // namespace rivo::shell::gtk
