// The phone remote's checks: what a phone may send, who may pair, which files the remote's port
// answers, and what the player keeps between runs.

#include "remote/flat_json.hpp"
#include "remote/handshake.hpp"
#include "remote/pairing.hpp"
#include "remote/phone_message.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace rivo::remote;

namespace {

// The members are ordered view first, then control: the control rows below pair with the second
// string, and the "bad_code" row keeps a lone view code in the first place.
const PairingCodes k_codes{"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"};

// One row of the message table. A row may carry both a command and an error, because a command can
// be understood and still be refused to that kind of phone.
struct MessageCase {
  const char *name;
  std::string text;
  PhoneKind kind;
  std::optional<PhoneCommand> command;
  std::optional<MessageError> error;
};

class PhoneMessages : public testing::TestWithParam<MessageCase> {};

// Runs once for each table row. The error is compared every time, but the command only when the
// row expects none, so the command written in a refused row such as "view_only_refused" is not
// checked here.
TEST_P(PhoneMessages, AreReadOrRefused) {
  const auto &c = GetParam();
  const ReadMessage message = read_phone_message(c.text, c.kind);
  EXPECT_EQ(message.error, c.error);
  if (!c.error) {
    EXPECT_EQ(message.command, c.command);
  }
}

constexpr auto control = PhoneKind::control;
constexpr auto view = PhoneKind::view_only;

INSTANTIATE_TEST_SUITE_P(
    Table, PhoneMessages,
    testing::Values(
        MessageCase{"pause", R"({"type":"command","command":"pause"})", control,
                    PhoneCommand::pause, std::nullopt},
        MessageCase{"every_word_stop_all", R"( {"command":"stopAll", "type":"command"} )", control,
                    PhoneCommand::stop_all, std::nullopt},
        MessageCase{"escaped_word", R"({"type":"command","command":"n\u0065xt","id":7})", control,
                    PhoneCommand::next, std::nullopt},
        MessageCase{"view_only_refused", R"({"type":"command","command":"start"})", view,
                    PhoneCommand::start, MessageError::view_only},
        MessageCase{"unknown_command", R"({"type":"command","command":"eject"})", control,
                    std::nullopt, MessageError::unknown_command},
        MessageCase{"case_matters", R"({"type":"command","command":"Pause"})", control,
                    std::nullopt, MessageError::unknown_command},
        MessageCase{"command_not_text", R"({"type":"command","command":1})", control, std::nullopt,
                    MessageError::unknown_command},
        MessageCase{"script_text", R"({"type":"command","command":"pause');alert(1)//"})", control,
                    std::nullopt, MessageError::unknown_command},
        MessageCase{"unknown_type", R"({"type":"navigate","command":"pause"})", control,
                    std::nullopt, MessageError::unknown_type},
        MessageCase{"no_type", R"({"command":"pause"})", control, std::nullopt,
                    MessageError::unknown_type},
        MessageCase{"nested", R"({"type":"command","command":{"x":1}})", control, std::nullopt,
                    MessageError::not_json},
        MessageCase{"array", R"(["command","pause"])", control, std::nullopt,
                    MessageError::not_json},
        MessageCase{"repeated_key", R"({"type":"command","command":"next","command":"pause"})",
                    control, std::nullopt, MessageError::not_json},
        MessageCase{"trailing_text", R"({"type":"command","command":"pause"}x)", control,
                    std::nullopt, MessageError::not_json},
        MessageCase{"cut_short", R"({"type":"command","command":"pau)", control, std::nullopt,
                    MessageError::not_json},
        MessageCase{"lone_surrogate", R"({"type":"command","command":"\ud800"})", control,
                    std::nullopt, MessageError::not_json},
        MessageCase{"empty", "", control, std::nullopt, MessageError::not_json},
        MessageCase{"at_limit",
                    R"({"type":"command","command":"pause","pad":")" +
                        std::string(k_longest_message - 45, 'x') + "\"}",
                    control, PhoneCommand::pause, std::nullopt},
        MessageCase{"one_over_limit",
                    R"({"type":"command","command":"pause","pad":")" +
                        std::string(k_longest_message - 44, 'x') + "\"}",
                    control, std::nullopt, MessageError::too_large}),
    [](const auto &info) { return std::string(info.param.name); });

