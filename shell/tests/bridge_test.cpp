// The portable bridge: what a page's call text gets back, what an emitted event looks like, and
// that only listed names and shapes pass; with a backend that records instead of a web view.

#include "platform/bridge.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rivo::shell::Bridge;
using rivo::shell::BridgeAnswer;
using rivo::shell::BridgeReply;

class RecordingBridge final : public Bridge {
public:
  std::vector<std::string> emitted;
  std::vector<std::string> asked;
  std::optional<std::string> page_answer; // what the page answers each ask with

private:
  void emit_impl(const std::string &message) override { emitted.push_back(message); }
  void ask_impl(const std::string &message, rivo::shell::BridgeAnswerText answered) override {
    asked.push_back(message);
    answered(page_answer);
  }
};

// The argument as JSON text, for the method to answer with.
std::string text_of(JsonNode *node) {
  gchar *text = json_to_string(node, FALSE);
  std::string out{text};
  g_free(text);
  return out;
}

struct CallCase {
  const char *what;
  std::string call;
  std::string reply;
};

void PrintTo(const CallCase &c, std::ostream *os) { *os << c.what; }

class BridgeCall : public testing::TestWithParam<CallCase> {};

TEST_P(BridgeCall, RepliesOnce) {
  RecordingBridge bridge;
  // "soundOutput" echoes its argument as its answer's name, "storageRoom" its argument whole
  // (its answer is listed as an object, so only an object passes), "storing" says whether it was
  // told true.
  bridge.add_method("soundOutput", [](JsonNode *argument, const BridgeReply &reply) {
    const std::string answer = R"({"name":)" + text_of(argument) + "}";
    reply(BridgeAnswer::value(json_from_string(answer.c_str(), nullptr)));
  });
  bridge.add_method("storageRoom", [](JsonNode *argument, const BridgeReply &reply) {
    reply(BridgeAnswer::value(json_from_string(text_of(argument).c_str(), nullptr)));
  });
  bridge.add_method("storing", [](JsonNode *argument, const BridgeReply &reply) {
    if (!json_node_get_boolean(argument)) {
      reply(BridgeAnswer::error("told false"));
      return;
    }
    reply(BridgeAnswer::null());
  });
  std::vector<std::string> replies;
  bridge.receive(GetParam().call, [&](std::string reply) { replies.push_back(reply); });
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BridgeCall,
    testing::Values(
        CallCase{"answered", R"({"id":1,"method":"soundOutput","argument":"query"})",
                 R"({"id":1,"value":{"name":"query"}})"},
        CallCase{"answer of another shape", R"({"id":1,"method":"storageRoom","argument":"query"})",
                 R"({"id":1,"error":"the shell's answer is not object"})"},
        CallCase{"null answer", R"({"id":2,"method":"storing","argument":true})",
                 R"({"id":2,"value":null})"},
        CallCase{"the method's error", R"({"id":3,"method":"storing","argument":false})",
                 R"({"id":3,"error":"told false"})"},
        CallCase{"wrong shape", R"({"id":4,"method":"storing","argument":"true"})",
                 R"({"id":4,"error":"storing takes boolean"})"},
        CallCase{"no argument", R"({"id":5,"method":"storageRoom"})",
                 R"({"id":5,"error":"storageRoom takes string"})"},
        CallCase{"listed, not added", R"({"id":6,"method":"quitNow","argument":null})",
                 R"({"id":6,"error":"no such method"})"},
        CallCase{"not listed", R"({"id":7,"method":"eval","argument":""})",
                 R"({"id":7,"error":"no such method"})"},
        CallCase{"method not text", R"({"id":8,"method":["storing"],"argument":true})",
                 R"({"id":8,"error":"no such method"})"},
        CallCase{"id not a number", R"({"id":"1","method":"storing","argument":true})",
                 R"({"id":null,"error":"a call needs a number for its id"})"},
        CallCase{"not an object", R"([1,"storing",true])", R"({"id":null,"error":"not a call"})"},
        CallCase{"not JSON", "storing", R"({"id":null,"error":"not a call"})"},
        CallCase{"cut short", R"({"id":9,"method":"sto)", R"({"id":null,"error":"not a call"})"},
        CallCase{"empty", "", R"({"id":null,"error":"not a call"})"}),
    [](const auto &info) {
      std::string name = info.param.what;
      for (char &c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(Bridge, LeavesATooLongCallUnread) {
  RecordingBridge bridge;
  bool called = false;
  bridge.add_method("storageRoom", [&](JsonNode *, const BridgeReply &reply) {
    called = true;
    reply(BridgeAnswer::null());
  });
  const std::string head = R"({"id":1,"method":"storageRoom","argument":")";
  const std::string tail = R"("})";
  for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(extra);
    called = false;
    const std::string call =
        head + std::string(Bridge::longest_call_bytes() - head.size() - tail.size() + extra, 'x') +
        tail;
    std::string reply;
    bridge.receive(call, [&](std::string text) { reply = text; });
    EXPECT_EQ(called, extra == 0);
    if (extra == 1) {
      EXPECT_EQ(reply, R"({"id":null,"error":"the call is too long"})");
    }
  }
}

