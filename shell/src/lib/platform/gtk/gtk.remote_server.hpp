#pragma once
// The phone remote's listener: the phone page and the live channel at /ws on one port of every
// IPv4 address, only while it is switched on. The checks are plain data (remote/); this side
// only carries bytes between libsoup and them.

#include "pages/asset_table.hpp"
#include "platform/gtk/gtk.compat.hpp"
#include "remote/handshake.hpp"
#include "remote/phone_message.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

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
  std::size_t phones() const { return m_phones.size(); }

private:
  struct Phone {
    remote::PhoneKind kind;
    remote::CommandBudget budget;
  };

  static void on_file(SoupServer *, SoupServerMessage *message, const char *path, GHashTable *,
                      gpointer self);
  static void on_handshake(SoupServer *, SoupServerMessage *message, const char *path,
                           GHashTable *query, gpointer self);
  static void on_paired(SoupServer *, SoupServerMessage *message, const char *,
                        SoupWebsocketConnection *connection, gpointer self);
  static void on_message(SoupWebsocketConnection *connection, gint type, GBytes *bytes,
                         gpointer self);
  static void on_closed(SoupWebsocketConnection *connection, gpointer self);

  void answer_file(SoupServerMessage *message, const char *path) const;
  void check(SoupServerMessage *message, const char *path, GHashTable *query);
  void pair(SoupServerMessage *message, SoupWebsocketConnection *connection);
  void receive(SoupWebsocketConnection *connection, gint type, GBytes *bytes);
  void forget(SoupWebsocketConnection *connection);
  void close_all(gushort code, const char *reason);

  const pages::EmbeddedAssetTable &m_pages;
  Commands m_commands;
  SoupServer *m_server = nullptr;
  remote::PairingCodes m_codes;
  remote::WrongCodeLimiter m_limiter;
  std::map<SoupWebsocketConnection *, Phone> m_phones; // each holds one reference
  std::string m_state;
};

} // namespace rivo::shell::gtk