// Guards the number 45 in the two limit rows: the text before the padding has 43 characters and
// the closing quote and brace add 2. If the wording of that message changes, this fails first and
// shows that the padding must change with it.
TEST(PhoneMessageLimit, AtLimitCaseIsExactlyTheLimit) {
  const std::string at = R"({"type":"command","command":"pause","pad":")" +
                         std::string(k_longest_message - 45, 'x') + "\"}";
  EXPECT_EQ(at.size(), k_longest_message);
}

// Replies are compared as whole texts, so the order of their keys counts as well.
TEST(PhoneAnswers, EchoTheIdAndNameTheError) {
  // A view-only phone may not send next, yet the reply still names the command and the id. The
  // reader therefore has to fill in both even when it sets an error.
  const auto message = read_phone_message(R"({"type":"command","command":"next","id":"a\"b"})",
                                          PhoneKind::view_only);
  EXPECT_EQ(error_message(message),
            R"({"type":"error","ok":false,"error":"view-only","command":"next","id":"a\"b"})");
  // A number sent as the id must come back as a bare 3, not as "3", while the text id above comes
  // back in quotes with its inner quote escaped again.
  const auto done =
      read_phone_message(R"({"type":"command","command":"pause","id":3})", PhoneKind::control);
  EXPECT_EQ(result_message(done, "done"),
            R"({"type":"result","command":"pause","ok":true,"outcome":"done","id":3})");
}

// One handshake and its outcome: a row sets either the kind that pairs or the refusal and leaves
// the other empty. The phones field counts those already connected, so 7 lets an eighth in and 8
// turns a ninth away.
struct HandshakeCase {
  const char *name;
  std::string code, origin, host;
  std::size_t phones;
  std::optional<PhoneKind> kind;
  std::optional<HandshakeRefusal> refusal;
};

class Handshakes : public testing::TestWithParam<HandshakeCase> {};

// Each row gets a fresh limiter, so the wrong codes of one row can't block the next, although all
// of them come from the same address at time 0.
TEST_P(Handshakes, PairOrRefuse) {
  const auto &c = GetParam();
  WrongCodeLimiter limiter;
  const auto verdict =
      check_handshake({c.code, c.origin, c.host, "10.0.0.2"}, k_codes, c.phones, limiter, 0);
  EXPECT_EQ(verdict.kind, c.kind);
  EXPECT_EQ(verdict.refusal, c.refusal);
}

// The port is part of the host, and the origin is built from it. Objects in one file are
// initialized in the order they are defined, so host has to stay above origin.
const std::string host = "192.168.1.20:8765";
const std::string origin = "http://" + host;

INSTANTIATE_TEST_SUITE_P(
    Table, Handshakes,
    testing::Values(
        HandshakeCase{"control", k_codes.control, origin, host, 0, PhoneKind::control, {}},
        HandshakeCase{"view_only", k_codes.view, origin, host, 0, PhoneKind::view_only, {}},
        HandshakeCase{
            "eighth_phone_pairs", k_codes.view, origin, host, 7, PhoneKind::view_only, {}},
        HandshakeCase{"ninth_phone_refused", k_codes.control, origin, host, 8, {}, k_remote_full},
        HandshakeCase{"no_code", "", origin, host, 0, {}, k_wrong_code},
        HandshakeCase{
            "wrong_code", "00000000000000000000000000000000", origin, host, 0, {}, k_wrong_code},
        HandshakeCase{
            "code_cut_short", k_codes.control.substr(0, 31), origin, host, 0, {}, k_wrong_code},
        HandshakeCase{"code_in_capitals",
                      "FEDCBA9876543210FEDCBA9876543210",
                      origin,
                      host,
                      0,
                      {},
                      k_wrong_code},
        HandshakeCase{
            "foreign_origin", k_codes.control, "http://example.com", host, 0, {}, k_foreign_page},
        HandshakeCase{"no_origin", k_codes.control, "", host, 0, {}, k_foreign_page},
        HandshakeCase{
            "https_origin", k_codes.control, "https://" + host, host, 0, {}, k_foreign_page},
        HandshakeCase{
            "other_port", k_codes.control, "http://192.168.1.20:9999", host, 0, {}, k_foreign_page},
        HandshakeCase{"no_host", k_codes.control, "http://", "", 0, {}, k_foreign_page}),
    [](const auto &info) { return std::string(info.param.name); });

