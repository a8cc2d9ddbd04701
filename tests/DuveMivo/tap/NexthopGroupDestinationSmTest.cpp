// What the scenarios cannot say of nexthop-group destinations: the dump, and a pool of component ids that runs dry.

#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "platform/nox/GroupAllocator.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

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

  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
};

// Ports with equal sets of groups share a line; a policy class has its own, with the ports bound to its policy.
TEST_F(NexthopGroupDestinationSmTest, TheDumpShowsEachSourceWithItsVias) {
  sw.patch(R"(
    tapagg/hwconfig:
      tapPort:
        Ethernet1: {tapNexthopGroup: {A: true, B: true}}
        Ethernet2: {tapNexthopGroup: {A: true}}
        Ethernet3: {tapNexthopGroup: {A: true, B: true}}
    tapagg/pmapgroupconfig/DuveAcl: {tapAggInternalNexthopGroupMap: {grpmap%P%C: {nexthopGroup: {B: true}}}}
    tapagg/intfconfig: {intf: {Ethernet4: P}})");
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
  for (U16 id = 1; id <= Nox::NoxTapAgg::GroupAllocator::lastGroupId; ++id) {
    allocator.freeGroupBitmapIs(id, false);
  }

  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet2: {tapNexthopGroup: {A: true, B: true}}}}");
  sw.expect(R"(
    hardware/duve/mivo:
      sourceComponentIdMap: {Ethernet1: 1, Ethernet2: null}
      tapNexthopGroupDestination: {Ethernet1: {destination: {idType: 4, destination: 1}}, Ethernet2: null}
    hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig:
      request: {"24,1": {portVlan: ["Ethernet5,100", "Ethernet7,200"], requestId: 2}})");

  allocator.freeGroupBitmapIs(9, true);
  sw.patch("sim/nexthopGroup: {group: {B: {via: [{l2Intf: Ethernet8, outlif: 201}]}}}");
  sw.expect(R"(
    hardware/duve/mivo:
      sourceComponentIdMap: {Ethernet1: 1, Ethernet2: 9}
      tapNexthopGroupDestination: {Ethernet2: {destination: {idType: 4, destination: 2}}}
    hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig:
      request: {"24,9": {portVlan: ["Ethernet5,100", "Ethernet8,201"]}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
