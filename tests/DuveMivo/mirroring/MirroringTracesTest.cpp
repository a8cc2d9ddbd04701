#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

const std::string jericho2 = "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]";

// The device's failures are traced, and what the traces say is all that reports them.
TEST(RecyclePortDevice, FailuresAreTraced) {
  TestSwitch sw(jericho2);
  sw.start("{sim/fabric: {failOpen: true}, mirroring/hwconfig: {session: {S: {id: 3, targetIntf: [Ethernet2]}}}}");
  {
    TraceCapture traces("MirroringMcastSm/0");
    sw.patch("{mirroring/hwconfig: {session: {S: {targetIntf: [Ethernet2, Ethernet3]}}}}");
    EXPECT_GE(traces.count("MirroringMcastSm: open of /dev/fabric failed"), 1U);
    EXPECT_EQ(traces.count("return code"), 0U);
  }
  TraceCapture traces("MirroringMcastSm/0");
  sw.patch(
      "{sim/fabric: {failOpen: false, failIoctl: true}, "
      "mirroring/hwconfig: {session: {S: {targetIntf: [Ethernet2]}}}}");
  EXPECT_EQ(traces.count("MirroringMcastSm: jericho2_mirror_recycle_port 0 return code: -1: failed"), 1U);
  sw.expect("{sim/chip/Fap0/IppePinfoLlr: {\"0,0,201\": {defaultCpuTrapCode: 9}}}");
}

// A tunnel has no port of its own to give a profile.
TEST(MirrorDestinations, TunnelIsTracedAndLeftAlone) {
  TestSwitch sw(jericho2);
  sw.start("{mirroring/hwconfig: {session: {S: {id: 3, targetIntf: [Tunnel1]}}}}");
  TraceCapture traces("MirrorDestPortSm/8");
  sw.patch("{interface/input/forwardingmodel/mirroring: {intfForwardingModel: {Tunnel1: {}}}}");
  EXPECT_EQ(traces.count("Unhandled IntfId type: Tunnel1"), 1U);
  sw.expect("{sim/chip/Fap0/EtppaPerPortTable: null}");
}

// The manager says what it rewrites, in its own words.
TEST(MirrorSessions, RewritesAreTraced) {
  TestSwitch sw(jericho2);
  sw.start("{mirroring/config: {session: {s: {id: 0, targetIntf: [Ethernet2]}}}}");
  {
    TraceCapture traces("MirroringResourceMgrSm/8");
    sw.patch("{sim/lag: {member: {Port-Channel1: [Ethernet2]}}}");
    EXPECT_GE(traces.count("updateActionCmdDestinationId Updated destinationId for session: s to destinationId: "), 1U);
    EXPECT_GE(traces.count("getActionCmdMirrorOrDrop mirrorProfile:1 destination: "), 1U);
  }
  TraceCapture traces("MirroringResourceMgrSm/8");
  sw.patch(
      "{mirroring/config: {session: {t: {id: 1, targetIntf: [Ethernet4], srcIntf: {Ethernet3: {direction: 2}}}}}}");
  EXPECT_EQ(traces.count("handleTxPortMirrorInfoWriteReq: program txPortMirrorInfo: Ethernet3"), 1U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
