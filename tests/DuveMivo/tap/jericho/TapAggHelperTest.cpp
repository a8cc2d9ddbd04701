// What the scenarios cannot say of TAP aggregation in mode Jericho: the bookkeeping of group ids over hundreds of
// groups, and the TCAM profiles of the slices.

#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

class TapAggHelperTest : public testing::Test {
 protected:
  TapAggHelperTest() {
    sw.start("{tapagg/cliconfig: {mode: 1}}");
    sw.wait(1);
  }

  TapAggHelper& helper() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm()->tapAggHelper(); }
  U32 allocate(const Pelto::String& name) { return helper().allocateAggGroup(name); }
  /// Groups "n0" to "n<count - 1>".
  void allocateMany(U32 count) {
    for (U32 n = 0; n < count; ++n) {
      allocate(Qel::format("n{}", n));
    }
  }

  TestSwitch sw{"[{name: Fap0, chip: Jericho, ports: Ethernet1-4}]"};
};

TEST_F(TapAggHelperTest, FreedIdsWaitUntilTwoHundredAndFiftyAreFree) {
  EXPECT_EQ(allocate("a"), 1U);
  EXPECT_EQ(allocate("b"), 2U);
  EXPECT_EQ(allocate("a"), 1U);
  helper().deallocateAggGroup(1);
  EXPECT_EQ(allocate("c"), 3U);
  EXPECT_FALSE(helper().inputs().helperStatus->toolGroupIdHas("a"));

  // 249 more freed make 250: then a freed id is taken, and the next new group has a fresh id again.
  allocateMany(249);
  for (U32 id = 4; id < 4 + 249; ++id) {
    helper().deallocateAggGroup(id);
  }
  EXPECT_EQ(helper().freeGroupId.size(), 250U);
  const U32 reused = allocate("d");
  EXPECT_LT(reused, 253U);
  EXPECT_NE(reused, 2U);
  EXPECT_NE(reused, 3U);
  EXPECT_EQ(allocate("e"), 253U);
}

TEST_F(TapAggHelperTest, ReregisteredGroupsKeepTheirIdsAndFreeTheGaps) {
  helper().registerGroup("ten", VaveZirUze::GroupId(10));
  EXPECT_EQ(helper().highestAllocatedGroupId(), 10U);
  EXPECT_EQ(helper().freeGroupId.size(), 9U);
  helper().registerGroup("five", VaveZirUze::GroupId(5));
  EXPECT_EQ(helper().highestAllocatedGroupId(), 10U);
  EXPECT_FALSE(helper().freeGroupIdHas(VaveZirUze::GroupId(5)));
  EXPECT_EQ(allocate("ten"), 10U);
  EXPECT_EQ(allocate("eleven"), 11U);
}

// Past the last id only freed ones are given; with none left the generic machine is answered the null id.
TEST_F(TapAggHelperTest, TheLastIdsAreTheFreedOnesAndThenThereAreNone) {
  helper().registerGroup("last", VaveZirUze::GroupId(65534));
  EXPECT_EQ(allocate("first"), 1U);
  allocateMany(65532);
  EXPECT_TRUE(helper().freeGroupId.empty());
  EXPECT_EQ(allocate("one too many"), 65535U);
  EXPECT_FALSE(helper().inputs().helperStatus->toolGroupIdHas("one too many"));
  helper().deallocateAggGroup(700);
  EXPECT_EQ(allocate("one too many"), 700U);
}

// A tap member whose group cannot be had keeps no id, and asks again at its next change.
TEST_F(TapAggHelperTest, ATunnelMemberWithoutAGroupAsksAgain) {
  helper().registerGroup("last", VaveZirUze::GroupId(65534));
  allocateMany(65533);
  const auto& tunnelGroups = helper().inputs().helperStatus->tapTunnelGroupId;
  sw.patch(
      "{interface/config/tunnel/intf: {intfConfig: {Tunnel1: {tapMemberIntf: {Ethernet2: {tapRawIntf: "
      "[Ethernet3]}}}}}}");
  EXPECT_TRUE(tunnelGroups.empty());

  helper().deallocateAggGroup(700);
  sw.patch(
      "{interface/config/tunnel/intf: {intfConfig: {Tunnel1: {tapMemberIntf: {Ethernet2: {tapRawIntf: "
      "[Ethernet4]}}}}}}");
  EXPECT_EQ(tunnelGroups(VaveZirUze::GroupId(700)), Vorin::IntfId("Ethernet2"));
  EXPECT_EQ(tunnelGroups.size(), 1U);
}

TEST(TapAggHelperTcamProfile, TheModeChoosesTheProfileOfEverySlice) {
  const struct {
    const char* cliConfig;
    const char* cliProfile;
    const char* expected;
  } steps[] = {
      // What the start chose; slices outside the linecards stay.
      {"{}", "null", "{Linecard1: tap-aggregation-default, Linecard2: tap-aggregation-default, Linecard9: left-over}"},
      {"{truncationSize: 1}", "tap-aggregation-extended", "{Linecard1: tap-aggregation-extended}"},
      {"{truncationSize: 2}", "routing", "{Linecard1: tap-aggregation-default}"},
      {"{tcamProfile: mine, sliceProfileConfig: {Linecard1: other}}", "routing", "{Linecard1: mine, Linecard2: mine}"},
      // Only the listed slices, and any other entry goes.
      {"{mode: 2}", "routing", "{Linecard1: other, Linecard2: null, Linecard9: null}"},
      {"{sliceProfileConfig: {Linecard2: ''}}", "tap-aggregation-extended", "{Linecard2: tap-aggregation-extended}"},
      {"{mode: 0}", "null", "null"},
  };
  TestSwitch sw(R"([{name: Fap0, chip: Jericho, ports: Ethernet1},
                    {name: Fap1, chip: Jericho, ports: Ethernet2, slot: Linecard2}])");
  sw.start(
      "{tapagg/cliconfig: {mode: 1}, hardware/tcam/profiles/input/tapagg: {sliceProfileConfig: {Linecard9: "
      "left-over}}}");
  for (const auto& step : steps) {
    SCOPED_TRACE(step.cliConfig);
    // The command line's profile first: the machine looks at it when the mode's version rises.
    sw.patch(
        Qel::format("{{hardware/tcam/profiles/input/cli: {{sliceProfileConfig: {{global: {}}}}}}}", step.cliProfile));
    sw.patch(Qel::format("{{tapagg/cliconfig: {}}}", step.cliConfig));
    sw.expect(Qel::format("{{hardware/tcam/profiles/input/tapagg: {{priority: 20, sliceProfileConfig: {}}}}}",
                          step.expected));
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
