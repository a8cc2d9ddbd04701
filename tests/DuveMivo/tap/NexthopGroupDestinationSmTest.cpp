// What the scenarios cannot say of nexthop-group destinations: the dump, a pool of component ids that runs dry, and
// the records of the stages.

#include <algorithm>

#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "platform/nox/GroupAllocator.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

// Starts an agent with two nexthop groups, A with two vias and B with one. The difference shows in
// the tests: a source with one group uses that group's own destination, type 5, while a source
// with both needs a multicast request and gets type 4.
class NexthopGroupDestinationSmTest : public testing::Test {
 protected:
  NexthopGroupDestinationSmTest() {
    sw.start(R"(
      tapagg/cliconfig: {mode: 1}
      sim/nexthopGroup:
        group:
          A: {nhgType: 2, via: [{l2Intf: Ethernet5, outlif: 100}, {l2Intf: Ethernet6, outlif: 101}]}
          B: {nhgType: 2, via: [{l2Intf: Ethernet7, outlif: 200}]})");
  }

  // Reaches into the running agent for state that the entity tree does not show. The reference
  // cast throws if the process runs another kind of agent.
  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }

  // Initialised before the constructor's body, which starts the agent on it.
  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
};

// Ports with equal sets of groups share a line; a policy class has its own, with the ports bound to its policy.
TEST_F(NexthopGroupDestinationSmTest, TheDumpShowsEachSourceWithItsVias) {
  // Ethernet1 and Ethernet3 have the same two groups and must end up on one line, while Ethernet2
  // with A alone gets its own. Ethernet4 has no groups of its own and appears only through policy
  // P.
  sw.patch(R"(
    tapagg/hwconfig:
      tapPort:
        Ethernet1: {tapNexthopGroup: {A: true, B: true}}
        Ethernet2: {tapNexthopGroup: {A: true}}
        Ethernet3: {tapNexthopGroup: {A: true, B: true}}
    tapagg/pmapgroupconfig/DuveAcl: {tapAggInternalNexthopGroupMap: {grpmap%P%C: {nexthopGroup: {B: true}}}}
    tapagg/intfconfig: {intf: {Ethernet4: P}})");
  // The fourth and fifth fields are the destination and its type, so nhg_1 and nhg_2 both show 1
  // and still differ. A source with one group lists all of its vias, Ethernet5:100 and
  // Ethernet6:101 for A; one with both groups lists one via from each.
  EXPECT_EQ(sw.command("tapagg", ""),
            "------\n"
            "------\n"
            "nhg_1;;A,B,;1;4;Ethernet1,Ethernet3,;Ethernet5:100,Ethernet7:200,;\n"
            "nhg_2;;A,;1;5;Ethernet2,;Ethernet5:100,Ethernet6:101,;\n"
            "nhg_3;grpmap%P%C;B,;2;5;Ethernet4,;Ethernet7:200,;\n");
}

// Without a free id a source is left without a destination, and shares nobody's; it takes one at its next request.
TEST_F(NexthopGroupDestinationSmTest, ASourceWaitsForAFreeComponentId) {
  Nox::NoxTapAgg::GroupAllocator& allocator = *agent().nhgAllocator();
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: {tapNexthopGroup: {A: true, B: true}}}}");
  sw.expect("hardware/duve/mivo: {sourceComponentIdMap: {Ethernet1: 1}}");
  // Ethernet1 already holds id 1. Marking every id as taken leaves nothing for the next source.
  for (U16 id = 1; id <= Nox::NoxTapAgg::GroupAllocator::lastGroupId; ++id) {
    allocator.freeGroupBitmapIs(id, false);
  }

  // Ethernet2 asks for the same groups as Ethernet1, whose destination would suit it, yet it must
  // get neither an id nor that destination. The request of Ethernet1 stays as it was.
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet2: {tapNexthopGroup: {A: true, B: true}}}}");
  sw.expect(R"(
    hardware/duve/mivo:
      sourceComponentIdMap: {Ethernet1: 1, Ethernet2: null}
      tapNexthopGroupDestination: {Ethernet1: {destination: {idType: 4, destination: 1}}, Ethernet2: null}
    hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig:
      request: {"24,1": {portVlan: ["Ethernet5,100", "Ethernet7,200"], requestId: 2}})");

  // Only id 9 becomes free, so the source that was waiting can take no other. Changing B's via
  // then makes both sources request again: Ethernet1 keeps id 1, and Ethernet2 takes 9 with a
  // multicast key of 24,9. Its destination is 2, numbered apart from the component id, and its
  // vias already show the new Ethernet8,201.
  allocator.freeGroupBitmapIs(9, true);
  sw.patch("sim/nexthopGroup: {group: {B: {via: [{l2Intf: Ethernet8, outlif: 201}]}}}");
  sw.expect(R"(
    hardware/duve/mivo:
      sourceComponentIdMap: {Ethernet1: 1, Ethernet2: 9}
      tapNexthopGroupDestination: {Ethernet2: {destination: {idType: 4, destination: 2}}}
    hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig:
      request: {"24,9": {portVlan: ["Ethernet5,100", "Ethernet8,201"]}})");
}