// The wrong tries fall at 0, 1, 2 ms and so on, and each is still answered as a wrong code; the
// block shows only from the try after the last allowed one.
TEST(WrongCodes, BlockTheAddressForAWhileOnly) {
  WrongCodeLimiter limiter;
  const HandshakeRequest wrong{"nope", origin, host, "10.0.0.9"};
  const HandshakeRequest right{k_codes.control, origin, host, "10.0.0.9"};
  const HandshakeRequest elsewhere{k_codes.control, origin, host, "10.0.0.10"};
  for (int i = 0; i < k_wrong_codes_allowed; ++i) {
    EXPECT_EQ(check_handshake(wrong, k_codes, 0, limiter, i).refusal, k_wrong_code);
  }
  // Now even the right code waits, on that address alone.
  EXPECT_EQ(check_handshake(right, k_codes, 0, limiter, 100).refusal, k_too_many_tries);
  // The same code at the same moment pairs from another address, so the count is kept per address
  // and not for the remote as a whole.
  EXPECT_EQ(check_handshake(elsewhere, k_codes, 0, limiter, 100).kind, PhoneKind::control);
  // The wait ends exactly when the first wrong code, counted at 0 ms, is k_wrong_code_window_ms
  // old. The try refused at 100 ms does not lengthen it.
  EXPECT_EQ(check_handshake(right, k_codes, 0, limiter, k_wrong_code_window_ms - 1).refusal,
            k_too_many_tries);
  EXPECT_EQ(check_handshake(right, k_codes, 0, limiter, k_wrong_code_window_ms).kind,
            PhoneKind::control);
}

// Fills an address's allowance directly, without a handshake. All tries share one time, so the
// lock ends exactly k_wrong_code_window_ms after now_ms.
void lock_out(WrongCodeLimiter &limiter, const std::string &address, std::int64_t now_ms) {
  for (int n = 0; n < k_wrong_codes_allowed; ++n) limiter.count_wrong(address, now_ms);
}

// Regression: one wrong code from each of 256 other addresses used to evict a locked-out one.
TEST(WrongCodes, ALockedAddressKeepsItsWaitHoweverManyOthersCome) {
  WrongCodeLimiter limiter;
  lock_out(limiter, "locked", 0);
  // Three times as many addresses as the table watches, all later than the locked one. Making room
  // by dropping the oldest entry would therefore drop "locked" first.
  for (std::size_t i = 0; i < 3 * k_most_addresses_watched; ++i) {
    limiter.count_wrong("other" + std::to_string(i), 1 + static_cast<std::int64_t>(i));
  }
  EXPECT_TRUE(limiter.blocks("locked", k_wrong_code_window_ms - 1));
  EXPECT_FALSE(limiter.blocks("locked", k_wrong_code_window_ms));
}

