/*
 * Checks a typed project address and key, and turns the result into the key file text, the pages'
 * content policy and a script for the page. Typed values pass through read_backend_entry, which
 * gives either a rebuilt origin with its key or a sentence to show the coach. read_backend_memory
 * sends the file's values through the same check, so an edited file meets the same rules as
 * typing. content_policy puts the origin in unescaped, and so relies on a CloudBackend that came
 * through that check.
 */
#include "app/cloud_backend.hpp"
#include "text/ini.hpp"

#include "remote/flat_json.hpp"

#include <algorithm>
#include <cctype>

namespace rivo::app {
namespace {

constexpr std::string_view k_group = "backend";
constexpr std::string_view k_url_key = "NEXT_PUBLIC_SUPABASE_URL";
constexpr std::string_view k_anon_key = "NEXT_PUBLIC_SUPABASE_ANON_KEY";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// A space, semicolon, slash or @ is outside this set, which keeps the origin a single source in
// the content policy and rules out paths and user names.
bool is_host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// Line breaks are outside this set, so a key stays on its own line in the key file.
bool is_key_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Plain http would carry the coach's password in the clear; only this computer may be spoken to
// so (a project run locally).
bool is_loopback(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

constexpr const char *k_form_hint =
    "Enter the project's address as https://<project>.supabase.co, without a path.";

} // namespace

std::variant<CloudBackend, std::string> read_backend_entry(std::string_view address,
                                                           std::string_view key) {
  address = trimmed(address);
  key = trimmed(key);
  if (address.empty()) return std::string("Enter the project's address.");
  const std::string lower = lowered(address);
  std::string_view rest = lower;
  std::string scheme;
  for (const std::string_view candidate : {"https://", "http://"}) {
    if (rest.substr(0, candidate.size()) == candidate) {
      scheme = candidate.substr(0, candidate.size() - 3);
      rest.remove_prefix(candidate.size());
      break;
    }
  }
  if (scheme.empty()) return std::string(k_form_hint);
  // One closing slash is forgiven; a slash still left after this fails the host or port check.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);

  std::string_view host = rest;
  std::string_view port;
  // The IPv6 loopback is taken first because its own colons would otherwise be read as the start
  // of a port.
  if (host.substr(0, 5) == "[::1]") {
    port = host.substr(5);
    host = host.substr(0, 5);
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    // The port keeps its colon so the origin can be joined as it stands: localhost:8000 splits
    // into localhost and :8000.
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  // The empty test comes first because front and back need a character to look at. Brackets are
  // not host characters, so [::1] is accepted by name.
  const bool host_ok =
      !host.empty() && host.size() <= 253 &&
      (host == "[::1]" || (std::all_of(host.begin(), host.end(), is_host_char) &&
                           host.front() != '.' && host.front() != '-' && host.back() != '.'));
  if (!host_ok) return std::string(k_form_hint);
  if (!port.empty()) {
    const std::string_view digits = port.substr(1);
    int value = 0;
    // Five digits at most keep the value within an int (99999 at worst) until the range check; a
    // colon with no digits is refused too.
    if (digits.empty() || digits.size() > 5) return std::string(k_form_hint);
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::string(k_form_hint);
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::string(k_form_hint);
  }
  if (scheme == "http" && !is_loopback(host)) {
    return std::string("The address must start with https:// (plain http only on this computer).");
  }

  if (key.empty()) return std::string("Enter the project's public key.");
  if (key.size() > k_longest_anon_key || !std::all_of(key.begin(), key.end(), is_key_char)) {
    return std::string("That is not a public key: copy the project's anon or publishable key.");
  }
  return CloudBackend{scheme + "://" + std::string(host) + std::string(port), std::string(key)};
}

KeptBackend read_backend_memory(std::string_view text) {
  const text::IniText ini = text::read_ini(text);
  const std::string url{text::ini_value(ini, k_group, k_url_key).value_or("")};
  const std::string key{text::ini_value(ini, k_group, k_anon_key).value_or("")};
  // Empty values, a missing line and a malformed address all give a reason text here, which is
  // dropped and read as local only.
  const auto entry = read_backend_entry(url, key);
  if (const auto *backend = std::get_if<CloudBackend>(&entry)) return *backend;
  return std::nullopt;
}

std::string write_backend_memory(const KeptBackend &kept) {
  std::string text = "[" + std::string(k_group) + "]\n";
  text += std::string(k_url_key) + "=" + (kept ? kept->origin : "") + "\n";
  text += std::string(k_anon_key) + "=" + (kept ? kept->anon_key : "") + "\n";
  return text;
}

std::string content_policy(const KeptBackend &backend) {
  std::string connect = "connect-src 'self'";
  if (backend) connect += " " + backend->origin;
  return "default-src 'self'; script-src 'self'; style-src 'self'; "
         // Style attributes only (Preact's style props): they cannot run code, and with images
         // and fonts held to the origin, CSS cannot reach out.
         "style-src-attr 'unsafe-inline'; img-src 'self'; font-src 'self'; "
         "media-src 'self' blob:; " +
         connect + "; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";
}

std::string backend_script(const KeptBackend &backend) {
  const std::string value = backend
                                ? "Object.freeze({ url: " + remote::json_string(backend->origin) +
                                      ", anonKey: " + remote::json_string(backend->anon_key) + " })"
                                : std::string("null");
  // The property can be neither reassigned nor redefined, and the object is frozen, so page code
  // that runs later sees the same backend.
  return "Object.defineProperty(window, \"__rivoBackend\", { value: " + value +
         ", configurable: false, writable: false });";
}

} // namespace rivo::app
