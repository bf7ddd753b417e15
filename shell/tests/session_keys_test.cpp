// The shell's "Keyboard Shortcuts" window against the page's session key table: every page key
// is listed under its action, and each GTK key name is the key the page listens for.

#include "platform/gtk/gtk.shell.hpp"
#include "platform/session_keys.hpp"

#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct PageKey {
  std::string key; // the page's KeyboardEvent.key
  std::string gtk;
};

struct PageRow {
  std::string action, group, title;
  std::vector<PageKey> keys;
};

std::vector<PageRow> page_table() {
  g_autoptr(JsonParser) parser = json_parser_new();
  GError *error = nullptr;
  if (!json_parser_load_from_file(parser, RIVO_SESSION_KEYS, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  std::vector<PageRow> rows;
  JsonArray *table = json_node_get_array(json_parser_get_root(parser));
  for (guint i = 0; i < json_array_get_length(table); ++i) {
    JsonObject *row = json_array_get_object_element(table, i);
    PageRow page_row{json_object_get_string_member(row, "action"),
                     json_object_get_string_member(row, "group"),
                     json_object_get_string_member(row, "title"),
                     {}};
    JsonArray *keys = json_object_get_array_member(row, "keys");
    for (guint k = 0; k < json_array_get_length(keys); ++k) {
      JsonObject *key = json_array_get_object_element(keys, k);
      page_row.keys.push_back(
          {json_object_get_string_member(key, "key"), json_object_get_string_member(key, "gtk")});
    }
    rows.push_back(page_row);
  }
  return rows;
}

// The page's names of the keys that are not characters, as GTK names them.
const std::map<std::string, std::string> k_named_keys = {
    {"PageDown", "Page_Down"}, {"PageUp", "Page_Up"}, {"ArrowRight", "Right"},
    {"ArrowLeft", "Left"},     {"F5", "F5"},
};

// The window's accelerators for a row: its keys that GTK has a name for.
std::string accelerators_of(const PageRow &row) {
  std::string accelerators;
  for (const PageKey &key : row.keys) {
    if (key.gtk.empty()) continue;
    accelerators += (accelerators.empty() ? "" : " ") + key.gtk;
  }
  return accelerators;
}

std::string character_of(const std::string &gtk_name) {
  const gunichar c = gdk_keyval_to_unicode(gdk_keyval_from_name(gtk_name.c_str()));
  if (c == 0) return {};
  char utf8[8] = {};
  g_unichar_to_utf8(c, utf8);
  return utf8;
}

TEST(SessionKeys, EachGtkNameIsThePagesKey) {
  const std::vector<PageRow> table = page_table();
  ASSERT_FALSE(table.empty());
  for (const PageRow &row : table) {
    for (const PageKey &key : row.keys) {
      SCOPED_TRACE(row.action + ": " + key.key + " as " + key.gtk);
      if (key.gtk.empty()) continue; // GTK names no such key; the window leaves it out
      const auto named = k_named_keys.find(key.key);
      if (named != k_named_keys.end()) {
        EXPECT_EQ(key.gtk, named->second);
      } else {
        EXPECT_EQ(character_of(key.gtk), key.key);
      }
      guint keyval = 0;
      GdkModifierType modifiers{};
      EXPECT_TRUE(gtk_accelerator_parse(key.gtk.c_str(), &keyval, &modifiers));
    }
  }
}

TEST(SessionKeys, TheShellsRowsAreThePagesTable) {
  const std::vector<PageRow> table = page_table();
  const auto rows = rivo::shell::session_key_rows();
  ASSERT_EQ(rows.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].action);
    EXPECT_EQ(rows[i].action, table[i].action);
    EXPECT_EQ(rows[i].group, table[i].group);
    EXPECT_EQ(rows[i].title, table[i].title);
    EXPECT_EQ(rows[i].accelerators, accelerators_of(table[i]));
  }
}

// A row under a heading the window does not have would vanish from the list unseen.
TEST(SessionKeys, TheWindowListsEveryRow) {
  const std::string xml = rivo::shell::gtk::shortcuts_window_definition();
  for (const PageRow &row : page_table()) {
    SCOPED_TRACE(row.action);
    const std::string shown = "<property name=\"accelerator\">" + accelerators_of(row) +
                              "</property><property name=\"title\">" + row.title + "</property>";
    const std::size_t at = xml.find(shown);
    ASSERT_NE(at, std::string::npos);
    const std::size_t heading =
        xml.rfind("<property name=\"title\">" + row.group + "</property>", at);
    const std::size_t group_start = xml.rfind("GtkShortcutsGroup", at);
    EXPECT_NE(heading, std::string::npos);
    EXPECT_GT(heading, group_start);
  }
}

} // namespace
