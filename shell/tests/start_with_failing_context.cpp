// Runs the real start-up with a context generator that fails while building the context.
#include "app/run.hpp"

#include <stdexcept>

int main() {
  rivo::app::run_with(
      []() -> rivo::app::ApplicationContext { throw std::runtime_error("the generator failed"); });
}
