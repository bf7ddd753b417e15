// The live channel's limits: frames read in any pieces, a message bounded across its fragments,
// the per-phone queue, and the plain HTTP side's deadlines, counts and body refusals.

#include "remote/frames.hpp"
#include "remote/phone_message.hpp"
#include "remote/request_watch.hpp"
#include "remote/send_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rivo::remote;
using Kind = ChannelEvent::Kind;

namespace {

/// A phone's frame: masked, as every client frame must be.
std::string phone_frame(unsigned opcode, std::string_view payload, bool fin = true,
                        bool masked = true, unsigned rsv = 0) {
  std::string frame;
  // The first byte holds the final-fragment bit 0x80, the reserved bits, and the opcode in the low
  // four bits.
  frame += static_cast<char>((fin ? 0x80 : 0) | rsv | opcode);
  const unsigned char mask_bit = masked ? 0x80 : 0;
  // WebSocket lengths have three forms: up to 125 in the second byte itself, then marker 126 with
  // two bytes, then marker 127 with eight, high byte first. A payload of 300 is sent as 126, 0x01,
  // 0x2C.
  if (payload.size() < 126) {
    frame += static_cast<char>(mask_bit | payload.size());
  } else if (payload.size() <= 0xFFFF) {
    frame += static_cast<char>(mask_bit | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  } else {
    frame += static_cast<char>(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) {
      frame += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> shift) & 0xFF);
    }
  }
  // Each payload byte is XORed with the key byte at its index modulo 4. An unmasked frame leaves
  // out both the key and the XOR.
  const std::string mask = "\x12\x34\x56\x78";
  if (masked) frame += mask;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    frame += masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i];
  }
  return frame;
}

/// Only a header announcing `length` bytes, as a peer that never sends them would.
std::string header_only(unsigned opcode, std::uint64_t length, bool fin) {
  std::string frame;
  frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
  // Every length takes the eight-byte form here, even 60 * 1024, which would fit into two bytes.
  frame += static_cast<char>(0x80 | 127);
  for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((length >> shift) & 0xFF);
  // The four mask bytes complete the header, and no payload follows, so the reader has to decide
  // from the announced length alone.
  return frame + "\x01\x02\x03\x04";
}

