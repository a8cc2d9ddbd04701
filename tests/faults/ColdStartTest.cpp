// The renaming by which the comparison with a cold start puts aside what a start numbers in an order of its own: it
// must find the one-to-one renaming wherever one exists, and never hide a difference of what stands with what.

#include <gtest/gtest.h>

#include "tests/support/ColdStart.h"

namespace {

const std::vector<NumberSpace> spaces{{"group", {"group > #"}},
                                      {"outlif", {"group > * > member > #", "dest > * > =#"}}};

struct Case {
  const char* name;
  HardwareSnapshot run;
  HardwareSnapshot cold;
  bool same;
};

const Case cases[] = {
    // Two groups that stand alike but for their members, which stand alike but for their groups: a renaming that
    // breaks the tie by value pairs the groups one way and the members the other.
    {"groups and members alike, numbered crosswise",
     {{"group > 1 > member > 10", "x"}, {"group > 2 > member > 20", "x"}},
     {{"group > 1 > member > 20", "x"}, {"group > 2 > member > 10", "x"}},
     true},
    {"three alike, each group with a destination's outlif",
     {{"group > 1 > member > 10", "x"},
      {"group > 2 > member > 20", "x"},
      {"group > 3 > member > 30", "x"},
      {"dest > a", "20"},
      {"dest > b", "30"}},
     {{"group > 7 > member > 30", "x"},
      {"group > 8 > member > 10", "x"},
      {"group > 9 > member > 20", "x"},
      {"dest > a", "10"},
      {"dest > b", "20"}},
     true},
    // The same places once numbers are put aside, but the destination's outlif is no group's member in the cold start.
    {"a destination's outlif that is no member",
     {{"group > 1 > member > 10", "x"}, {"dest > a", "10"}},
     {{"group > 1 > member > 10", "x"}, {"dest > a", "20"}},
     false},
    // A destination with an outlif against one with none, while the same outlifs stand elsewhere.
    {"an outlif against none",
     {{"group > 1 > member > 10", "x"}, {"dest > a", "20"}, {"dest > b", "4294967295"}},
     {{"group > 1 > member > 10", "x"}, {"dest > a", "4294967295"}, {"dest > b", "20"}},
     false},
    // Two destinations that share one outlif against two that have one each.
    {"one outlif in two places against two",
     {{"group > 1 > member > 10", "x"}, {"group > 2 > member > 20", "x"}, {"dest > a", "10"}, {"dest > b", "10"}},
     {{"group > 1 > member > 10", "x"}, {"group > 2 > member > 20", "x"}, {"dest > a", "10"}, {"dest > b", "20"}},
     false},
};

TEST(ColdStartRenaming, FindsTheOneToOneRenamingOrTheDifference) {
  for (const Case& c : cases) {
    EXPECT_EQ(renumbered(c.run, spaces) == renumbered(c.cold, spaces), c.same) << c.name;
  }
}

}  // namespace
