// "Keyboard Shortcuts": GTK's own shortcuts window, listing the keys the coach can use from the
// floor (the page's session keys) and the window's keys. Built from a table so a new key is one
// row.

#include "platform/gtk/gtk.shell.hpp"

#include <string>

namespace rivo::shell::gtk {
namespace {

struct Shortcut {
  const char *accelerators; // GTK accelerator names, space-separated alternatives
  const char *title;
};

struct Group {
  const char *title;
  std::initializer_list<Shortcut> shortcuts;
};

// The session keys are the page's; these rows must follow them.
const Group k_groups[] = {
    {"Session",
     {
         {"Page_Down Right", "Start or resume; next routine (press twice while one plays)"},
         {"Page_Up Left", "Previous routine (press twice while one plays)"},
         {"b period", "Pause or resume (press twice while a routine plays)"},
         {"n", "Next routine (press twice while one plays)"},
         {"p", "Previous routine (press twice while one plays)"},
         {"space", "Play or pause"},
         {"Escape", "Stop all sound"},
     }},
    // In a gap nothing plays: the same keys act at once, without a second press.
    {"In the gap between routines",
     {
         {"Page_Down Right n", "Start the next routine now"},
         {"b period space", "Hold or resume the countdown"},
     }},
    {"Coach View and sound",
     {
         {"F5 f", "Open or close the Coach View"},
         {"m", "Mute or unmute"},
         {"plus", "Volume up 5 %"},
         {"minus", "Volume down 5 %"},
     }},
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

// Accelerator names hold '<' and '>'; titles hold none of XML's special characters.
std::string escaped(const char *text) {
  std::string out;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == '<') {
      out += "&lt;";
    } else if (*c == '>') {
      out += "&gt;";
    } else {
      out += *c;
    }
  }
  return out;
}

std::string window_definition() {
  std::string xml = "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">" +
                    property("title", "Keyboard Shortcuts") + property("modal", "true") +
                    "<child><object class=\"GtkShortcutsSection\">" +
                    property("section-name", "player");
  for (const Group &group : k_groups) {
    xml += "<child><object class=\"GtkShortcutsGroup\">" + property("title", group.title);
    for (const Shortcut &shortcut : group.shortcuts) {
      xml += "<child><object class=\"GtkShortcutsShortcut\">" +
             property("accelerator", escaped(shortcut.accelerators)) +
             property("title", escaped(shortcut.title)) + "</object></child>";
    }
    xml += "</object></child>";
  }
  return xml + "</object></child></object></interface>";
}

} // namespace

void show_shortcuts_window(GtkWindow *parent) {
  const std::string xml = window_definition();
  const object_ptr<GtkBuilder> builder{gtk_builder_new_from_string(xml.c_str(), -1)};
  GtkWindow *window = GTK_WINDOW(gtk_builder_get_object(builder.get(), "shortcuts"));
  gtk_window_set_transient_for(window, parent);
  gtk_window_present(window);
}

} // namespace rivo::shell::gtk