// The code goes high byte first: 1000 is sent as 0x03 0xE8.
std::string close_payload(std::uint16_t code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// A payload of exactly the longest allowed size; one more byte must be refused.
const std::string k_fill(k_longest_message, 'x');

// An event is its kind, its text and a close code, which is 0 where none applies.
struct FrameCase {
  const char *name;
  std::string bytes;
  std::vector<ChannelEvent> events;
};

class Frames : public testing::TestWithParam<FrameCase> {};

TEST_P(Frames, AreReadWholeOrRefused) {
  const auto &c = GetParam();
  // A reader carries state from one feed to the next, so each case needs a new one.
  FrameReader reader(k_longest_message);
  EXPECT_EQ(reader.feed(c.bytes), c.events);
}

// The same bytes a byte at a time give the same events: the reader keeps no partial state wrong.
TEST_P(Frames, ReadTheSameInSingleBytes) {
  const auto &c = GetParam();
  FrameReader reader(k_longest_message);
  std::vector<ChannelEvent> events;
  for (const char byte : c.bytes) {
    // The view covers a loop variable and is valid only during this call, so the reader must copy
    // whatever it keeps for later.
    for (auto &event : reader.feed(std::string_view(&byte, 1))) events.push_back(event);
  }
  EXPECT_EQ(events, c.events);
}

// A ping between fragments comes out first, because the text is complete only with its last piece.
// UTF-8 is judged over the joined message, so E2 80 in one fragment and 93 in the next are valid
// together. Control frames may not be fragmented or exceed 125 bytes, and a close payload is
// either empty or starts with a two-byte code. After a close or a fault no further event follows.
INSTANTIATE_TEST_SUITE_P(
    Table, Frames,
    testing::Values(
        FrameCase{"text", phone_frame(1, "hi"), {{Kind::text, "hi", 0}}},
        FrameCase{"two_in_one_read",
                  phone_frame(1, "a") + phone_frame(1, "b"),
                  {{Kind::text, "a", 0}, {Kind::text, "b", 0}}},
        FrameCase{"fragments_with_a_ping_between",
                  phone_frame(1, "he", false) + phone_frame(9, "p") + phone_frame(0, "llo"),
                  {{Kind::ping, "p", 0}, {Kind::text, "hello", 0}}},
        FrameCase{"sixteen_bit_length",
                  phone_frame(1, std::string(300, 'y')),
                  {{Kind::text, std::string(300, 'y'), 0}}},
        FrameCase{"message_at_limit", phone_frame(1, k_fill), {{Kind::text, k_fill, 0}}},
        FrameCase{
            "message_one_over", phone_frame(1, k_fill + "x"), {{Kind::fault, "", k_close_too_big}}},
        FrameCase{"fragments_at_limit",
                  phone_frame(1, k_fill.substr(0, 4000), false) +
                      phone_frame(0, k_fill.substr(4000)),
                  {{Kind::text, k_fill, 0}}},
        // Regression: the limit held per frame, so a message that never ended grew without end.
        FrameCase{"fragments_one_over",
                  phone_frame(1, k_fill.substr(0, 4000), false) +
                      phone_frame(0, k_fill.substr(4000) + "x", false),
                  {{Kind::fault, "", k_close_too_big}}},
        FrameCase{"huge_frame_refused_from_its_header",
                  header_only(1, 1ull << 40, true),
                  {{Kind::fault, "", k_close_too_big}}},
        FrameCase{"huge_continuation_refused_from_its_header",
                  phone_frame(1, "a", false) + header_only(0, 60 * 1024, false),
                  {{Kind::fault, "", k_close_too_big}}},
        FrameCase{"binary", phone_frame(2, "\x01"), {{Kind::fault, "", k_close_binary}}},
        FrameCase{
            "unmasked", phone_frame(1, "hi", true, false), {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"reserved_bit",
                  phone_frame(1, "hi", true, true, 0x40),
                  {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"unknown_opcode", phone_frame(3, ""), {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"continuation_without_start",
                  phone_frame(0, "x"),
                  {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"new_text_inside_a_message",
                  phone_frame(1, "a", false) + phone_frame(1, "b"),
                  {{Kind::fault, "", k_close_protocol}}},
        FrameCase{
            "fragmented_ping", phone_frame(9, "p", false), {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"ping_over_125",
                  phone_frame(9, std::string(126, 'p')),
                  {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"pong", phone_frame(10, "x"), {{Kind::pong, "", 0}}},
        FrameCase{"close_with_code",
                  phone_frame(8, close_payload(1000) + "bye"),
                  {{Kind::close, "", 1000}}},
        FrameCase{"close_without_code", phone_frame(8, ""), {{Kind::close, "", k_close_no_code}}},
        FrameCase{"nothing_after_close",
                  phone_frame(8, close_payload(1001)) + phone_frame(1, "late"),
                  {{Kind::close, "", 1001}}},
        FrameCase{"close_of_one_byte", phone_frame(8, "x"), {{Kind::fault, "", k_close_protocol}}},
        FrameCase{"not_utf8", phone_frame(1, "\xC3\x28"), {{Kind::fault, "", k_close_not_utf8}}},
        FrameCase{"utf8_split_over_fragments",
                  phone_frame(1, "\xE2\x80", false) + phone_frame(0, "\x93"),
                  {{Kind::text, "\xE2\x80\x93", 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The pieces add up to 1 + 4 × 1000 = 4001 bytes, which are still held, and the fifth thousand
// makes 5001, which is refused. The test therefore depends on k_longest_message lying between 4001
// and 5000.
TEST(FramesHeld, AMessageThatNeverEndsHoldsNoMoreThanTheLimit) {
  FrameReader reader(k_longest_message);
  EXPECT_TRUE(reader.feed(phone_frame(1, "{", false)).empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(reader.feed(phone_frame(0, std::string(1000, ' '), false)).empty()) << i;
  }
  EXPECT_EQ(reader.feed(phone_frame(0, std::string(1000, ' '), false)),
            (std::vector<ChannelEvent>{{Kind::fault, "", k_close_too_big}}));
  // A fault is final: the reader reports that it is done, and later bytes give no events, not even
  // a valid frame.
  EXPECT_TRUE(reader.done());
  EXPECT_TRUE(reader.feed(phone_frame(1, "late")).empty());
}

struct Utf8Case {
  const char *name;
  std::string text;
  bool valid;
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, IsCheckedStrictly) { EXPECT_EQ(is_utf8(GetParam().text), GetParam().valid); }

// F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be the one after it. C0 AF
// and E0 80 AF both spell a slash in more bytes than it needs, and ED A0 80 is the surrogate
// U+D800; a strict check refuses all of these.
INSTANTIATE_TEST_SUITE_P(Table, Utf8,
                         testing::Values(Utf8Case{"ascii", "Beam - Anna", true},
                                         Utf8Case{"two_bytes", "\xC3\xA9", true},
                                         Utf8Case{"three_bytes", "\xE2\x80\x93", true},
                                         Utf8Case{"four_bytes", "\xF0\x9F\x8E\xB5", true},
                                         Utf8Case{"highest", "\xF4\x8F\xBF\xBF", true},
                                         Utf8Case{"past_highest", "\xF4\x90\x80\x80", false},
                                         Utf8Case{"overlong_slash", "\xC0\xAF", false},
                                         Utf8Case{"overlong_three", "\xE0\x80\xAF", false},
                                         Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"cut_short", "\xE2\x80", false},
                                         Utf8Case{"stray_continuation", "\x80", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ServerFrames, CarryTheirLengthInTheShortestForm) {
  // Server frames carry no mask, so the payload follows the length directly.
  EXPECT_EQ(server_frame(Opcode::text, "hi"), std::string("\x81\x02hi"));
  // 126 is the first length that needs the two-byte form, and 70000 is 0x11170, which needs the
  // eight-byte one. The expected strings give their size because a literal with zero bytes would
  // otherwise be cut at the first of them.
  EXPECT_EQ(server_frame(Opcode::text, std::string(126, 'a')).substr(0, 4),
            std::string("\x81\x7E\x00\x7E", 4));
  EXPECT_EQ(server_frame(Opcode::text, std::string(70000, 'a')).substr(0, 10),
            std::string("\x81\x7F\x00\x00\x00\x00\x00\x01\x11\x70", 10));
  // The length 9 is two bytes of code and seven of reason; 4001 is 0x0FA1.
  EXPECT_EQ(close_frame(4001, "renewed"), std::string("\x88\x09\x0F\xA1renewed"));
  // A control frame may carry at most 125 bytes, so the reason of 200 is cut to the 123 left
  // beside the code.
  EXPECT_EQ(close_frame(1000, std::string(200, 'r')).size(), 2u + 125u);
}

TEST(PhoneQueue, ANewerStateReplacesOneStillWaiting) {
  SendQueue queue(1000);
  ASSERT_TRUE(queue.push("state1", SendQueue::Kind::state));
  // Part of state1 has been written, so replacing it would leave the phone with a broken frame.
  // Its rest, "ate1", is still sent, then the answer, and then state3, which has taken the place
  // of the untouched state2.
  queue.written(2); // "st" is on its way: that state stays whole
  ASSERT_TRUE(queue.push("answer", SendQueue::Kind::answer));
  ASSERT_TRUE(queue.push("state2", SendQueue::Kind::state));
  ASSERT_TRUE(queue.push("state3", SendQueue::Kind::state));
  std::string sent;
  while (!queue.empty()) {
    sent += queue.next();
    // next gives the unsent rest of the first frame, and reporting its full size as written moves
    // the queue on to the following one.
    queue.written(queue.next().size());
  }
  EXPECT_EQ(sent, "ate1answerstate3");
  EXPECT_EQ(queue.bytes(), 0u);
}

// Regression: answers to a phone that never read queued without end.
TEST(PhoneQueue, AnswersPastTheBoundAreRefusedButACloseIsTaken) {
  // Three answers of 30 bytes make 90, and a fourth would make 120, above the bound of 100. A
  // refused push leaves the byte count unchanged.
  SendQueue queue(100);
  int taken = 0;
  while (queue.push(std::string(30, 'a'), SendQueue::Kind::answer)) ++taken;
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(queue.bytes(), 90u);
  EXPECT_TRUE(queue.push("close", SendQueue::Kind::close));
  // 90 bytes of answers and 5 of the close are reported in one call, so written has to run across
  // several queued frames.
  queue.written(95);
  EXPECT_TRUE(queue.empty());
}

TEST(PhoneQueue, OnePongWaitsAtMost) {
  SendQueue queue(1000);
  // Every push succeeds, yet only a single pong of 4 bytes is left waiting.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(queue.push("pong", SendQueue::Kind::pong));
  EXPECT_EQ(queue.bytes(), 4u);
}

// The caller passes in the time in milliseconds, so no clock is involved. Request 1 never finishes
// its headers and falls due exactly at the header deadline. Request 2 had them read at 1000, and
// its answer deadline counts from there. The flag in the result tells whether the headers had been
// read. A request reported as overdue is also dropped, which is why none is open at the end.
TEST(Requests, HeadersAndAnswersHaveDeadlines) {
  RequestWatch watch;
  ASSERT_TRUE(watch.admit(1, "10.0.0.1", 0));
  ASSERT_TRUE(watch.admit(2, "10.0.0.1", 0));
  watch.headers_read(2, 1000);
  EXPECT_TRUE(watch.overdue(k_header_deadline_ms - 1).empty());
  EXPECT_EQ(watch.overdue(k_header_deadline_ms), (std::vector<RequestWatch::Overdue>{{1, false}}));
  EXPECT_TRUE(watch.overdue(1000 + k_answer_deadline_ms - 1).empty());
  EXPECT_EQ(watch.overdue(1000 + k_answer_deadline_ms),
            (std::vector<RequestWatch::Overdue>{{2, true}}));
  EXPECT_EQ(watch.open(), 0u);
}

TEST(Requests, OpenOnesAreCappedPerAddressAndInAll) {
  RequestWatch watch;
  std::uint64_t id = 0;
  for (std::size_t i = 0; i < k_most_open_requests_per_address; ++i) {
    ASSERT_TRUE(watch.admit(++id, "10.0.0.1", 0));
  }
  // A refused request takes up no room: after done(1) frees one place, the next request from the
  // same address is admitted.
  EXPECT_FALSE(watch.admit(++id, "10.0.0.1", 0));
  watch.done(1);
  EXPECT_TRUE(watch.admit(++id, "10.0.0.1", 0));
  for (int a = 2; watch.open() < k_most_open_requests; ++a) {
    ASSERT_TRUE(watch.admit(++id, "10.0.0." + std::to_string(a), 0));
  }
  EXPECT_FALSE(watch.admit(++id, "10.0.1.1", 0));
  // Dropped overdue requests give their room back.
  EXPECT_EQ(watch.overdue(k_header_deadline_ms).size(), k_most_open_requests);
  EXPECT_TRUE(watch.admit(++id, "10.0.0.1", k_header_deadline_ms));
}

// An absent length means no size was announced, and an absent refusal means the request may go on.
struct BodyCase {
  const char *name;
  const char *method;
  std::optional<std::uint64_t> length;
  bool chunked;
  std::optional<EarlyRefusal> refusal;
};

class Bodies : public testing::TestWithParam<BodyCase> {};

TEST_P(Bodies, AreRefusedFromTheirHeaders) {
  const auto &c = GetParam();
  EXPECT_EQ(body_refusal(c.method, c.length, c.chunked), c.refusal);
}

// GET and HEAD may announce a length of 0 but no body. A POST may be exactly k_longest_body long,
// and one byte more is refused. A chunked POST names no size in advance, so it is refused as too
// large without reading any of it.
INSTANTIATE_TEST_SUITE_P(
    Table, Bodies,
    testing::Values(BodyCase{"get", "GET", std::nullopt, false, std::nullopt},
                    BodyCase{"get_length_zero", "GET", 0, false, std::nullopt},
                    BodyCase{"get_with_body", "GET", 1, false, k_body_not_allowed},
                    BodyCase{"head_chunked", "HEAD", std::nullopt, true, k_body_not_allowed},
                    BodyCase{"post_small", "POST", k_longest_body, false, std::nullopt},
                    BodyCase{"post_one_over", "POST", k_longest_body + 1, false, k_body_too_large},
                    // Regression: a 1 GB body was read whole before the 405.
                    BodyCase{"post_a_gigabyte", "POST", 1ull << 30, false, k_body_too_large},
                    BodyCase{"post_chunked", "POST", std::nullopt, true, k_body_too_large}),
    [](const auto &info) { return std::string(info.param.name); });

// The connection has to close because the body is never read: on an open one its bytes would be
// taken for the next request. Content-Length counts the 29 characters of the sentence and its
// newline, so it must change along with the text.
TEST(Requests, ARawRefusalEndsItsConnection) {
  EXPECT_EQ(raw_refusal(k_body_too_large),
            "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\nContent-Type: text/plain; "
            "charset=utf-8\r\nContent-Length: 30\r\n\r\nno request body is taken here\n");
}

} // namespace
