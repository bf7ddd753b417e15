#pragma once
// The plain HTTP side of the remote's port: how long a request may take and how many may be open
// at once, so that no peer can make the player hold sockets, and which requests are refused from
// their headers alone. Pure: times are handed in.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rivo::remote {

/// A request's headers must be in within this of its connection opening (a phone sends them at
/// once).
inline constexpr std::int64_t k_header_deadline_ms = 5'000;
/// Its answer must be written within this of the headers (the phone page is a few hundred KB).
inline constexpr std::int64_t k_answer_deadline_ms = 30'000;
/// Open requests at once, from every address and from one: eight phones loading the page fit.
inline constexpr std::size_t k_most_open_requests = 64;
inline constexpr std::size_t k_most_open_requests_per_address = 16;
/// Connections the system holds before the player accepts them: room for a burst of hostile
/// ones, so that each is refused or timed out by the player instead of waiting unseen.
inline constexpr int k_waiting_connections = 128;
/// The longest body read at all; nothing on the port takes one, so this only lets a small one be
/// answered as usual.
inline constexpr std::uint64_t k_longest_body = 1024;

/// Open requests and their deadlines, keyed by the caller's id.
class RequestWatch {
public:
  /// Whether a new connection may be served now; an admitted one is watched until done().
  bool admit(std::uint64_t id, const std::string &address, std::int64_t now_ms);
  /// Its headers are in: the answer deadline starts.
  void headers_read(std::uint64_t id, std::int64_t now_ms);
  void done(std::uint64_t id);
  struct Overdue {
    std::uint64_t id;
    bool headers_read; // false: it is answered 408; true: its answer is under way and cut off
    bool operator==(const Overdue &) const = default;
  };
  /// The requests past their deadline, no longer watched: the caller drops their connections.
  std::vector<Overdue> overdue(std::int64_t now_ms);
  std::size_t open() const { return m_open.size(); }

private:
  struct Open {
    std::string address;
    std::int64_t deadline_ms;
    bool headers_read = false;
  };
  std::map<std::uint64_t, Open> m_open;
  std::map<std::string, std::size_t, std::less<>> m_per_address;
};

/// How a request is refused from its headers: a status and a one-line reason.
struct EarlyRefusal {
  int status;
  std::string_view reason;
  bool operator==(const EarlyRefusal &) const = default;
};

inline constexpr EarlyRefusal k_body_too_large{413, "no request body is taken here"};
inline constexpr EarlyRefusal k_body_not_allowed{400, "a request body does not belong here"};
inline constexpr EarlyRefusal k_too_busy{503, "too many open requests"};
inline constexpr EarlyRefusal k_too_slow{408, "the request took too long"};

/// Refuses a body from the headers: `content_length` as announced (nothing without the header),
/// `chunked` for any Transfer-Encoding. GET and HEAD take none; others only a small one.
std::optional<EarlyRefusal> body_refusal(std::string_view method,
                                         std::optional<std::uint64_t> content_length, bool chunked);

/// The bytes of a whole HTTP answer for a refusal made before libsoup answers: status line,
/// `Connection: close`, and the reason as its text body.
std::string raw_refusal(const EarlyRefusal &refusal);

} // namespace rivo::remote
