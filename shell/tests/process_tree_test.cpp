/*
 * Checks how a process is traced back to an ancestor. parent_from_stat takes the parent's id from
 * the text of a Linux /proc stat line, and descends_from climbs from parent to parent through a
 * lookup function. Most tests pass in a lookup over invented processes; the last one leaves it out
 * and asks about the running test itself.
 */
#include "app/process_tree.hpp"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace {

using rivo::app::descends_from;
using rivo::app::parent_from_stat;

struct StatCase {
  const char *stat;
  std::optional<pid_t> parent;
};

class ParentFromStat : public testing::TestWithParam<StatCase> {};

TEST_P(ParentFromStat, ReadsTheFieldAfterTheName) {
  EXPECT_EQ(parent_from_stat(GetParam().stat), GetParam().parent);
}

// The name in parentheses may itself contain spaces and parentheses, so the fields can only be
// counted from the last closing one: in the second row R and 1 follow it, and the parent is 1. A
// parent of 0 is valid, a negative one is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParentFromStat,
    testing::Values(StatCase{"4242 (WebKitWebProces) S 4200 4242 0 0 -1", 4200},
                    // A name with spaces and a closing parenthesis of its own.
                    StatCase{"77 (a ) b) (c) R 1 77 77", 1}, StatCase{"1 (init) S 0 1 1", 0},
                    StatCase{"", std::nullopt}, StatCase{"12 (cut", std::nullopt},
                    StatCase{"12 (x) S", std::nullopt}, StatCase{"12 (x) S -3 1", std::nullopt},
                    StatCase{"12 (x) S nope", std::nullopt}));

TEST(DescendsFrom, WalksUpToTheAncestorAndNoFurther) {
  // 30 → 20 → 10 (the player) → 1; 40 → 1 is another program.
  const std::map<pid_t, pid_t> parents{{30, 20}, {20, 10}, {10, 1}, {40, 1}, {1, 0}};
  auto parent_of = [&](pid_t pid) -> std::optional<pid_t> {
    const auto found = parents.find(pid);
    // An id that is not in the map gives nullopt, which ends the climb; 99 is such an id.
    if (found == parents.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_TRUE(descends_from(30, 10, parent_of));
  // A process counts as its own descendant.
  EXPECT_TRUE(descends_from(10, 10, parent_of));
  EXPECT_FALSE(descends_from(40, 10, parent_of));
  EXPECT_FALSE(descends_from(1, 10, parent_of));
  EXPECT_FALSE(descends_from(99, 10, parent_of));
  EXPECT_FALSE(descends_from(0, 10, parent_of));
}

TEST(DescendsFrom, StopsOnALoop) {
  // 5 leads to 6 and 6 back to 5, so neither the ancestor nor an unknown id is ever met, and the
  // climb has to end by some bound of its own.
  auto loop = [](pid_t pid) -> std::optional<pid_t> { return pid == 5 ? 6 : 5; };
  EXPECT_FALSE(descends_from(5, 10, loop));
}

TEST(DescendsFrom, ThisProcessIsItsOwnAndItsParentIsNot) {
  EXPECT_TRUE(descends_from(getpid(), getpid()));
  EXPECT_FALSE(descends_from(getppid(), getpid()));
}

} // namespace
