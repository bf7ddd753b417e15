#pragma once
// The phone remote's listener: the phone page and the live channel at /ws on one port of every
// IPv4 address, only while it is switched on. The checks are plain data (remote/); this side
// only carries bytes between libsoup and them.

#include "pages/asset_table.hpp"
#include "platform/gtk/gtk.compat.hpp"
#include "platform/gtk/gtk.remote_channel.hpp"
#include "remote/handshake.hpp"
#include "remote/phone_message.hpp"
#include "remote/request_watch.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rivo::shell::gtk {

class RemoteServer {
public:
  /// Hands a phone's command to the player; `answer` gets the page's outcome word.
  using Commands =
      std::function<void(remote::PhoneCommand, std::function<void(std::string_view)> answer)>;

  /// `pages` outlives the server.
  RemoteServer(const pages::EmbeddedAssetTable &pages, Commands commands);
  ~RemoteServer();
  RemoteServer(const RemoteServer &) = delete;
  RemoteServer &operator=(const RemoteServer &) = delete;

  /// Listens on `port` of every IPv4 address (again, when it already listens); an error text
  /// when the port cannot be had.
  std::optional<std::string> listen(int port);
  /// Closes every phone and the port.
  void stop();
  bool listening() const { return m_server != nullptr; }
  /// The codes phones pair with; `revoke` closes every phone paired with the old ones.
  void use_codes(remote::PairingCodes codes, bool revoke);
  /// The player's latest state message, sent to every phone now and to each new one.
  void publish(std::string state);
  /// Phones paired now (not those saying goodbye).
  std::size_t phones() const;

private:
  struct Phone {
    std::unique_ptr<PhoneChannel> channel;
    remote::PhoneKind kind;
    remote::CommandBudget budget;
  };

  static void on_file(SoupServer *, SoupServerMessage *message, const char *path, GHashTable *,
                      gpointer self);
  static void on_handshake(SoupServer *, SoupServerMessage *message, const char *path,
                           GHashTable *query, gpointer self);
  static void on_request_started(SoupServer *, SoupServerMessage *message, gpointer self);
  static void on_request_ended(SoupServer *, SoupServerMessage *message, gpointer self);
  static void on_got_headers(SoupServerMessage *message, gpointer self);
  static void on_upgraded(SoupServerMessage *message, gpointer self);
  static gboolean on_tick(gpointer self);
  static gboolean on_refusing(gpointer self);

  void answer_file(SoupServerMessage *message, const char *path) const;
  void check(SoupServerMessage *message, const char *path, GHashTable *query);
  void watch(SoupServerMessage *message);
  void headers_in(SoupServerMessage *message);
  void forget_request(SoupServerMessage *message);
  void drop_request(SoupServerMessage *message, const remote::EarlyRefusal *refusal);
  void drop_overdue();
  void refuse_pending();
  void pair(SoupServerMessage *message);
  void receive(std::uint64_t phone, std::string text);
  void send(std::uint64_t phone, std::string_view text, remote::SendQueue::Kind kind);
  void forget(std::uint64_t phone);
  void close_all(gushort code, const char *reason);

  const pages::EmbeddedAssetTable &m_pages;
  Commands m_commands;
  SoupServer *m_server = nullptr;
  guint m_tick = 0;
  guint m_refusing = 0;
  // Over the cap (answered on the next turn), or not yet set up when due to be dropped.
  std::vector<std::pair<std::uint64_t, const remote::EarlyRefusal *>> m_refused;
  remote::PairingCodes m_codes;
  remote::WrongCodeLimiter m_limiter;
  remote::RequestWatch m_watch;
  std::map<std::uint64_t, SoupServerMessage *> m_requests; // each holds one reference
  std::uint64_t m_last_request = 0;
  std::shared_ptr<std::size_t> m_lingering = std::make_shared<std::size_t>(0);
  std::map<std::uint64_t, Phone> m_phones;
  std::uint64_t m_last_phone = 0;
  std::string m_state;
};

} // namespace rivo::shell::gtk
