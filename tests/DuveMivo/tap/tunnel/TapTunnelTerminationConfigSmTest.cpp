#include <gtest/gtest.h>

#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// A tap LAG that terminates one tunnel. The simulated LAG agent empties a LAG before it removes it; another need
/// not.
class TapLagTunnelTest : public testing::Test {
 protected:
  TapLagTunnelTest() {
    sw.start(R"(
      tapagg/cliconfig: {mode: 1}
      sim/tcamService: {greDatabase: noMvGre}
      sim/lag: {member: {Port-Channel1: [Ethernet1, Ethernet3]}}
      tapagg/hwconfig:
        tapPort:
          Port-Channel1: {greStrip: true, tapAllowedGreTunnel: ["10.1.2.3,0.0.0.0,4294967295,0,false"]})");
    sw.wait(3);
  }

  /// Five entries for each member, which match their FAP ports, after the members' tap-port entries.
  void expectMembersTerminate() {
    std::string entries = "{database: 29}, {database: 29}";
    for (const char* port : {"1", "3"}) {
      for (int row = 0; row < 5; ++row) {
        entries += std::string(", {database: 151, qualifier: {164: 0x0A010203, 261: ") + port + "}}";
      }
    }
    sw.expect("{sim/tcam/Fap0: {entry: [" + entries + "]}}");
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
};

TEST_F(TapLagTunnelTest, AMemberThatLeavesStopsTerminating) {
  expectMembersTerminate();
  sw.patch("{sim/lag: {member: {Port-Channel1: [Ethernet1]}}}");
  sw.wait(3);
  sw.expect("{sim/tcam/Fap0: {entry: [{database: 29}, {qualifier: {261: 1}}, {}, {}, {}, {}]}}");
}

// The members' events of a LAG status entry that goes come when the entry has gone already.
TEST_F(TapLagTunnelTest, TheMembersOfALagWhoseStatusGoesStopTerminating) {
  expectMembersTerminate();
  sw.patch("{hardware/duve/lag/duveLagStatus: {lagStatus: {Port-Channel1: null}}}");
  sw.wait(3);
  sw.expect("{sim/tcam/Fap0: {entry: []}}");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
