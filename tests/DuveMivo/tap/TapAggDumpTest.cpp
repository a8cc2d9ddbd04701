#include "tests/support/Fixtures.h"

namespace {

constexpr const char* oneTap = R"(
  tapagg/cliconfig: {mode: 1}
  tapagg/hwconfig: {tapPort: {Ethernet1: {tapGroup: [tools]}}})";

TEST(TapAggDump, HasNoComponentsInJericho3Mode) {
  TestSwitch sw("[{name: Fap0, chip: BCM88860_A0, ports: Ethernet1-4}]");
  sw.start(oneTap);
  sw.expect("tapagg/componentstatus: {componentGroupId: {tools: 1}}");
  EXPECT_EQ(sw.command("tapagg", ""), "------\n------\n");
}

// The Jericho-mode components go with the mode, and the dump is that of a start in Jericho2 mode: the tap port's
// component, which sends to a group without tool ports.
TEST(TapAggDump, ListsTheComponentsOfAJericho2StartAfterTheLastJerichoFapHasLeft) {
  TestSwitch sw(
      R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}, {name: Old, chip: Jericho, ports: Ethernet5-8}])");
  sw.start(oneTap);
  sw.patch("sim/switch: {fap: {Old: null}}");
  sw.expect("hardware/duve/system/status/duve: {oldestFapInSystem: 3}");
  EXPECT_EQ(sw.command("tapagg", ""), "1;65535;0;0;4096;;;Ethernet1,;\n------\n------\n");
}

TEST(TapAggDump, ListsTheToolGroupsInJerichoMode) {
  TestSwitch sw("[{name: Fap0, chip: Jericho, ports: Ethernet1-8}]");
  sw.start(R"(
    tapagg/cliconfig: {mode: 1}
    tapagg/hwconfig:
      toolPort:
        Ethernet2: {toolGroup: [analysers], truncationSize: 1}
        Ethernet3: {toolGroup: [analysers]}
      tapPort: {Ethernet1: {tapGroup: [analysers]}})");
  sw.wait(1);
  // The truncating tool port is reached by a snoop copy, the other through the tap port's own group.
  EXPECT_EQ(sw.command("tapagg", ""),
            "1;gr_Ethernet1;65535;0;0;1;0;2;0;4096;;Ethernet2,;Ethernet3,;;\n"
            "------\n"
            "------\n");
}

}  // namespace
