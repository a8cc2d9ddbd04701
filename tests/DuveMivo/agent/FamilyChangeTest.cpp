// A FAP of a chip family that the switch lacks comes to Linecard2, or the last FAP of a family leaves it: the agent's
// start chose its components, the revisions it hands them and the system mode by the families present, so the chips
// must then hold what a start with the FAPs now present writes. A restart shows what that is, and must change no bit:
// for each ordered pair of the three families, the FAP arriving and leaving, and with two sets of features.

#include <fmt/format.h>

#include "tests/support/Fixtures.h"
#include "tests/support/HardwareSnapshot.h"

namespace {

enum class Family { jericho, jericho2, jericho3 };

const char* familyName(Family family) {
  return family == Family::jericho ? "Jericho" : family == Family::jericho2 ? "Jericho2" : "Jericho3";
}

const char* chipOf(Family family) {
  return family == Family::jericho ? "Jericho" : family == Family::jericho2 ? "BCM88690_B0" : "BCM88860_A0";
}

/// FAP n has the ports Ethernet(10n + 1) to Ethernet(10n + 10). Fap0 and Fap1 share Linecard1, and the FAP that comes
/// or goes is Fap2, alone in Linecard2. A FAP of the newer families has an L3 flood port, and its last port sends its
/// Eventor engine's datagrams.
std::string fapFields(int fap, Family family) {
  const int first = 10 * fap + 1;
  const std::string slot = fap < 2 ? "Linecard1" : "Linecard2";
  if (family == Family::jericho) {
    return fmt::format("chip: Jericho, ports: Ethernet{}-{}, slot: {}", first, first + 9, slot);
  }
  return fmt::format("chip: {}, ports: \"L3Flood{},Ethernet{}-{}\", eventor: Ethernet{}, slot: {}", chipOf(family),
                     fap + 1, first, first + 9, first + 9, slot);
}

std::string fapYaml(int fap, Family family) { return fmt::format("{{name: Fap{}, {}}}", fap, fapFields(fap, family)); }

// On every FAP: a tap port and a tool port of one group.
const std::string tap = R"(
  tapagg/hwconfig:
    tapPort: {Ethernet1: {tapGroup: [g]}, Ethernet11: {tapGroup: [g]}, Ethernet21: {tapGroup: [g]}}
    toolPort: {Ethernet2: {toolGroup: [g]}, Ethernet12: {toolGroup: [g]}, Ethernet22: {toolGroup: [g]}}
)";

// A session to one port and one to two, each with an RX, a TX and a both-way source, one on each FAP; software and
// egress sFlow on each FAP; a postcard policy bound on each FAP.
const std::string mirroringSflowPostcard = R"(
  tapagg/cliconfig: {mode: 1}
  mirroring/config:
    session:
      one: {targetIntf: [Ethernet3], srcIntf: {Ethernet4: {direction: 1}, Ethernet14: {direction: 2},
                                                Ethernet24: {direction: 0}}}
      two: {targetIntf: [Ethernet5, Ethernet15], srcIntf: {Ethernet6: {direction: 2}, Ethernet16: {direction: 0},
                                                            Ethernet26: {direction: 1}}}
  sflow/hwconfigdir/sflow:
    enabled: true
    sampleRate: 1000
    runIntf: {Ethernet7: 2, Ethernet17: 2, Ethernet27: 2}
    runEgressIntf: {Ethernet8: true, Ethernet18: true, Ethernet28: true}
  postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir}
  postcardtelemetry/sampleData: {value: 0x1234, mask: 0x00FF}
  postcardtelemetry/samplePolicies/input/cli:
    pmapType: {pmap: {p4: {aclType: 0, currCfg: {classAction: {tcp: {seq: 10, policyAction: {40: {_type: PolicyMap::Sample}}}}}}}}
    cmapType: {cmap: {tcp: {ipProtocol: 6}}}
  postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet9: p4, Ethernet19: p4, Ethernet29: p4}}
)";