TEST(WrongCodes, ATableFullOfLockedAddressesRefusesANewcomersWrongCodeButNotItsRightOne) {
  WrongCodeLimiter limiter;
  // Every place in the table is now held by an address still waiting, so no entry can be given up
  // to count a newcomer.
  for (std::size_t i = 0; i < k_most_addresses_watched; ++i) {
    lock_out(limiter, "a" + std::to_string(i), 0);
  }
  const HandshakeRequest wrong{"nope", origin, host, "10.0.0.99"};
  const HandshakeRequest right{k_codes.view, origin, host, "10.0.0.99"};
  // A wrong code that can't be counted is refused as too many tries, since answering wrong_code
  // would allow endless uncounted guesses.
  EXPECT_EQ(check_handshake(wrong, k_codes, 0, limiter, 10).refusal, k_too_many_tries);
  // The right code needs no place in the table, so a full one doesn't keep its owner out.
  EXPECT_EQ(check_handshake(right, k_codes, 0, limiter, 10).kind, PhoneKind::view_only);
  // The newcomer's wrong code did not push out the first locked address either.
  EXPECT_TRUE(limiter.blocks("a0", k_wrong_code_window_ms - 1));
  // Once the window has passed, newcomers are counted again.
  EXPECT_EQ(check_handshake(wrong, k_codes, 0, limiter, k_wrong_code_window_ms).refusal,
            k_wrong_code);
}

// The budget looks back over a sliding second. Commands at 0, 10, 20, 30 and 40 ms use it up, and
// 999 is refused because the one at 0 is not yet 1000 ms old. At 1000 that one drops out and a
// place is free, which also shows that the refused try at 999 used none. At 1001 the places are
// held by 10, 20, 30, 40 and 1000.
TEST(CommandBudgetTest, FiveASecondThenRefusedUntilTheFirstIsASecondOld) {
  CommandBudget budget;
  for (int t = 0; t < 5; ++t) EXPECT_TRUE(budget.allows(t * 10)) << t;
  EXPECT_FALSE(budget.allows(999));
  EXPECT_TRUE(budget.allows(1000));
  EXPECT_FALSE(budget.allows(1001));
}

// An empty file means the path is not answered as a phone file.
struct FileCase {
  const char *path;
  std::optional<std::string> file;
};

class PhoneFiles : public testing::TestWithParam<FileCase> {};

TEST_P(PhoneFiles, OnlyThePhonePageAndItsFiles) {
  EXPECT_EQ(phone_file_for(GetParam().path), GetParam().file) << GetParam().path;
}

// The page and its assets are mapped into /remote, but /remote/index.html itself is refused as a
// request. Asset names must be one plain name: "..", a leading dot, a further slash and an escaped
// slash all fail, even where the path would resolve to a page that is served. Cases are named by
// index because gtest names can't hold slashes or dots.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneFiles,
    testing::Values(FileCase{"/", "/remote/index.html"},
                    FileCase{"/index.html", "/remote/index.html"},
                    FileCase{"/assets/phone-AbC_1.js", "/remote/assets/phone-AbC_1.js"},
                    FileCase{"/assets/", std::nullopt}, FileCase{"/assets/../index.html", {}},
                    FileCase{"/assets/.hidden", {}}, FileCase{"/assets/a/b.js", {}},
                    FileCase{"/ws", {}}, FileCase{"/login", {}}, FileCase{"/remote/index.html", {}},
                    FileCase{"/_app/static/frame.js", {}}, FileCase{"", {}},
                    FileCase{"/assets/a%2fb.js", {}}),
    [](const auto &info) { return "path" + std::to_string(info.index); });

// The set drops duplicates, so a single repeated code would leave fewer than 50. The two codes of
// a pair must differ too, or one code would stand for both kinds of phone.
TEST(Codes, AreFreshHexOf128Bits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const auto code = new_code();
    ASSERT_TRUE(code);
    EXPECT_TRUE(is_code(*code)) << *code;
    seen.insert(*code);
  }
  EXPECT_EQ(seen.size(), 50u);
  const auto codes = new_codes();
  ASSERT_TRUE(codes);
  EXPECT_NE(codes->view, codes->control);
}

