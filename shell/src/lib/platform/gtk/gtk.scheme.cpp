// Serves the embedded pages on the private scheme. Requests are answered from memory only; the
// one exception is the audio a routine's export hands over (gtk.export.cpp).

#include "pages/serving.hpp"
#include "platform/gtk/gtk.compat.hpp"
#include "platform/gtk/gtk.shell.hpp"

#include <libsoup/soup.h>

#include <string>

namespace rivo::shell::gtk {
namespace {

void answer(WebKitURISchemeRequest *request, gpointer user_data) {
  // A piece of a routine's audio on its way to an export, not a page.
  if (take_export_piece(request)) return;
  const auto &table = *static_cast<const pages::EmbeddedAssetTable *>(user_data);
  pages::Response response =
      pages::serve_request(table, webkit_uri_scheme_request_get_uri(request));

  // The body moves into GBytes without a copy; GLib frees it when WebKit is done.
  auto *body = new std::vector<std::uint8_t>(std::move(response.body));
  const bytes_ptr bytes{g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer b) { delete static_cast<std::vector<std::uint8_t> *>(b); }, body)};
  object_ptr<GInputStream> stream{g_memory_input_stream_new_from_bytes(bytes.get())};
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));

  object_ptr<WebKitURISchemeResponse> reply{webkit_uri_scheme_response_new(stream.get(), length)};
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  // The policy names the backend the coach set, so it travels with each answer, not in the pages.
  if (const std::string &policy = page_content_policy(); !policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  for (const auto &[name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

} // namespace

void register_page_scheme(WebKitWebContext *context, std::string_view scheme_name,
                          const pages::EmbeddedAssetTable &table) {
  // The C calls need a terminated string, which a string_view does not promise.
  const std::string scheme(scheme_name);
  // WebKit keeps the bare address with no release function, so the table must outlive the context.
  // The cast only fits the C signature; the callback reads the table as const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<pages::EmbeddedAssetTable *>(&table), nullptr);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  // Marked secure so that pages on it are not treated as insecure content.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace rivo::shell::gtk
