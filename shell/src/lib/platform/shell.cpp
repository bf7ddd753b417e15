#include "platform/backend.hpp"

#include "pages/serving.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace rivo::shell {

// Defined by each executable: only the automation build allows WebDriver sessions.
extern const bool k_allow_automation;

ShellSettings build_settings() {
  // Only the product is a desktop application in full; the test build starts fresh every time.
  return {.allow_automation = k_allow_automation,
          .single_instance = !k_allow_automation,
          .remember_window = !k_allow_automation};
}

std::optional<Error> check_context(const app::ApplicationContext &context) {
  if (context.pages == nullptr) return Error{"no page files"};
  if (context.config.windows.empty()) return Error{"no window configured"};
  return std::nullopt;
}

std::string start_address() { return std::string(pages::k_origin) + "/"; }

namespace {

bool starts_without_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The origin itself, then nothing or the start of a path, query or fragment: "rivo://player.x/",
// "rivo://player:8/" and "rivo://player@elsewhere/" are other origins.
bool on_page_origin(std::string_view address) {
  if (!starts_without_case(address, pages::k_origin)) return false;
  const std::string_view rest = address.substr(pages::k_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

} // namespace

Destination navigation_destination(std::string_view address, bool link_click) {
  if (on_page_origin(address)) return Destination::page;
  const bool web =
      starts_without_case(address, "https://") || starts_without_case(address, "http://");
  return web && link_click ? Destination::browser : Destination::refused;
}

namespace {
const char *record_path() {
  return build_settings().allow_automation ? std::getenv("RIVO_SHELL_RECORD") : nullptr;
}
} // namespace

bool recording() { return record_path() != nullptr; }

void record(std::string_view line) {
  const char *path = record_path();
  if (path == nullptr) return;
  if (FILE *file = std::fopen(path, "a")) {
    std::fprintf(file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fclose(file);
  }
}

std::string already_open_sentence(const app::ApplicationContext &context) {
  return context.package.product_name + " is already open on this computer.";
}

void exit_with_status(int status) { std::exit(status); }

void exit_fatal(std::string_view message) {
  // One line, whatever the message holds: callers and tests read the first line only.
  std::string line(message);
  for (char &c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "rivo-player: %s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

namespace {

[[noreturn]] void fail(const std::string &description) {
  exit_fatal("fatal error: error while running the application: " + description);
}

} // namespace

void run_shell(const app::ApplicationContext &context) {
  try {
    window_backend shell(context, build_settings());
    const auto result = shell.run();
    if (const auto *error = std::get_if<Error>(&result)) fail(error->description);
    // Neither exit unwinds: the toolkit's objects stay alive until the process is gone, as
    // they would after any event loop.
    exit_with_status(std::get<int>(result));
  } catch (const std::exception &error) {
    fail(error.what());
  }
}

std::variant<int, Error> Shell::run() {
  if (auto error = check_context(m_context)) return *error;
  if (auto error = register_impl()) return *error;
  // The loop of a start that hands over only tells the running player to show its window.
  if (handing_over_impl()) return run_loop_impl();
  // Two players on one store would each delete what the other saved: the second one only says so.
  const auto access = open_store_impl();
  if (const auto *error = std::get_if<Error>(&access)) return *error;
  if (std::get<StoreAccess>(access) == StoreAccess::in_use) {
    const std::string sentence = already_open_sentence(m_context);
    std::fprintf(stderr, "rivo-player: %s\n", sentence.c_str());
    std::fflush(stderr);
    tell_already_open_impl(sentence);
    return k_status_already_open;
  }
  serve_pages_impl(pages::k_scheme, *m_context.pages);
  return run_loop_impl();
}

void Shell::started() {
  if (m_actions_installed) return;
  m_actions_installed = true;
  install_actions_impl();
}

void Shell::activated() {
  if (m_window_opened) {
    present_window_impl();
    return;
  }
  m_window_opened = true;
  open_window_impl(m_context.config.windows.front(), start_address());
}

} // namespace rivo::shell
