// Any bytes from a phone must be read without crashing, the same whether they come whole or in
// two pieces, and give no text message over the limit or outside UTF-8.
#include "remote/frames.hpp"
#include "remote/phone_message.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace rivo::remote;
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  FrameReader whole(k_longest_message);
  const auto events = whole.feed(bytes);

  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  FrameReader pieces(k_longest_message);
  auto split = pieces.feed(bytes.substr(0, cut));
  for (auto &event : pieces.feed(bytes.substr(cut))) split.push_back(std::move(event));
  if (split != events) std::abort();

  for (const auto &event : events) {
    if (event.kind != ChannelEvent::Kind::text) continue;
    if (event.payload.size() > k_longest_message || !is_utf8(event.payload)) std::abort();
  }
  if (whole.done() && !whole.feed(bytes).empty()) std::abort();
  return 0;
}
