// Runs the real start-up with a context that cannot start: the argument says what is wrong.
//   throws: the generator fails while building the context
//   no-pages, no-window: the context lacks what every window shell needs
#include "app/run.hpp"

#include <stdexcept>
#include <string_view>

namespace rivo::pages {
const EmbeddedAssetTable &fixture_pages();
}

int main(int argc, char **argv) {
  const std::string_view fault = argc > 1 ? argv[1] : "throws";
  rivo::app::run_with([fault]() -> rivo::app::ApplicationContext {
    if (fault == "throws") throw std::runtime_error("the generator failed");
    auto context = rivo::app::generate_context(rivo::pages::fixture_pages());
    if (fault == "no-pages") context.pages = nullptr;
    if (fault == "no-window") context.config.windows.clear();
    return context;
  });
}
