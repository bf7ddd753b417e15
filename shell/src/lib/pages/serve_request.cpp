/*
 * Answers a request by cutting the URL down to its path, looking the file up and labelling its
 * bytes. The host is dropped without being compared.
 */
#include "pages/serving.hpp"

namespace rivo::pages {

Response serve_request(const EmbeddedAssetTable &table, std::string_view url) {
  // Query strings and fragments never pick a different file.
  url = url.substr(0, url.find_first_of("?#"));

  std::string_view path = url;
  if (const auto scheme_end = path.find("://"); scheme_end != std::string_view::npos) {
    path.remove_prefix(scheme_end + 3);
    // Without a slash after the host find returns npos; the cap then leaves an empty path, which
    // leads to the start page.
    path.remove_prefix(std::min(path.find('/'), path.size())); // the host
  }

  FoundAsset found = find_asset(table, path);
  Response response;
  if (!found.bytes) {
    response.status = 500;
    response.content_type = "text/plain";
    const std::string message = "asset not found: " + found.path;
    response.body.assign(message.begin(), message.end());
    return response;
  }
  // The type must be worked out before the bytes are moved into the body.
  response.content_type = content_type_for(found.path, *found.bytes);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(k_origin));
  response.body = std::move(*found.bytes);
  return response;
}

} // namespace rivo::pages
