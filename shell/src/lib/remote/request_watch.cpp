#include "remote/request_watch.hpp"

namespace rivo::remote {

bool RequestWatch::admit(std::uint64_t id, const std::string &address, std::int64_t now_ms) {
  if (m_open.size() >= k_most_open_requests) return false;
  auto &from_address = m_per_address[address];
  if (from_address >= k_most_open_requests_per_address) return false;
  ++from_address;
  m_open[id] = Open{address, now_ms + k_header_deadline_ms};
  return true;
}

void RequestWatch::headers_read(std::uint64_t id, std::int64_t now_ms) {
  const auto found = m_open.find(id);
  if (found == m_open.end()) return;
  found->second.deadline_ms = now_ms + k_answer_deadline_ms;
  found->second.headers_read = true;
}

void RequestWatch::done(std::uint64_t id) {
  const auto found = m_open.find(id);
  if (found == m_open.end()) return;
  const auto count = m_per_address.find(found->second.address);
  if (count != m_per_address.end() && --count->second == 0) m_per_address.erase(count);
  m_open.erase(found);
}

std::vector<RequestWatch::Overdue> RequestWatch::overdue(std::int64_t now_ms) {
  std::vector<Overdue> late;
  for (const auto &[id, open] : m_open) {
    if (now_ms >= open.deadline_ms) late.push_back({id, open.headers_read});
  }
  for (const auto &one : late) done(one.id);
  return late;
}

std::optional<EarlyRefusal>
body_refusal(std::string_view method, std::optional<std::uint64_t> content_length, bool chunked) {
  const bool any_body = chunked || (content_length && *content_length > 0);
  if (!any_body) return std::nullopt;
  if (method == "GET" || method == "HEAD") return k_body_not_allowed;
  if (chunked || *content_length > k_longest_body) return k_body_too_large;
  return std::nullopt;
}

std::string raw_refusal(const EarlyRefusal &refusal) {
  const char *phrase = refusal.status == 413   ? "Content Too Large"
                       : refusal.status == 503 ? "Service Unavailable"
                       : refusal.status == 408 ? "Request Timeout"
                                               : "Bad Request";
  const std::string body = std::string(refusal.reason) + "\n";
  return "HTTP/1.1 " + std::to_string(refusal.status) + " " + phrase +
         "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace rivo::remote
