#pragma once
// The club's cloud backend as the coach sets it in Settings, kept in a small key file beside the
// remote's:
//
//   [backend]
//   NEXT_PUBLIC_SUPABASE_URL=https://abc.supabase.co
//   NEXT_PUBLIC_SUPABASE_ANON_KEY=eyJ...
//
// Both values empty means the coach chose local only; no file means the page build's own keys.
// Pure text in and out; the toolkit side reads the file, asks the service and writes it.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rivo::app {

struct CloudBackend {
  /// scheme://host[:port], nothing else: it goes into the pages' content policy.
  std::string origin;
  std::string anon_key;
};

/// What the coach chose: a project, local only (nothing), or no choice yet (the file is absent).
using KeptBackend = std::optional<CloudBackend>;

/// The longest public key taken; the service's are a few hundred characters.
inline constexpr std::size_t k_longest_anon_key = 4096;

/// The address and key as typed, checked for their form, or the coach's reason why not. Only
/// https is taken, except plain http on this computer's own loopback address.
std::variant<CloudBackend, std::string> read_backend_entry(std::string_view address,
                                                           std::string_view key);

/// The kept choice from the key file text: a project, or local only. A damaged value is local
/// only, never some other address.
KeptBackend read_backend_memory(std::string_view text);

/// The key file text for `kept` (nothing: local only), which read_backend_memory reads back.
std::string write_backend_memory(const KeptBackend &kept);

/// The pages' content security policy, naming the backend's origin when there is one.
std::string content_policy(const KeptBackend &backend);

/// A script that hands the page the backend it uses (null: local only), as a frozen object.
std::string backend_script(const KeptBackend &backend);

} // namespace rivo::app