// Each stream names the source and the group as it calls them, and the writes of a pair come in the stream's order: a
// tap port's group that goes takes its request before its via, a policy class that goes takes its vias before its
// sources.
TEST_F(NexthopGroupDestinationSmTest, TheStagesTraceTheirStepsInTheirOrder) {
  // Capturing begins after the fixture has started the agent, so the records of the start are left
  // out.
  TraceCapture traces("NexthopGroupDestinationSm/3-7");
  // One patch for each step, so that the records of one change come before those of the next: A
  // alone, A with B, back to A, then a policy class that arrives and goes.
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: {tapNexthopGroup: {A: true}}}}");
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: {tapNexthopGroup: {B: true}}}}");
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: {tapNexthopGroup: {B: null}}}}");
  sw.patch("tapagg/pmapgroupconfig/DuveAcl: {tapAggInternalNexthopGroupMap: {grpmap%P%C: {nexthopGroup: {A: true}}}}");
  sw.patch("tapagg/pmapgroupconfig/DuveAcl: {tapAggInternalNexthopGroupMap: null}");

  // The texts must match the records word for word, including the line numbers and pipeline names
  // they contain. With A alone the destination is (1, 5, 0) and the multicast key stays (0, 0),
  // which the filter on kind 24 stops, so no request is made. With B added the key becomes (24, 1)
  // and the destination (1, 4, 0).
  const std::vector<std::string> expected{
      "into( nexthopGroupList[ intfName ].nexthopGroupName[ nhgName ] ): inserting k1=Ethernet1, k2=A",
      "into( sourceNameList[ nhgName ].sourceName[ intfName ] ): inserting k1=A, k2=Ethernet1",
      "into( nhgConfig.nexthopGroupRequest[ nhgName ] ): inserting k1=A, value=true",
      "Line 278: merge( oyx_pipeline12 ): nhgList=[A] nhgName=A sourceName=Ethernet1",
      "Line 281: merge( oyx_pipeline13 ): nhgList=[A] sourceName=Ethernet1 destination=(1, 5, 0)",
      "into( mivoStatus.tapNexthopGroupDestination[ sourceName ] ): inserting k1=Ethernet1, value=Ethernet1",
      "Line 281: merge( oyx_pipeline15, oyx_pipeline16 ): maybeDestination=true nhgList=[A] destination=(1, 5, 0)",
      "into( nhgDestination.versionNum ): inserting value=1",
      "Line 311: merge( oyx_pipeline3 ):",
      "Line 237: merge( oyx_pipeline0, oyx_pipeline10, oyx_pipeline11 ): mcastKey=(0, 0)",
      "filter( ( mcastKey.kind == 24 ) ) failed, terminating pipeline",
      // Two groups.
      "into( mcastConfig.request[ mcastKey ].portVlan[ portVlan ] ): inserting k1=(24, 1), k2=(Ethernet5, 100), "
      "value=true",
      "Line 237: merge( oyx_pipeline0, oyx_pipeline10, oyx_pipeline11 ): mcastKey=(24, 1)",
      "Line 401: merge( mcastStream ): sourceName=Ethernet1 destination=(1, 4, 0)",
      "into( mivoStatus.tapNexthopGroupDestination[ ( *sourceName ) ] ): inserting k1=Ethernet1, value=Ethernet1",
      "Line 401: merge( oyx_pipeline18, oyx_pipeline19 ): maybeDestination=true sourceName=Ethernet1 "
      "destination=(1, 4, 0)",
      // Back to one.
      "into( nexthopGroupList[ intfName ].nexthopGroupName[ nhgName ] ): deleting k1=Ethernet1, k2=B",
      "Removing mcast request for source:Ethernet1",
      "into( programmedHwViaCache[ sourceName ] ): deleting k1=Ethernet1",
      "into( sourceNameList[ nhgName ].sourceName[ intfName ] ): deleting k1=B, k2=Ethernet1",
      "into( nhgConfig.nexthopGroupRequest[ nhgName ] ): deleting k1=B",
      "into( hwViaList[ intfName ].nhgHwVia[ nhgName ] ): deleting k1=Ethernet1, k2=B",
      // The policy class.
      "into( nexthopGroupList[ pmapCmapName ].nexthopGroupName[ nhgName ] ): inserting k1=grpmap%P%C, k2=A",
      "into( sourceNameList[ nhgName ].sourceName[ pmapCmapName ] ): inserting k1=A, k2=grpmap%P%C",
      "into( nexthopGroupList[ pmapCmapName ].nexthopGroupName[ nhgName ] ): deleting k1=grpmap%P%C, k2=A",
      "Removed A for grpmap%P%C from hwViaList",
      "into( hwViaList[ pmapCmapName ].nhgHwVia[ nhgName ] ): deleting k1=grpmap%P%C, k2=A",
      "into( sourceNameList[ nhgName ].sourceName[ pmapCmapName ] ): deleting k1=A, k2=grpmap%P%C",
      "into( nhgConfig.nexthopGroupRequest[ nhgName ] ): inserting k1=A, value=true",
      "filter( nhgList ) failed, terminating pipeline",
  };
  // Each search starts from the last match, so other records may lie between the expected ones,
  // but a record that comes too early is not found.
  auto record = traces.records.begin();
  for (const std::string& text : expected) {
    record = std::find(record, traces.records.end(), text);
    // Stops at the first text that is missing, because the iterator then stands at the end and
    // every later search would fail as well.
    ASSERT_NE(record, traces.records.end()) << "no " << text << " after the record before it";
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
