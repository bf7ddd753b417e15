/*
 * Assembles the application context from the compiled-in constants and the caller's page table.
 * The version text and the window labels are checked on the way, and a bad one throws before any
 * context is returned.
 */
#include "app/context.hpp"

#include <stdexcept>

namespace rivo::app {
namespace {

constexpr std::string_view k_product_name = "RIVO Player";
constexpr std::string_view k_version = "0.1.0";
constexpr std::string_view k_identifier = "ruv.ovorodaviz.azediru";

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.title = "RIVO Player";
  window.inner_width = 800;
  window.inner_height = 600;
  return window;
}

// Accepts ASCII letters, digits and "-_/:" only; an empty label is refused.
bool is_window_label(std::string_view label) {
  if (label.empty()) return false;
  for (const char c : label) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '/' || c == ':';
    if (!ok) return false;
  }
  return true;
}

} // namespace

ApplicationContext generate_context(const pages::EmbeddedAssetTable &pages) {
  const auto version = parse_semantic_version(k_version);
  if (!version) throw std::runtime_error("malformed version text");

  ApplicationContext context;
  context.config.identifier = k_identifier;
  context.config.windows.push_back(main_window());
  for (const auto &window : context.config.windows) {
    if (!is_window_label(window.label)) throw std::runtime_error("malformed window label");
  }

  context.package.product_name = k_product_name;
  context.package.version = *version;
  // The text is kept beside its parsed form, both from the same constant, so they cannot disagree.
  context.package.version_text = k_version;
  context.icon_page = "/icon.png";
  // Only the address is kept, so the table must outlive the context and its copies.
  context.pages = &pages;
  return context;
}

} // namespace rivo::app
