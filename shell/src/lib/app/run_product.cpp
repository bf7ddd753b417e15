// Kept apart from run_with so test entries link without the product's page table.
#include "app/run.hpp"

namespace rivo::app {

void run() {
  run_with([] { return generate_context(pages::embedded_pages()); });
}

} // namespace rivo::app
