/*
 * Turns a phone's byte stream into channel events and builds the frames sent back. Bytes collect
 * in m_pending, and take_frame removes one whole frame at a time, unmasks it and either emits an
 * event or adds to the text message under way. A close or a fault ends the reader for good, and
 * later bytes are dropped. The caller gets the events in the order the frames came.
 */
#include "remote/frames.hpp"

namespace rivo::remote {
namespace {

constexpr std::size_t k_longest_control = 125;

// Most significant byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. The cast to unsigned char
// keeps bytes from 0x80 up from being sign-extended into the higher bits.
std::uint64_t big_endian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

} // namespace

// Events already decoded in the same feed stay ahead of the fault, so the caller still sees the
// messages that came before it.
void FrameReader::fail(std::vector<ChannelEvent> &events, std::uint16_t code) {
  events.push_back({ChannelEvent::Kind::fault, {}, code});
  m_done = true;
  m_pending.clear();
  m_message.clear();
}

std::vector<ChannelEvent> FrameReader::feed(std::string_view bytes) {
  std::vector<ChannelEvent> events;
  if (m_done) return events;
  m_pending.append(bytes);
  while (!m_done && take_frame(events)) {
  }
  if (m_done) m_pending.clear();
  return events;
}

bool FrameReader::take_frame(std::vector<ChannelEvent> &events) {
  if (m_pending.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(m_pending[0]);
  const auto b1 = static_cast<unsigned char>(m_pending[1]);
  const bool fin = b0 & 0x80;
  const unsigned opcode = b0 & 0x0F;
  // No extension was agreed, so no reserved bit may be set; a phone's frames are masked.
  if ((b0 & 0x70) != 0 || !(b1 & 0x80)) return fail(events, k_close_protocol), false;
  const bool control = opcode >= 0x8;
  // Binary is a known opcode with a close code of its own, so it is tested before the unknown
  // ones.
  if (opcode == 0x2) return fail(events, k_close_binary), false;
  if (opcode != 0x0 && opcode != 0x1 && opcode != 0x8 && opcode != 0x9 && opcode != 0xA) {
    return fail(events, k_close_protocol), false;
  }
  // Lengths up to 125 sit in the second byte; 126 announces two more length bytes and 127 eight
  // more. Until those have arrived nothing is consumed, and the next feed parses the header again
  // from its start.
  std::size_t header = 2;
  std::uint64_t length = b1 & 0x7F;
  if (length == 126) {
    header += 2;
    if (m_pending.size() < header) return false;
    length = big_endian(std::string_view(m_pending).substr(2, 2));
  } else if (length == 127) {
    header += 8;
    if (m_pending.size() < header) return false;
    length = big_endian(std::string_view(m_pending).substr(2, 8));
  }
  if (control && (!fin || length > k_longest_control)) return fail(events, k_close_protocol), false;
  if (!control) {
    // A continuation needs a message under way, and a new text frame needs that none is.
    if ((opcode == 0x0) != m_in_message) return fail(events, k_close_protocol), false;
    // Refused from the header: the payload of an oversized message is never held.
    if (length > m_longest - m_message.size()) return fail(events, k_close_too_big), false;
  }
  // The four mask bytes end the header. The length was bounded above, so the sum below cannot be
  // driven out of range by the phone's 64-bit length.
  header += 4;
  if (m_pending.size() < header + length) return false;
  // This is a view into m_pending, so the payload must be unmasked before the erase below shifts
  // those bytes.
  const std::string_view mask = std::string_view(m_pending).substr(header - 4, 4);
  std::string payload = m_pending.substr(header, static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i % 4];
  m_pending.erase(0, header + static_cast<std::size_t>(length));

  switch (opcode) {
  case 0x8: {
    // A close payload is empty or starts with a two-byte code; a single byte can be neither.
    if (payload.size() == 1) return fail(events, k_close_protocol), false;
    const auto code = payload.empty()
                          ? k_close_no_code
                          : static_cast<std::uint16_t>(big_endian(payload.substr(0, 2)));
    events.push_back({ChannelEvent::Kind::close, {}, code});
    m_done = true;
    return false;
  }
  case 0x9:
    events.push_back({ChannelEvent::Kind::ping, std::move(payload), 0});
    return true;
  case 0xA:
    events.push_back({ChannelEvent::Kind::pong, {}, 0});
    return true;
  default:
    // The header check kept this sum within m_longest, which also keeps that check's subtraction
    // from wrapping. Pings and pongs between fragments leave the message untouched.
    m_message += payload;
    m_in_message = !fin;
    if (fin) {
      // Checked only on the whole message, because a fragment may end in the middle of a
      // character.
      if (!is_utf8(m_message)) return fail(events, k_close_not_utf8), false;
      events.push_back({ChannelEvent::Kind::text, std::move(m_message), 0});
      m_message.clear();
    }
    return true;
  }
}

std::string server_frame(Opcode opcode, std::string_view payload) {
  std::string frame;
  // The top bit marks the frame as final, so a text frame starts with 0x81.
  frame += static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode));
  const std::size_t size = payload.size();
  // The shortest length form that fits is used: 200 bytes are announced as 126, 0x00, 0xC8.
  if (size < 126) {
    frame += static_cast<char>(size);
  } else if (size <= 0xFFFF) {
    frame += static_cast<char>(126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xFF);
  } else {
    frame += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) {
      frame += static_cast<char>((static_cast<std::uint64_t>(size) >> shift) & 0xFF);
    }
  }
  frame.append(payload);
  return frame;
}

std::string close_frame(std::uint16_t code, std::string_view reason) {
  std::string payload;
  payload += static_cast<char>(code >> 8);
  payload += static_cast<char>(code & 0xFF);
  payload.append(reason.substr(0, std::min<std::size_t>(reason.size(), k_longest_control - 2)));
  return server_frame(Opcode::close, payload);
}

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, point = c & 0x07;
    } else {
      return false;
    }
    // The sequence would run past the end of the text. This also keeps the reads below in range.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Two-byte overlong forms are already excluded by starting that range at 0xC2. For longer ones
    // the value tells: E0 80 80 decodes to 0, below 0x800, and is refused, while E2 82 AC gives
    // 0x20AC and passes.
    const bool overlong = (extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000);
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

} // namespace rivo::remote