// The page counts characters, the shell bytes: a call the page may send is read whole, whatever
// its characters.
TEST(Bridge, ReadsTheLongestCallOfWideCharacters) {
  RecordingBridge bridge;
  std::string heard;
  bridge.add_method("remoteState", [&](JsonNode *argument, const BridgeReply &reply) {
    heard = json_node_get_string(argument);
    reply(BridgeAnswer::null());
  });
  const std::string head = R"({"id":1,"method":"remoteState","argument":")";
  const std::string tail = R"("})";
  std::string wide;
  for (std::size_t i = head.size() + tail.size(); i < Bridge::longest_call(); ++i) wide += "€";
  std::string reply;
  bridge.receive(head + wide + tail, [&](std::string text) { reply = text; });
  EXPECT_EQ(reply, R"({"id":1,"value":null})");
  EXPECT_EQ(heard, wide);
}

TEST(Bridge, AnswersLater) {
  RecordingBridge bridge;
  BridgeReply kept;
  bridge.add_method("storageRoom", [&](JsonNode *, const BridgeReply &reply) { kept = reply; });
  std::string reply;
  bridge.receive(R"({"id":12,"method":"storageRoom","argument":"query"})",
                 [&](std::string text) { reply = text; });
  EXPECT_EQ(reply, "");
  ASSERT_TRUE(kept);
  kept(BridgeAnswer::value(json_from_string(R"({"availableBytes":5})", nullptr)));
  EXPECT_EQ(reply, R"({"id":12,"value":{"availableBytes":5}})");
}

TEST(Bridge, AddsListedMethodsOnly) {
  RecordingBridge bridge;
  const auto answer = [](JsonNode *, const BridgeReply &reply) { reply(BridgeAnswer::null()); };
  EXPECT_TRUE(bridge.add_method("storing", answer));
  EXPECT_FALSE(bridge.add_method("eval", answer));
  EXPECT_FALSE(bridge.add_method("quitAsked", answer)); // an event, not a method
}

TEST(Bridge, EmitsListedEventsOfTheirShape) {
  RecordingBridge bridge;
  EXPECT_TRUE(bridge.emit("quitAsked", nullptr));
  EXPECT_FALSE(bridge.emit("quitAsked", json_node_init_string(json_node_alloc(), "now")));
  EXPECT_FALSE(bridge.emit("storing", nullptr)); // a method, not an event
  EXPECT_EQ(bridge.emitted, std::vector<std::string>{R"({"event":"quitAsked","data":null})"});
}

TEST(Bridge, AsksWithListedEventsAndHandsBackTheAnswer) {
  RecordingBridge bridge;
  bridge.page_answer = R"("done")";
  std::vector<std::string> answers; // "none" for no answer
  const auto keep = [&](JsonNode *answer) {
    answers.push_back(answer != nullptr ? text_of(answer) : "none");
  };
  EXPECT_TRUE(bridge.ask("remoteCommand", json_node_init_string(json_node_alloc(), "pause"), keep));
  EXPECT_FALSE(bridge.ask("remoteCommand", nullptr, keep)); // its data is a word
  EXPECT_FALSE(bridge.ask("eval", nullptr, keep));
  bridge.page_answer = "not JSON";
  EXPECT_TRUE(bridge.ask("remoteCommand", json_node_init_string(json_node_alloc(), "next"), keep));
  bridge.page_answer.reset();
  EXPECT_TRUE(bridge.ask("mediaCommand", json_node_init_string(json_node_alloc(), "play"), keep));
  EXPECT_EQ(bridge.asked,
            (std::vector<std::string>{R"({"event":"remoteCommand","data":"pause","ask":true})",
                                      R"({"event":"remoteCommand","data":"next","ask":true})",
                                      R"({"event":"mediaCommand","data":"play","ask":true})"}));
  EXPECT_EQ(answers, (std::vector<std::string>{R"("done")", "none", "none"}));
  EXPECT_TRUE(bridge.emitted.empty());
}

} // namespace
