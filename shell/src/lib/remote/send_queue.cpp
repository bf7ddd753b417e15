#include "remote/send_queue.hpp"

#include <algorithm>

namespace rivo::remote {

bool SendQueue::push(std::string frame, Kind kind) {
  // A state, ping or pong still waiting is stale once a newer one comes; one being written stays.
  if (kind == Kind::state || kind == Kind::ping || kind == Kind::pong) {
    const auto first = m_frames.begin() + (m_offset > 0 ? 1 : 0);
    const auto stale =
        std::find_if(first, m_frames.end(), [kind](const Frame &f) { return f.kind == kind; });
    if (stale != m_frames.end()) {
      m_bytes -= stale->bytes.size();
      m_frames.erase(stale);
    }
  }
  if (kind != Kind::close && m_bytes + frame.size() > m_most) return false;
  m_bytes += frame.size();
  m_frames.push_back({std::move(frame), kind});
  return true;
}

std::string_view SendQueue::next() const {
  if (m_frames.empty()) return {};
  return std::string_view(m_frames.front().bytes).substr(m_offset);
}

void SendQueue::written(std::size_t count) {
  while (count > 0 && !m_frames.empty()) {
    const std::size_t left = m_frames.front().bytes.size() - m_offset;
    const std::size_t used = std::min(count, left);
    m_offset += used;
    m_bytes -= used;
    count -= used;
    if (m_offset == m_frames.front().bytes.size()) {
      m_frames.pop_front();
      m_offset = 0;
    }
  }
}

} // namespace rivo::remote
