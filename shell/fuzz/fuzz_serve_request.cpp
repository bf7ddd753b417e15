// Any URL on the private scheme must answer without crashing and from the table only: a 200 with
// the bytes of one of the table's files (the start page for anything unknown).
#include "pages/serving.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace rivo::pages {
const EmbeddedAssetTable &fixture_pages();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace rivo::pages;
  const std::string url =
      "rivo://player/" + std::string(reinterpret_cast<const char *>(data), size);
  const Response response = serve_request(fixture_pages(), url);
  if (response.status != 200) std::abort(); // the start page is always there

  bool from_table = false;
  for (const auto &entry : fixture_pages().entries()) {
    const auto bytes = decompress_asset(fixture_pages(), entry.key);
    if (bytes && *bytes == response.body) {
      from_table = true;
      break;
    }
  }
  if (!from_table) std::abort();
  return 0;
}
