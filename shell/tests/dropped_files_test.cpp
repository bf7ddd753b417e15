/*
 * Runs list_dropped on real files and folders built under a fresh temporary directory, and
 * json_string on single names. Each listing test builds its tree with touch, passes absolute paths
 * and compares the two parts of the result: entries, a JSON text in which files carry numbers, and
 * paths, where such a number is the index of the file. DropLimitTest takes over the same fixture
 * and runs one tree against different limits. The tear-down has to cope with folders a test has
 * locked.
 */
#include "app/dropped_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using rivo::app::DropLimits;
using rivo::app::json_string;
using rivo::app::list_dropped;

class DroppedFilesTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string of its
    // own, and m_root is set only after that call.
    std::string pattern = (fs::temp_directory_path() / "rivo-drop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
    // A recursive iterator hands out a folder before it opens it, so rights given back in the loop
    // body let the next step enter a folder a test had locked. Without this, remove_all could not
    // empty it.
    for (const auto &entry : fs::recursive_directory_iterator(m_root)) {
      // is_directory follows links, so links are left out here; otherwise the permissions of the
      // link's target would be changed.
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(m_root);
  }

  // The unnamed stream is closed at the end of its statement, so the one-byte file is on disk
  // before the path is returned.
  fs::path touch(const std::string &relative) {
    const fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream{path} << "x";
    return path;
  }

  fs::path m_root;
};

TEST_F(DroppedFilesTest, FoldersAreReadToEveryDepthInNameOrderAndFilesNumberedAsMet) {
  touch("Floor/b.mp3");
  touch("Floor/a.wav");
  touch("Floor/Warm up/c.flac");
  touch("Floor/Warm up/deeper/d.ogg");
  touch("loose.mp3");
  // loose.mp3 is given first and takes number 0. Inside Floor the order is by byte value, not
  // folders first: "Warm up" precedes "a.wav" because W sorts before a, while "c.flac" precedes
  // the folder "deeper". The numbers follow that walk, so d.ogg is 2 and b.mp3 is 4.
  const auto dropped = list_dropped({m_root / "loose.mp3", m_root / "Floor"});
  EXPECT_EQ(dropped.entries, R"([{"name":"loose.mp3","file":0},{"name":"Floor","folder":[)"
                             R"({"name":"Warm up","folder":[{"name":"c.flac","file":1},)"
                             R"({"name":"deeper","folder":[{"name":"d.ogg","file":2}]}]},)"
                             R"({"name":"a.wav","file":3},{"name":"b.mp3","file":4}]}])");
  ASSERT_EQ(dropped.paths.size(), 5u);
  EXPECT_EQ(dropped.paths[0], (m_root / "loose.mp3").string());
  EXPECT_EQ(dropped.paths[2], (m_root / "Floor/Warm up/deeper/d.ogg").string());
  EXPECT_EQ(dropped.paths[4], (m_root / "Floor/b.mp3").string());
}

TEST_F(DroppedFilesTest, AnEmptyFolderIsListedEmpty) {
  fs::create_directories(m_root / "Empty");
  EXPECT_EQ(list_dropped({m_root / "Empty"}).entries, R"([{"name":"Empty","folder":[]}])");
}

TEST_F(DroppedFilesTest, ALinkInsideAFolderCannotLoop) {
  touch("Beam/a.mp3");
  // The link points back at the folder holding it. It is left out of the listing altogether, not
  // named as unreadable.
  fs::create_directory_symlink(m_root / "Beam", m_root / "Beam/again");
  const auto dropped = list_dropped({m_root / "Beam"});
  EXPECT_EQ(dropped.entries, R"([{"name":"Beam","folder":[{"name":"a.mp3","file":0}]}])");
}

TEST_F(DroppedFilesTest, AFileThatIsGoneIsNamedUnreadable) {
  const auto dropped = list_dropped({m_root / "gone.mp3"});
  // A null in place of a number means no file was taken in, so no number is used up and paths
  // stays empty.
  EXPECT_EQ(dropped.entries, R"([{"name":"gone.mp3","file":null}])");
  EXPECT_TRUE(dropped.paths.empty());
}

TEST_F(DroppedFilesTest, AFolderThatCannotBeListedIsNamedUnreadableAndGivesNoFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  touch("Vault/inner/a.mp3");
  touch("Vault/b.mp3");
  fs::permissions(m_root / "Vault/inner", fs::perms::none);
  // One locked folder inside Vault turns the whole of Vault into null, and b.mp3 gets no number
  // through it. The same file dropped by itself is still accepted and starts the numbering at 0.
  const auto dropped = list_dropped({m_root / "Vault", m_root / "Vault/b.mp3"});
  EXPECT_EQ(dropped.entries, R"([{"name":"Vault","folder":null},{"name":"b.mp3","file":0}])");
  EXPECT_EQ(dropped.paths, std::vector<std::string>{(m_root / "Vault/b.mp3").string()});
}

// The text in `what` becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
struct LimitCase {
  const char *what;
  DropLimits limits;
};

class DropLimitTest : public DroppedFilesTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(DropLimitTest, AFolderBeyondTheLimitsIsNotReadAtAllButLaterEntriesAre) {
  // Big holds three files, one more than most_files = 2 allows, and its chain Big, 1, 2, 3 is four
  // folders long, which is too deep for deepest = 3.
  touch("Big/1/2/3/a.mp3");
  touch("Big/b.mp3");
  touch("Big/c.mp3");
  touch("after.mp3");
  const auto dropped = list_dropped({m_root / "Big", m_root / "after.mp3"}, GetParam().limits);
  EXPECT_EQ(dropped.entries, R"([{"name":"Big","folder":null},{"name":"after.mp3","file":0}])");
  // Files met in Big before the limit was hit must be taken back, or after.mp3 would not get
  // number 0.
  EXPECT_EQ(dropped.paths.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Limits, DropLimitTest,
                         testing::Values(LimitCase{"files", {.most_files = 2, .deepest = 32}},
                                         LimitCase{"depth", {.most_files = 100, .deepest = 3}}),
                         [](const auto &info) { return std::string{info.param.what}; });

struct JsonCase {
  const char *what;
  std::string text;
  std::string json;
};

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, NamesBecomeValidJson) {
  EXPECT_EQ(json_string(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Names, JsonStringTest,
                         testing::Values(JsonCase{"plain", "Floor 1.mp3", R"("Floor 1.mp3")"},
                                         JsonCase{"quotes", R"(a"b\c)", R"("a\"b\\c")"},
                                         JsonCase{"control", "a\nb\x01", R"("a\u000ab\u0001")"},
                                         JsonCase{"utf8", "Übung – ♫.mp3", "\"Übung – ♫.mp3\""},
                                         JsonCase{"latin1", "caf\xe9.mp3", R"("caf\ufffd.mp3")"},
                                         JsonCase{"cut", "a\xe2\x99", R"("a\ufffd\ufffd")"},
                                         JsonCase{"surrogate", "\xed\xa0\x80",
                                                  R"("\ufffd\ufffd\ufffd")"}),
                         [](const auto &info) { return std::string{info.param.what}; });

} // namespace
