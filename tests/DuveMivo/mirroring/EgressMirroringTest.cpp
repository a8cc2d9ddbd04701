#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

// The recovery of one FAP initialises its egress PMF maps to identity; the sessions that hold an egress PMF profile
// must get theirs back, or their copies go to another session.
TEST(EgressMirroring, TheRecoveryOfOneFapWritesTheEgressPmfMapsAgain) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]");
  sw.start(
      "{mirroring/config: {session: {a: {id: 0, targetIntf: [Ethernet2], srcIntf: {Ethernet5: {direction: 2}}}, "
      "b: {id: 1, targetIntf: [Ethernet2], srcIntf: {Ethernet3: {direction: 2, aclName: acl1}}}}}}");
  sw.wait(3);
  const auto programmed =
      R"({sim/chip/Fap0/CfgMapSniffToMirrorAction: {"0,0,0": {epmfSnifProfile0: 7, epmfSnifProfile1: 2,
          epmfSnifProfile2: 2, epmfSnifProfile3: 3}}})";
  sw.expect(programmed);

  auto& agentSm = *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm();
  agentSm.mirroringResourceMgrSm()->mirrorHwInit(SchanAccel::Fapmask::of(0));
  sw.wait(0);
  sw.expect(programmed);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
