// "Keyboard Shortcuts": GTK's own shortcuts window, listing the keys the coach can use from the
// floor (the page's session key table, shared with the page) and the window's keys.

#include "platform/gtk/gtk.shell.hpp"

#include "platform/session_keys.hpp"

#include <string>
#include <string_view>

namespace rivo::shell::gtk {
namespace {

struct Shortcut {
  const char *accelerators; // GTK accelerator names, space-separated alternatives
  const char *title;
};

// The window's own keys, and the page's keys outside its session key table (Space, Escape).
struct Group {
  const char *title;
  std::initializer_list<Shortcut> own_after_table;
};

const Group k_groups[] = {
    {"Session",
     {
         {"space", "Play or pause"},
         {"Escape", "Stop all sound"},
     }},
    // In a gap nothing plays: the same keys act at once, without a second press.
    {"In the gap between routines",
     {
         {"Page_Down Right n", "Start the next routine now"},
         {"b period space", "Hold or resume the countdown"},
     }},
    {"Coach View and sound", {}},
    {"Queue",
     {
         {"Tab", "Choose a routine (and every other control)"},
         {"Up Down", "Choose the routine above or below"},
         {"Return", "Play the chosen routine"},
         {"<Alt>Up <Alt>Down", "Move the chosen routine up or down"},
     }},
    {"Window",
     {
         {"F11", "Toggle full screen"},
         {"<Control>plus", "Zoom in"},
         {"<Control>minus", "Zoom out"},
         {"<Control>0", "Normal size"},
         {"<Control>m", "Minimize"},
         {"<Control>question F1", "Keyboard shortcuts"},
         {"<Control>w", "Close window"},
         {"<Control>q", "Quit"},
     }},
};

std::string property(const char *name, const std::string &value) {
  return "<property name=\"" + std::string{name} + "\">" + value + "</property>";
}

// Accelerator names hold '<' and '>'; the titles come from the page's key table.
std::string escaped(const char *text) {
  std::string out;
  for (const char *c = text; *c != '\0'; ++c) {
    switch (*c) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    default:
      out += *c;
    }
  }
  return out;
}

std::string shortcut_xml(const char *accelerators, const char *title) {
  return "<child><object class=\"GtkShortcutsShortcut\">" +
         property("accelerator", escaped(accelerators)) + property("title", escaped(title)) +
         "</object></child>";
}

} // namespace

std::string shortcuts_window_definition() {
  std::string xml = "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">" +
                    property("title", "Keyboard Shortcuts") + property("modal", "true") +
                    "<child><object class=\"GtkShortcutsSection\">" +
                    property("section-name", "player");
  for (const Group &group : k_groups) {
    xml += "<child><object class=\"GtkShortcutsGroup\">" + property("title", group.title);
    for (const SessionKeyRow &row : session_key_rows()) {
      if (std::string_view{row.group} == group.title)
        xml += shortcut_xml(row.accelerators, row.title);
    }
    for (const Shortcut &shortcut : group.own_after_table) {
      xml += shortcut_xml(shortcut.accelerators, shortcut.title);
    }
    xml += "</object></child>";
  }
  return xml + "</object></child></object></interface>";
}

void show_shortcuts_window(GtkWindow *parent) {
  const std::string xml = shortcuts_window_definition();
  const object_ptr<GtkBuilder> builder{gtk_builder_new_from_string(xml.c_str(), -1)};
  GtkWindow *window = GTK_WINDOW(gtk_builder_get_object(builder.get(), "shortcuts"));
  gtk_window_set_transient_for(window, parent);
  gtk_window_present(window);
}

} // namespace rivo::shell::gtk
