// The page's export orders as the shell reads them: a file name in the chosen folder and the
// session's settings, or nothing at all; no order can name a path outside that folder.
#include "export/export_order.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;
using namespace rivo::exporting;

namespace {

// The caller owns the returned node and must unref it. The parser owns its root, so the node is
// copied before the parser is released.
JsonNode *parsed(const std::string &text) {
  JsonParser *parser = json_parser_new();
  EXPECT_TRUE(json_parser_load_from_data(parser, text.c_str(), -1, nullptr)) << text;
  JsonNode *node = json_node_copy(json_parser_get_root(parser));
  g_object_unref(parser);
  return node;
}

// Builds an order by adding members behind a valid base, so `changes` must be empty or begin with
// a comma. A member named twice takes its later value: with ,"rate":0 added, the rate is read as 0
// and not 1.1.
std::string order(const std::string &changes) {
  std::string base = R"({"fileName":"Ana – 12 – Firebird.mp3","format":"mp3","startSeconds":1.5,)"
                     R"("endSeconds":80,"rate":1.1,"gainDb":-3.2,"fadeOutSeconds":4,)"
                     R"("startBeep":true,"audioBytes":3000000)";
  return base + changes + "}";
}

struct order_case {
  const char *name;
  std::string text;
  bool accepted;
};

class ExportOrder : public ::testing::TestWithParam<order_case> {};

TEST_P(ExportOrder, IsReadWholeOrNotAtAll) {
  JsonNode *node = parsed(GetParam().text);
  const auto read = read_export_order(json_node_get_object(node), "/media/stick", "/tmp/audio");
  // The node is released before the result is looked at, so the result may not point into the
  // JSON.
  json_node_unref(node);
  EXPECT_EQ(std::holds_alternative<export_order>(read), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ExportOrder,
    ::testing::Values(
        order_case{"whole", order(""), true},
        order_case{"to_the_end", order(R"(,"endSeconds":null)"), true},
        order_case{"wav_named_mp3", order(R"(,"format":"wav")"), false},
        order_case{"a_path", order(R"(,"fileName":"../../home/coach/.bashrc.mp3")"), false},
        order_case{"absolute", order(R"(,"fileName":"/etc/x.mp3")"), false},
        order_case{"hidden", order(R"(,"fileName":".Firebird.mp3")"), false},
        order_case{"no_stem", order(R"(,"fileName":".mp3")"), false},
        order_case{"control_character", order(R"(,"fileName":"a\nb.mp3")"), false},
        order_case{"backslash", order(R"(,"fileName":"a\\b.mp3")"), false},
        order_case{"end_before_start", order(R"(,"endSeconds":1)"), false},
        order_case{"no_rate", order(R"(,"rate":0)"), false},
        order_case{"rate_as_text", order(R"(,"rate":"1.1")"), false},
        order_case{"no_audio", order(R"(,"audioBytes":0)"), false},
        order_case{"audio_beyond_any_routine", order(R"(,"audioBytes":1e12)"), false},
        order_case{"beep_as_text", order(R"(,"startBeep":"yes")"), false},
        order_case{"unknown_format", order(R"(,"format":"flac","fileName":"a.flac")"), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExportOrderRead, TheFileLiesInTheChosenFolderWithTheSessionsSettings) {
  JsonNode *node = parsed(order(""));
  const auto read = read_export_order(json_node_get_object(node), "/media/stick", "/tmp/audio");
  json_node_unref(node);
  // read_export_order returns a variant; std::get throws if it holds a refusal, which fails the
  // test before a field is read.
  const auto &got = std::get<export_order>(read);
  EXPECT_EQ(got.request.target, fs::path("/media/stick") / "Ana – 12 – Firebird.mp3");
  EXPECT_EQ(got.request.source, fs::path("/tmp/audio"));
  EXPECT_EQ(got.request.format, audio_format::mp3);
  EXPECT_DOUBLE_EQ(got.request.start_seconds, 1.5);
  // end_seconds is optional, since an order may run to the end of the audio. It may be
  // dereferenced here because the base order sets it to 80.
  EXPECT_DOUBLE_EQ(*got.request.end_seconds, 80);
  EXPECT_DOUBLE_EQ(got.request.rate, 1.1);
  EXPECT_DOUBLE_EQ(got.request.gain_db, -3.2);
  EXPECT_DOUBLE_EQ(got.request.fade_out_seconds, 4);
  EXPECT_TRUE(got.request.start_beep);
  EXPECT_EQ(got.audio_bytes, 3000000u);
}

} // namespace
