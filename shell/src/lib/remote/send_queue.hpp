#pragma once
// What the player has handed to one phone and the phone has not read yet. Only the latest state
// matters, so a newer state replaces one still waiting; answers wait in order. A phone that lets
// more than the bound pile up does not read, and is cut off.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace rivo::remote {

/// Bytes one phone may leave unread before it is cut off: a few dozen states and answers.
inline constexpr std::size_t k_most_unread_bytes = 64 * 1024;

class SendQueue {
public:
  enum class Kind { state, answer, ping, pong, close };

  explicit SendQueue(std::size_t most_bytes = k_most_unread_bytes) : m_most(most_bytes) {}

  /// Queues a whole frame; false when it would pass the bound (then nothing is queued). A close
  /// frame is always taken: it is small and the last.
  bool push(std::string frame, Kind kind);
  /// The bytes to write next; empty when nothing waits.
  std::string_view next() const;
  /// `count` bytes of next() reached the phone's connection.
  void written(std::size_t count);
  std::size_t bytes() const { return m_bytes; }
  bool empty() const { return m_frames.empty(); }

private:
  struct Frame {
    std::string bytes;
    Kind kind;
  };
  std::deque<Frame> m_frames;
  std::size_t m_offset = 0; // of the front frame, already written
  std::size_t m_bytes = 0;  // unwritten, over every frame
  std::size_t m_most;
};

} // namespace rivo::remote
