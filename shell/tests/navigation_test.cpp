// Where the window lets a navigation go: only the page origin stays in the view.

#include "platform/shell.hpp"

#include <gtest/gtest.h>

namespace {

using rivo::shell::Destination;
using rivo::shell::navigation_destination;

TEST(Navigation, KeepsTheViewOnThePageOrigin) {
  struct Case {
    const char *address;
    bool link_click;
    Destination expected;
  };
  const Case cases[] = {
      // The page origin, by script or by link.
      {"rivo://player/", false, Destination::page},
      {"rivo://player/login?next=%2F#form", true, Destination::page},
      {"rivo://player", false, Destination::page},
      {"rivo://player?x=1", false, Destination::page},
      {"RIVO://Player/signup", false, Destination::page},
      // Lookalikes of the origin are other origins.
      {"rivo://player.example/", true, Destination::refused},
      {"rivo://player:8080/", false, Destination::refused},
      {"rivo://player@127.0.0.1/", false, Destination::refused},
      {"rivo://other/", false, Destination::refused},
      {"rivo:/player/", false, Destination::refused},
      // Web addresses: a clicked link goes to the browser, a script's navigation nowhere.
      {"http://127.0.0.1:54321/", true, Destination::browser},
      {"HTTPS://example.org/help", true, Destination::browser},
      {"http://127.0.0.1:54321/", false, Destination::refused},
      {"https://example.org/", false, Destination::refused},
      // Nothing else leaves the player, clicked or not.
      {"file:///etc/passwd", true, Destination::refused},
      {"data:text/html,<p>x</p>", true, Destination::refused},
      {"javascript:alert(1)", true, Destination::refused},
      {"blob:rivo://player/1234", true, Destination::refused},
      {"about:blank", false, Destination::refused},
      {"httpx://example.org/", true, Destination::refused},
      {"", true, Destination::refused},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(navigation_destination(c.address, c.link_click), c.expected);
  }
}

} // namespace
