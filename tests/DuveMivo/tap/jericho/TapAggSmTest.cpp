// What the scenarios cannot do to the TAP machine of mode Jericho: replace a tunnel's configuration by another entity,
// which a patch only ever fills in place.

#include "platform/entities/Interface.h"
#include "platform/entities/MivoStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

TEST(TapAggSmTunnels, AReplacedConfigurationIsTakenWhole) {
  TestSwitch sw("[{name: Fap0, chip: Jericho, ports: Ethernet1-8}]");
  sw.start(R"(
    tapagg/cliconfig: {mode: 1}
    tapagg/hwconfig: {toolPort: {Ethernet2: {toolGroup: [analysers]}, Ethernet3: {}}})");
  sw.wait(1);
  sw.patch(R"(
    interface/config/tunnel/intf:
      intfConfig: {Tunnel1: {tapGroup: [analysers], tapMemberIntf: {Ethernet5: {tapRawIntf: [Ethernet3]}}}})");
  sw.expect(R"(
    hardware/duve/mivo: {destination: {1: {groupName: gr_Tunnel1}, 2: {groupName: gr_Tunnel1_Ethernet5}}}
    hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig:
      request: {"19,0": {portVlan: ["Ethernet2,131072"]}, "19,1": {portVlan: ["Ethernet3,131073"]}})");

  // The tunnel now sends to its raw interface alone, and has another tap member.
  const auto config = std::make_shared<Interface::TunnelIntfConfig>();
  config->intfIdIs(IntfId("Tunnel1"));
  config->tapRawIntfIs(IntfId("Ethernet3"));
  const auto member = std::make_shared<Interface::TapDestination>();
  member->intfIdIs(IntfId("Ethernet6"));
  member->tapGroupIs("analysers");
  config->tapMemberIntfIs(IntfId("Ethernet6"), member);
  sw.entity<Interface::TunnelIntfConfigDir>("interface/config/tunnel/intf")->intfConfigIs(IntfId("Tunnel1"), config);
  sw.loop().settle();

  // The default group holds only the raw interface; the member that went gave its group back, the new one has one.
  sw.expect(R"(
    hardware/duve/mivo:
      destination: {1: {groupName: gr_Tunnel1}, 2: null, 3: {groupName: gr_Tunnel1_Ethernet6}}
      portBindingList: {2: null}
    hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig:
      request: {"19,0": {portVlan: ["Ethernet2,131072"]}, "19,1": {portVlan: ["Ethernet3,131073"]}})");
  sw.expect(R"(
    hardware/duve/mivo:
      portBindingList:
        1: {portBinding: {32767: {destination: {destination: 2, idType: 4}}}}
        3: {portBinding: {261: {destination: {destination: 1, idType: 4}}}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
