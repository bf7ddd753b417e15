/*
 * Checks that a store has one holder at a time, and that the folders around it are named, made and
 * emptied as expected. The fixture's tests work on real files in a temporary folder; a take yields
 * a lock, an in-use answer or an error, which two small predicates tell apart. A lock lasts as
 * long as the variant that owns it, so tests end a hold by resetting a pointer, leaving a block or
 * killing a process.
 */
#include "app/store_folders.hpp"
#include "app/store_lock.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using rivo::app::empty_folder;
using rivo::app::store_folders;
using rivo::app::StoreInUse;
using rivo::app::StoreLock;
using rivo::app::StoreLockError;

class StoreLockTest : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rivo-lock-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Neither data nor store exists after SetUp, so a take on this path has to create both.
  std::string lock_file() const { return (m_root / "data" / "store" / "player.lock").string(); }

  fs::path m_root;
};

// When given a temporary, as in holds(StoreLock::take(...)), any lock inside it is released at the
// end of that statement, so the check does not keep the store taken.
bool holds(const std::variant<StoreLock, StoreInUse, StoreLockError> &outcome) {
  return std::holds_alternative<StoreLock>(outcome);
}

bool in_use(const std::variant<StoreLock, StoreInUse, StoreLockError> &outcome) {
  return std::holds_alternative<StoreInUse>(outcome);
}

TEST_F(StoreLockTest, TheFirstTakeHoldsItAndMakesTheStoreFolder) {
  const auto first = StoreLock::take(lock_file());
  EXPECT_TRUE(holds(first));
  EXPECT_TRUE(fs::is_regular_file(lock_file()));
}

// A start just after a quit: the closing player said it is leaving, and lets go a little later.
TEST_F(StoreLockTest, AStartWaitsForAHolderThatIsLeavingAndTakesItOnceItLetsGo) {
  auto first = std::make_unique<std::variant<StoreLock, StoreInUse, StoreLockError>>(
      StoreLock::take(lock_file()));
  ASSERT_TRUE(holds(*first));
  std::get<StoreLock>(*first).mark_leaving();
  std::thread letting_go([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.reset();
  });
  // The 300 ms hold is far below the 20 s patience, so success means the wait noticed the release.
  // The join has to come before first leaves scope, because the thread holds a reference to it.
  const auto second = StoreLock::take_after_leaving(lock_file(), std::chrono::seconds(20));
  letting_go.join();
  EXPECT_TRUE(holds(second));
}

