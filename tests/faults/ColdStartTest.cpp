// The renaming by which the comparison with a cold start puts aside what a start numbers in an order of its own: it
// must find the one-to-one renaming wherever one exists, and never hide a difference of what stands with what.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/faults/OracleParts.h"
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

// The oracle's own spaces, on places as the switch's snapshot names them: a number that names a thing stays that
// thing wherever it stands, in a chip, a TCAM, a published record or a peer.
constexpr const char* groupOf1 = "sim/multicast > group > 1 > member > Ethernet2,0";
constexpr const char* groupOf2 = "sim/multicast > group > 2 > member > Ethernet3,0";
constexpr const char* tapEntryA = "tcam Fap0 database 5 core 0 bank 0 offset 0 > action > 1 > 4";
constexpr const char* tapEntryB = "tcam Fap0 database 5 core 0 bank 0 offset 1 > action > 1 > 4";
constexpr const char* counterOf1 = "hardware/duve/sflowAccel/sflowPPMapping > intfToCounterIdx > Ethernet1";
constexpr const char* counterOf2 = "hardware/duve/sflowAccel/sflowPPMapping > intfToCounterIdx > Ethernet2";
constexpr const char* oamOf1 = "chip 0 EgressOamLifDb table 36 key 0x101 > oamCounterBase";
constexpr const char* oamOf2 = "chip 0 EgressOamLifDb table 36 key 0x102 > oamCounterBase";
constexpr const char* sflowOutlifOf0 =
    "hardware/duve/l3/egressResource/status/duvemivo > client > sflowAccel > sflowOutlif > Ethernet8";
constexpr const char* sflowOutlifOf1 =
    "hardware/duve/l3/egressResource/status/duvemivo > client > sflowAccel > sflowOutlif > Ethernet16";
constexpr const char* headerOf0 = "chip 0 block 5 access 0 address 0x30022 > outlif";
constexpr const char* headerOf1 = "chip 1 block 5 access 0 address 0x30022 > outlif";
constexpr const char* mirrorTrap = "chip 0 block 6 access 0 address 0x100 > destination > 4";
constexpr const char* sessionGroup =
    "hardware/duve/mivo > mirrorMultiDestinationMap > 3 > destination > destination > 7";
// The answer of `mirroring egress table`: the TX profile of each of two sources, and the action of each profile.
const std::string txPortOf1 =
    fmt::format("command mirroring egress table Fap0 > Fap0.0 > {} > 1 > profile", Faults::txPortProfilesTitle);
const std::string txPortOf3 =
    fmt::format("command mirroring egress table Fap0 > Fap0.0 > {} > 3 > profile", Faults::txPortProfilesTitle);
const std::string txAction1 =
    fmt::format("command mirroring egress table Fap0 > Fap0.0 > {} > 1", Faults::txActionsTitle);
const std::string txAction2 =
    fmt::format("command mirroring egress table Fap0 > Fap0.0 > {} > 2", Faults::txActionsTitle);
constexpr const char* cropped = "0xffffffff 1 1 its own";
constexpr const char* halved = "0x7fffffff 0 0 its own";

const Case oracleCases[] = {
    {"two sessions' TX profiles, with their actions, numbered otherwise",
     {{txPortOf1, "1"}, {txPortOf3, "2"}, {txAction1, cropped}, {txAction2, halved}},
     {{txPortOf1, "2"}, {txPortOf3, "1"}, {txAction2, cropped}, {txAction1, halved}},
     true},
    // Each profile keeps its recycle command, its own, while the probability, crop and FTMH go to the other session.
    {"two sessions' TX actions swapped",
     {{txPortOf1, "1"}, {txPortOf3, "2"}, {txAction1, cropped}, {txAction2, halved}},
     {{txPortOf1, "1"}, {txPortOf3, "2"}, {txAction2, cropped}, {txAction1, halved}},
     false},
    {"TCAM entries and their groups, the groups numbered crosswise",
     {{groupOf1, "item"}, {groupOf2, "item"}, {tapEntryA, "1"}, {tapEntryB, "2"}},
     {{"sim/multicast > group > 2 > member > Ethernet2,0", "item"},
      {"sim/multicast > group > 1 > member > Ethernet3,0", "item"},
      {tapEntryA, "2"},
      {tapEntryB, "1"}},
     true},
    // Each sends to the other's group: the renaming of the TCAM's groups is that of the multicast service's.
    {"TCAM entries that send to each other's group",
     {{groupOf1, "item"}, {groupOf2, "item"}, {tapEntryA, "1"}, {tapEntryB, "2"}},
     {{groupOf1, "item"}, {groupOf2, "item"}, {tapEntryA, "2"}, {tapEntryB, "1"}},
     false},
    {"the mirror multicast trap with its session's group, the groups numbered crosswise",
     {{groupOf1, "item"}, {groupOf2, "item"}, {sessionGroup, "1"}, {mirrorTrap, "1"}},
     {{"sim/multicast > group > 2 > member > Ethernet2,0", "item"},
      {"sim/multicast > group > 1 > member > Ethernet3,0", "item"},
      {sessionGroup, "2"},
      {mirrorTrap, "2"}},
     true},
    {"the mirror multicast trap with another group than its session's",
     {{groupOf1, "item"}, {groupOf2, "item"}, {sessionGroup, "1"}, {mirrorTrap, "1"}},
     {{"sim/multicast > group > 2 > member > Ethernet2,0", "item"},
      {"sim/multicast > group > 1 > member > Ethernet3,0", "item"},
      {sessionGroup, "2"},
      {mirrorTrap, "1"}},
     false},
    {"accelerated sFlow's counters and the OAM counter bases that hold them, numbered otherwise",
     {{counterOf1, "0"}, {counterOf2, "1"}, {oamOf1, "0"}, {oamOf2, "1"}},
     {{counterOf1, "1"}, {counterOf2, "0"}, {oamOf1, "1"}, {oamOf2, "0"}},
     true},
    {"two interfaces' OAM counter bases swapped against their counters",
     {{counterOf1, "0"}, {counterOf2, "1"}, {oamOf1, "0"}, {oamOf2, "1"}},
     {{counterOf1, "0"}, {counterOf2, "1"}, {oamOf1, "1"}, {oamOf2, "0"}},
     false},
    // 0x20003 in the run, 0x20006 in a start: the outlif that the service gave each FAP, where the chip carries it.
    {"the sFlow outlifs of sampled copies' system headers, numbered otherwise",
     {{sflowOutlifOf0, "131075"}, {sflowOutlifOf1, "131076"}, {headerOf0, "131075"}, {headerOf1, "131076"}},
     {{sflowOutlifOf0, "131078"}, {sflowOutlifOf1, "131079"}, {headerOf0, "131078"}, {headerOf1, "131079"}},
     true},
    {"a sampled copy's system header with another FAP's sFlow outlif",
     {{sflowOutlifOf0, "131075"}, {sflowOutlifOf1, "131076"}, {headerOf0, "131075"}, {headerOf1, "131076"}},
     {{sflowOutlifOf0, "131078"}, {sflowOutlifOf1, "131079"}, {headerOf0, "131079"}, {headerOf1, "131078"}},
     false},
};

TEST(ColdStartRenaming, KeepsWhatEachNumberNamesWhereverItStands) {
  for (const Case& c : oracleCases) {
    EXPECT_EQ(renumbered(c.run, Faults::coldStartNumbers) == renumbered(c.cold, Faults::coldStartNumbers), c.same)
        << c.name;
  }
}

}  // namespace