// A code is judged only against the pair passed in, so replacing that pair is all it takes to turn
// away phones holding the former codes.
TEST(Codes, RenewingRefusesTheOldOnes) {
  const auto renewed = new_codes();
  ASSERT_TRUE(renewed);
  EXPECT_FALSE(kind_of_code(*renewed, k_codes.control));
  EXPECT_FALSE(kind_of_code(*renewed, k_codes.view));
  EXPECT_EQ(kind_of_code(*renewed, renewed->control), PhoneKind::control);
}

// Plain comparison would find the empty code equal to the empty kept ones, so codes that were
// never set need their own refusal.
TEST(Codes, EmptyKeptCodesPairNothing) { EXPECT_FALSE(kind_of_code(PairingCodes{}, "")); }

// The kept text and what must be read from it; an empty memory stands for the defaults.
struct MemoryCase {
  const char *name;
  std::string text;
  RemoteMemory memory;
};

class KeptRemote : public testing::TestWithParam<MemoryCase> {};

// Reading reports no error: it returns a whole RemoteMemory, with the default in place of each
// value it can't use.
TEST_P(KeptRemote, ReadsWhatItCan) {
  EXPECT_EQ(read_remote_memory(GetParam().text), GetParam().memory);
}

// The first row goes through write_remote_memory and back, so writer and reader must agree on the
// format. Fields stand or fall alone: a bad control code leaves the view code in force. Port 65535
// is kept while 65536 and 80 fall back to the default, and "12ab" is not read as 12. An unknown
// key is passed over without losing the port before it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptRemote,
    testing::Values(MemoryCase{"whole", write_remote_memory({9000, k_codes}), {9000, k_codes}},
                    MemoryCase{"missing", "", {}},
                    MemoryCase{"other_group", "[window]\nport=9000\n", {}},
                    MemoryCase{"low_port", "[remote]\nport=80\n", {}},
                    MemoryCase{"high_port", "[remote]\nport=65536\n", {}},
                    MemoryCase{"highest_port", "[remote]\nport=65535\n", {65535, {}}},
                    MemoryCase{"port_not_a_number", "[remote]\nport=12ab\n", {}},
                    MemoryCase{"bad_code",
                               "[remote]\ncontrol-code=xyz\nview-code=" + k_codes.view + "\n",
                               {k_default_port, {k_codes.view, ""}}},
                    MemoryCase{
                        "later_fields_skipped", "[remote]\nport=9001\nvolume=3\n", {9001, {}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct JsonCase {
  const char *text;
  bool object;
};

class FlatJson : public testing::TestWithParam<JsonCase> {};

// Only acceptance is checked here, not the values read; the text is printed on failure because the
// case names are just numbers.
TEST_P(FlatJson, TakesFlatObjectsOnly) {
  EXPECT_EQ(read_flat_object(GetParam().text).has_value(), GetParam().object) << GetParam().text;
}

// A surrogate pair is accepted, unlike the lone half in the message table. The row with the line
// break uses an ordinary literal, so the string holds a real newline, which JSON allows only in
// escaped form.
INSTANTIATE_TEST_SUITE_P(
    Table, FlatJson,
    testing::Values(JsonCase{"{}", true}, JsonCase{R"({"a":1.5e3,"b":true,"c":null})", true},
                    JsonCase{R"({"a":"\u00e9\ud83d\ude00"})", true},
                    JsonCase{R"({"a":[1]})", false}, JsonCase{R"({"a":1,})", false},
                    JsonCase{R"({"a":tru})", false}, JsonCase{R"({"a":"x\q"})", false},
                    JsonCase{"{\"a\":\"\n\"}", false}, JsonCase{R"({"a":1}{})", false},
                    JsonCase{R"({a:1})", false}),
    [](const auto &info) { return "text" + std::to_string(info.index); });

TEST(FlatJsonText, EscapesQuotesAndControls) {
  EXPECT_EQ(json_string("a\"b\\c\n"), R"("a\"b\\c\u000a")");
}

} // namespace