// Accelerated sFlow of a port on each FAP, with interface indexes for its ESEM entries; MvGre mappings of a switch
// and port and of a policy; a TAP tunnel with a member on each FAP.
const std::string sflowAccelMvGreTunnel = R"(
  tapagg/cliconfig: {mode: 1, mvGreSwitchIdPortIdToVlanMap: {"16,32": {vlan: 100}}, mvGrePolicyIdToVlanMap: {9: {vlan: 5}}}
  interface/config/tunnel/intf:
    intfConfig:
      Tunnel1:
        source: 1.1.1.1
        destination: 2.2.2.1
        tapMemberIntf: {Ethernet3: {tapGroup: [g]}, Ethernet13: {tapGroup: [g]}, Ethernet23: {tapGroup: [g]}}
  hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1, 2]}
  ip/status: {vrfVlan: {default: {vlanId: 120}}}
  sflow/status:
    sflowVrfStatus:
      default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}
  hardware/sflowAccel/runnability: {runnable: true}
  hardware/sflowAccel/mapping:
    intfMapping:
      Ethernet7: {platIntfIndex: 257, compactEsemValue: 1001}
      Ethernet17: {platIntfIndex: 258, compactEsemValue: 1002}
      Ethernet27: {platIntfIndex: 259, compactEsemValue: 1003}
  sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet7: 2, Ethernet17: 2, Ethernet27: 2}}
)";

/// Long enough for every peer to answer, and for the Eventor engines of accelerated sFlow to be programmed.
constexpr Qel::Seconds settled = 80;

struct FamilyChange {
  /// The family of Fap0 and Fap1, which stay.
  Family staying;
  /// The family of Fap2.
  Family other;
  bool arrives;
  bool acceleratedFeatures;
};

std::string caseName(const testing::TestParamInfo<FamilyChange>& info) {
  const FamilyChange& change = info.param;
  return fmt::format("{}To2{}_{}", familyName(change.other), familyName(change.staying),
                     change.arrives ? "Arrives" : "Leaves") +
         (change.acceleratedFeatures ? "_SflowAccelMvGreTunnel" : "_MirroringSflowPostcard");
}

std::vector<FamilyChange> everyChange() {
  std::vector<FamilyChange> changes;
  for (const Family staying : {Family::jericho, Family::jericho2, Family::jericho3}) {
    for (const Family other : {Family::jericho, Family::jericho2, Family::jericho3}) {
      for (const bool arrives : {true, false}) {
        for (const bool accelerated : {false, true}) {
          if (other != staying) {
            changes.push_back({staying, other, arrives, accelerated});
          }
        }
      }
    }
  }
  return changes;
}

class FamilyChanges : public testing::TestWithParam<FamilyChange> {};

TEST_P(FamilyChanges, LeaveTheChipsAsARestartDoes) {
  const FamilyChange& change = GetParam();
  std::string faps = "[" + fapYaml(0, change.staying) + ", " + fapYaml(1, change.staying);
  if (!change.arrives) {
    faps += ", " + fapYaml(2, change.other);
  }
  TestSwitch sw(faps + "]");
  sw.start(tap + (change.acceleratedFeatures ? sflowAccelMvGreTunnel : mirroringSflowPostcard));
  sw.wait(settled);

  sw.patch(change.arrives ? "{sim/switch: {fap: {Fap2: {" + fapFields(2, change.other) + "}}}}"
                          : "{sim/switch: {fap: {Fap2: null}}}");
  sw.wait(settled);
  const HardwareSnapshot changed = hardwareSnapshot(sw);

  sw.restart();
  sw.wait(settled);
  const HardwareSnapshot restarted = hardwareSnapshot(sw);
  EXPECT_TRUE(changed == restarted) << "a restart changed the hardware:\n" << differences(sw, changed, restarted);
}

INSTANTIATE_TEST_SUITE_P(, FamilyChanges, testing::ValuesIn(everyChange()), caseName);

}  // namespace

// The operations that a family's arrival ends hear nothing of the FAP that comes: the start after them programs it, and
// all that they would write for it the kill would drop. Of the records before the one that calls for another start,
// only TAP's notice of the new slot's TCAM databases, which come apart from the Duve status, and the check of the
// toggle with which the families are compared, are allowed.
TEST(FamilyChange, TheOperationsThatItEndsHearNothingOfTheFapThatComes) {
  TestSwitch sw("[" + fapYaml(0, Family::jericho2) + ", " + fapYaml(1, Family::jericho2) + "]");
  sw.start(tap + mirroringSflowPostcard);
  sw.wait(settled);

  const TraceCapture traces("*/0-9");
  sw.patch("{sim/switch: {fap: {Fap2: {" + fapFields(2, Family::jericho3) + "}}}}");
  const auto holds = [](const std::string& record, std::string_view text) {
    return record.find(text) != std::string::npos;
  };
  const auto call = std::ranges::find_if(traces.records, [&](const std::string& record) {
    return holds(record, "The chip families present call for another start of operations");
  });
  ASSERT_NE(call, traces.records.end());
  for (auto record = traces.records.begin(); record != call; ++record) {
    EXPECT_TRUE(holds(*record, "TapAggResourceMgrSm::handleTcamDbStatusDir") ||
                holds(*record, "Jericho3FppSflowAccel keeps its default"))
        << *record;
  }
}
