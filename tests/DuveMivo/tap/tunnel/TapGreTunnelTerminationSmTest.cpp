#include <gtest/gtest.h>

#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

// The first pass records every tunnel of the configuration before anything is asked for, and a port map that moves
// no port changes nothing: each start rebuilds the database once.
TEST(TapGreTunnelTermination, EachStartRebuildsOnce) {
  TestSwitch sw{
      "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}, {name: Fap1, chip: BCM88690_B0, "
      "ports: Ethernet9-16}]"};
  TraceCapture traces("TapTunnelAclTypes/8");
  sw.start(R"(
    tapagg/cliconfig: {mode: 1}
    tapagg/hwconfig:
      toolPort: {Ethernet3: {toolGroup: [analysers]}}
      tapPort:
        Ethernet1: {greStrip: true, tapAllowedGreTunnel: ["10.1.2.3,0.0.0.0,4294967295,0,false"]}
        Ethernet9: {greStrip: true, tapAllowedGreTunnel: ["10.1.2.4,0.0.0.0,2048,0,false"]}
    interface/config/tunnel/intf:
      intfConfig:
        Tunnel1:
          source: 1.1.1.1
          destination: 2.2.2.2
          tapGroup: [analysers]
          tapMemberIntf: {Ethernet2: {tapGroup: [analysers]}})");
  sw.wait(3);
  EXPECT_EQ(traces.count("TapGreTunnelTerminationSm::doReprogramming"), 1U);
  // Ethernet1's six, Ethernet2's six, and the tunnel's own six on each of the two cores.
  EXPECT_EQ(sw.read("sim/tcam/Fap0").find("entry")->asList().size(), 1U + 6 + 6 + 12);
  sw.restart();
  sw.wait(3);
  EXPECT_EQ(traces.count("TapGreTunnelTerminationSm::doReprogramming"), 2U);
  EXPECT_EQ(sw.read("sim/tcam/Fap1").find("entry")->asList().size(), 1U + 1 + 12);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