TEST_F(StoreLockTest, AStartDoesNotWaitForAHolderThatStaysOpen) {
  const auto first = StoreLock::take(lock_file());
  ASSERT_TRUE(holds(first));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(in_use(StoreLock::take_after_leaving(lock_file(), std::chrono::seconds(20))));
  // Waiting out the patience would take 20 s; finishing under 10 s shows the unmarked holder was
  // reported without that wait, with slack for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

TEST_F(StoreLockTest, AHolderThatSaysItIsLeavingButNeverLetsGoIsInUseAfterThePatience) {
  auto first = StoreLock::take(lock_file());
  ASSERT_TRUE(holds(first));
  std::get<StoreLock>(first).mark_leaving();
  // The holder stays in scope, so the lock cannot come free and the patience has to run out; 200
  // ms keeps the test short.
  EXPECT_TRUE(in_use(StoreLock::take_after_leaving(lock_file(), std::chrono::milliseconds(200))));
}

// A player cut off while it closed leaves its mark; the next holder clears it for the one after.
TEST_F(StoreLockTest, TheNextHolderClearsALeftLeavingMark) {
  {
    auto first = StoreLock::take(lock_file());
    ASSERT_TRUE(holds(first));
    std::get<StoreLock>(first).mark_leaving();
  }
  // This take must wipe the mark: if it stayed, the start below would take second for a leaving
  // holder, wait the full 20 s and miss the 10 s bound.
  const auto second = StoreLock::take(lock_file());
  ASSERT_TRUE(holds(second));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(in_use(StoreLock::take_after_leaving(lock_file(), std::chrono::seconds(20))));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

TEST_F(StoreLockTest, ASecondTakeIsRefusedUntilTheFirstGivesItUp) {
  auto first = std::make_unique<std::variant<StoreLock, StoreInUse, StoreLockError>>(
      StoreLock::take(lock_file()));
  ASSERT_TRUE(holds(*first));
  EXPECT_TRUE(in_use(StoreLock::take(lock_file())));
  first.reset();
  EXPECT_TRUE(holds(StoreLock::take(lock_file())));
}

// A player that is killed leaves no lock behind: the next start may open the store.
TEST_F(StoreLockTest, AnotherProcessHoldsItUntilItIsKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const auto lock = StoreLock::take(lock_file());
    const char answer = holds(lock) ? 'y' : 'n';
    // The byte tells the parent that the child's take is over; without it the parent could try the
    // lock first and win it.
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  EXPECT_TRUE(in_use(StoreLock::take(lock_file())));
  kill(holder, SIGKILL);
  // kill only sends the signal; waitpid returns once the child has ended, so the take below cannot
  // run too early.
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(holds(StoreLock::take(lock_file())));
  close(ready[0]);
  close(ready[1]);
}

// WebKit's helpers may outlive the player for a while; they must not keep the store locked.
TEST_F(StoreLockTest, AProgramStartedByTheHolderDoesNotKeepIt) {
  auto lock = std::make_unique<std::variant<StoreLock, StoreInUse, StoreLockError>>(
      StoreLock::take(lock_file()));
  ASSERT_TRUE(holds(*lock));
  pid_t helper = 0;
  char sleep_name[] = "sleep";
  char seconds[] = "30";
  char *arguments[] = {sleep_name, seconds, nullptr};
  // No file actions are given, so the helper inherits any descriptor not marked close-on-exec, and
  // it sleeps long past the take that follows.
  ASSERT_EQ(posix_spawnp(&helper, "sleep", nullptr, nullptr, arguments, environ), 0);
  lock.reset();
  EXPECT_TRUE(holds(StoreLock::take(lock_file())));
  kill(helper, SIGKILL);
  waitpid(helper, nullptr, 0);
}

TEST_F(StoreLockTest, AnUnusableFolderIsAnErrorNotAnotherPlayer) {
  // A plain file named data stops the folders below it from being made, and the error text has to
  // mention that name.
  std::ofstream(m_root / "data") << "a file where the folder should be";
  const auto outcome = StoreLock::take(lock_file());
  ASSERT_TRUE(std::holds_alternative<StoreLockError>(outcome));
  EXPECT_NE(std::get<StoreLockError>(outcome).description.find("data"), std::string::npos);
}

TEST_F(StoreLockTest, EmptyingRemovesEverythingInsideAndNothingOutside) {
  const fs::path temp = m_root / "cache" / "tmp";
  const fs::path outside = m_root / "outside";
  fs::create_directories(temp / "nested");
  fs::create_directories(outside);
  std::ofstream(temp / "Blob-abc") << "audio";
  std::ofstream(temp / "nested" / "Blob-def") << "audio";
  std::ofstream(outside / "keep") << "kept";
  // The link must go but its target must stay: following it would delete outside/keep.
  fs::create_directory_symlink(outside, temp / "link");

  EXPECT_EQ(empty_folder(temp.string()), std::nullopt);
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST_F(StoreLockTest, EmptyingMakesAMissingFolder) {
  const fs::path temp = m_root / "cache" / "rivo" / "tmp";
  EXPECT_EQ(empty_folder(temp.string()), std::nullopt);
  EXPECT_TRUE(fs::is_directory(temp));
}

TEST(StoreFolders, TheProductAndTheTestBuildEachLockTheStoreTheirViewUses) {
  struct Case {
    bool default_store;
    std::string data_home;
    const char *store;
  };
  // A trailing slash is not doubled: /data/ and the id join with a single slash. With
  // default_store true the id gives way to webkitgtk in the store path, while the temp folder
  // keeps the id either way.
  const Case cases[] = {
      {false, "/home/coach/.local/share", "/home/coach/.local/share/ruv.ovorodaviz.azediru"},
      {false, "/data/", "/data/ruv.ovorodaviz.azediru"},
      {true, "/home/coach/.local/share", "/home/coach/.local/share/webkitgtk"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.store);
    const auto folders =
        store_folders(c.data_home, "/home/coach/.cache", "ruv.ovorodaviz.azediru", c.default_store);
    EXPECT_EQ(folders.store, c.store);
    EXPECT_EQ(folders.lock_file, std::string(c.store) + "/player.lock");
    EXPECT_EQ(folders.temp, "/home/coach/.cache/ruv.ovorodaviz.azediru/tmp");
  }
}

} // namespace
