#include <cstdlib>

#include "DuveMivo/sflow/SflowEoamMgrSm.h"
#include "DuveMivo/sflow/SflowEsemMgrSm.h"
#include "DuveMivo/sflow/SflowEsemSm.h"
#include "DuveMivo/sflow/SflowSchanCmdTypes.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/Interface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// The ESEM entries and egress OAM counters of accelerated sFlow, from its inputs to the chips, with the machines made
// in the order in which accelerated sFlow makes them: the two writers, then the entries.

namespace Hardware::Duve::Mivo {
namespace {

constexpr const char* baseSwitch = "[{name: Fap0, chip: BCM88690_B0, ports: 'L3Flood1,Ethernet1-8'}]";

class SflowEsem : public testing::Test {
 protected:
  explicit SflowEsem(const std::string& faps = baseSwitch, const std::string& state = "{}") : bench(faps, state) {}

  void startSflow() {
    esemMgr = SflowEsemMgrSmIs({.sflowEsemEntries = entries,
                                .tmMapping = bench.entity<DuveTm::TmMapping>("hardware/duve/tm/mapping"),
                                .duveStatus = bench.status,
                                .mdbStatus = bench.entity<MdbStatus>("hardware/duve/system/status/mdbStatus"),
                                .writeCmdRingConfig = bench.writeRing(),
                                .rewriteOtherWriters = [this] {
                                  ++otherWritersRewrites;
                                  if (otherWriter) {
                                    otherWriter();
                                  }
                                }});
    eoamMgr = SflowEoamMgrSmIs({.sflowEsemEntries = entries,
                                .sflowPPMapping = ppMapping,
                                .counterRecord = std::make_shared<SflowEoamCounterRecord>(
                                    SflowEoamCounterRecord::Inputs{.sflowPPMapping = ppMapping,
                                                                   .duveStatus = bench.status,
                                                                   .writeCmdRingConfig = bench.writeRing(),
                                                                   .writeCmdRingStatus = bench.writeRingStatus()})});
    esemSm = SflowEsemSmIs(
        {.sflowAccelMapping = bench.entity<SflowAccel::Mapping>("hardware/sflowAccel/mapping"),
         .subIntfStatusDir = bench.entity<Interface::SubIntfStatusDir>("interface/status/subintf"),
         .sflowStatus = bench.entity<Sflow::Status>("sflow/status"),
         .subIntfOutlifStatus = bench.entity<SubIntfOutLifStatus>("hardware/duve/tunnel/subIntfOutLifStatus"),
         .duveLagStatus = bench.entity<DuveLag::Status>(DuveLag::statusPath),
         .duveStatus = bench.status,
         .sflowEsemEntries = entries,
         .bridgingConfig = bench.entity<Bridging::Config>("bridging/config")});
    eoamMgr->dropUnclaimedCounters();
    bench.settle();
  }

  /// As accelerated sFlow stops: the entries go while the writers listen, then the tables are cleared.
  void stopSflow() {
    esemSm->hasNotificationActiveIs(false);
    entries->esemDelAll();
    esemMgr->flush();
    esemSm = nullptr;
    esemMgr = nullptr;
    eoamMgr = nullptr;
    bench.settle();
  }

  void patch(const std::string& changes) {
    bench.patch(changes);
    bench.settle();
  }

  std::size_t count(const std::string& path) { return bench.read(path).members.size(); }

  ChipBench bench;
  const Pelto::Ptr<SflowEsemEntries> entries = std::make_shared<SflowEsemEntries>();
  const Pelto::Ptr<SflowAccelPPMapping> ppMapping =
      bench.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping");
  Pelto::Ptr<SflowEsemMgrSm> esemMgr;
  Pelto::Ptr<SflowEoamMgrSm> eoamMgr;
  Pelto::Ptr<SflowEsemSm> esemSm;
  int otherWritersRewrites = 0;
  std::function<void()> otherWriter;
};

// Keys of the chips' entries: the source table's is its system port with the in-LIF above it, the destination table's
// the destination, and the egress OAM table's the system port.

TEST_F(SflowEsem, AMappedPortHasBothEntriesAndACounter) {
  startSflow();
  {
    // One batch for the ESEM entries of the key, one for its counter.
    const TraceCapture batches("MivoCmdRing/8");
    patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}}");
    EXPECT_EQ(batches.count("Num cmds"), 2U);
    EXPECT_EQ(batches.count("Num cmds 2"), 1U);
    EXPECT_EQ(batches.count("Num cmds 1"), 1U);
  }
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb:
      "0,37,257": {command: 0x120, systemPort: 257, globInLif: 0, sflowInputInterface: 1001, sflowInputFormat: 0}
    sim/chip/Fap0/EsemSnmpDestDb:
      "0,37,131329": {command: 0x120, destination: 0x020101, sflowOutputInterface: 1001, sflowOutputFormat: 0}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": {command: 0x120, oamKeyBase: 257, oamCounterBase: 0}}
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Ethernet1: 0}}
  )");

  // Mode 6 adds the native VLAN's key while ingress sub-interfaces are sampled; off again, only that key goes, and the
  // destination entry that both keys share stays.
  patch(R"(
    bridging/config: {switchIntfConfig: {Ethernet1: {switchportModeAndNativeVlan: {switchportMode: 6, nativeVlan: 100}}}}
    sflow/status: {ingressSubintf: true}
  )");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": {systemPort: 257, globInLif: 100, sflowInputInterface: 1001}}
  )");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 2U);
  patch("sflow/status: {ingressSubintf: false}");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 1U);
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": null, "0,37,257": {globInLif: 0}}
    sim/chip/Fap0/EsemSnmpDestDb: {"0,37,131329": {sflowOutputInterface: 1001}}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": {oamCounterBase: 0}}
  )");

  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: null}}");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpDestDb"), 0U);
  EXPECT_EQ(count("sim/chip/Fap0/EgressOamLifDb"), 0U);
  EXPECT_TRUE(ppMapping->intfToCounterIdx.empty());
  EXPECT_TRUE(eoamMgr->counterIdxAllocator().isFree(0));
  EXPECT_EQ(bench.ringSm->cmdRingSm()->unexpectedErrors(), 0U);
}

TEST_F(SflowEsem, ANewIndexDeletesTheVlanKeysTwinWithTheOldOne) {
  startSflow();
  patch(R"(
    bridging/config: {switchIntfConfig: {Ethernet1: {switchportModeAndNativeVlan: {switchportMode: 6, nativeVlan: 100}}}}
    sflow/status: {ingressSubintf: true}
    hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}}
  )");
  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 258}}}");
  EXPECT_EQ(entries->esem.size(), 2U);
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb:
      "0,37,257": null
      "0,37,6553857": null
      "0,37,258": {globInLif: 0}
      "0,37,6553858": {globInLif: 100}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": null, "0,36,258": {oamCounterBase: 0}}
  )");
  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: null}}");
  EXPECT_TRUE(entries->esem.empty());
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(eoamMgr->counterIdxRefCount(Vorin::IntfId("Ethernet1")), 0U);
}

TEST_F(SflowEsem, ALagAndItsMembersShareOneCounter) {
  // Members 1 and 2 of LAG 1; a member id sits above the 10 bits of the LAG id.
  patch(R"(
    hardware/duve/lag/duveLagStatus:
      lagStatus: {Port-Channel1: {memberId: {Ethernet2: 1, Ethernet3: 2}}, Port-Channel2: {memberId: {Ethernet4: 1}}}
  )");
  startSflow();
  patch("hardware/sflowAccel/mapping: {intfMapping: {Port-Channel1: {platIntfIndex: 1, compactEsemValue: 2001}}}");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpDestDb:
      "0,37,557057": {destination: 0x088001, sflowOutputInterface: 2001}
      "0,37,558081": {destination: 0x088401, sflowOutputInterface: 2001}
      "0,37,559105": {destination: 0x088801, sflowOutputInterface: 2001}
    sim/chip/Fap0/EgressOamLifDb:
      "0,36,32769": {oamCounterBase: 0}
      "0,36,33793": {oamCounterBase: 0}
      "0,36,34817": {oamCounterBase: 0}
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Port-Channel1: 0}}
  )");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 3U);

  {
    // The other LAG is not visited.
    const TraceCapture lagTraces("SflowEsemSm/8");
    patch("hardware/duve/lag/duveLagStatus: {lagStatus: {Port-Channel1: {memberId: {Ethernet3: null}}}}");
    EXPECT_GT(lagTraces.count("Port-Channel1"), 0U);
    EXPECT_EQ(lagTraces.count("Port-Channel2"), 0U);
  }
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpDestDb: {"0,37,559105": null, "0,37,558081": {sflowOutputInterface: 2001}}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,34817": null, "0,36,32769": {oamCounterBase: 0}}
  )");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 2U);
  EXPECT_EQ(eoamMgr->counterIdxRefCount(Vorin::IntfId("Port-Channel1")), 2U);

  // A member whose id changes leaves and joins again under its new id.
  patch("hardware/duve/lag/duveLagStatus: {lagStatus: {Port-Channel1: {memberId: {Ethernet2: 3}}}}");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpDestDb: {"0,37,558081": null, "0,37,560129": {destination: 0x088C01}}
  )");
  EXPECT_EQ(entries->esem.size(), 2U);
}

TEST_F(SflowEsem, ALagExpandsOnceItsStatusComesAndItsTeardownTakesTheMemberEntries) {
  startSflow();
  patch(R"(
    hardware/sflowAccel/mapping: {intfMapping: {Port-Channel1: {platIntfIndex: 1, compactEsemValue: 2001}}}
    interface/status/subintf: {intfStatus: {Port-Channel1.100: {operStatus: 1, forwardingVlanId: 100, ifIndex: 5000}}}
    sflow/status: {ingressSubintf: true}
  )");
  // The LAG's key and its sub-interface's ingress key.
  EXPECT_EQ(entries->esem.size(), 2U);

  // Each again for a member with a known chip, under the member id above the LAG id; Ethernet99 is on no chip.
  patch("hardware/duve/lag/duveLagStatus: {lagStatus: {Port-Channel1: {memberId: {Ethernet2: 1, Ethernet99: 2}}}}");
  EXPECT_EQ(entries->esem.size(), 4U);
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb:
      "0,37,6587393": {systemPort: 0x8401, globInLif: 100, sflowInputInterface: 5000}
      "0,37,33793": {systemPort: 0x8401, globInLif: 0, sflowInputInterface: 2001}
  )");

  // Unheard, a member's leaving changes nothing; the teardown takes the member entries and leaves the others.
  esemSm->hasNotificationActiveIs(false);
  patch("hardware/duve/lag/duveLagStatus: {lagStatus: {Port-Channel1: {memberId: {Ethernet2: null}}}}");
  EXPECT_EQ(entries->esem.size(), 4U);
  esemSm = nullptr;
  bench.settle();
  EXPECT_EQ(entries->esem.size(), 2U);
  bench.expect(R"(sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6587393": null, "0,37,6586369": {globInLif: 100}})");
}

TEST_F(SflowEsem, SubInterfacesHaveTheirKeysInEachDirection) {
  startSflow();
  patch(R"(
    hardware/sflowAccel/mapping:
      intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001},
                    Ethernet1.100: {platIntfIndex: 300, compactEsemValue: 2002}}
    interface/status/subintf:
      intfStatus: {Ethernet1.100: {operStatus: 1, forwardingVlanId: 100, ifIndex: 5000}}
    sflow/status: {ingressSubintf: true}
  )");
  // In: the parent's port and the sub-interface's VLAN, with its own index and counter. Out: its own destination,
  // with the parent's value while egress sampling is off.
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": {systemPort: 257, globInLif: 100, sflowInputInterface: 5000}}
    sim/chip/Fap0/EsemSnmpDestDb: {"0,37,131372": {destination: 0x02012C, sflowOutputInterface: 1001}}
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Ethernet1: 0, Ethernet1.100: 1}}
  )");

  patch("sflow/status: {ingressSubintf: false, egressSubintf: true}");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": {sflowInputInterface: 1001}}
    sim/chip/Fap0/EsemSnmpDestDb: {"0,37,131372": {sflowOutputInterface: 5000}}
  )");

  // Routed by its out-LIF, the sub-interface keys on that LIF's low 16 bits.
  patch(R"(
    hardware/duve/tunnel/subIntfOutLifStatus: {globalOutLifIndex: {Ethernet1.100: 0x10005}}
    interface/status/subintf: {intfStatus: {Ethernet1.100: {forwardingModel: 7}}}
  )");
  bench.expect(R"(sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": null, "0,37,327937": {globInLif: 5}})");

  patch("sflow/status: {egressSubintf: false}");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 1U);
  // The egress key stays whatever the flags, which choose only its value.
  bench.expect(R"(sim/chip/Fap0/EsemSnmpDestDb: {"0,37,131372": {sflowOutputInterface: 1001}})");
  EXPECT_FALSE(ppMapping->intfToCounterIdx.has(Vorin::IntfId("Ethernet1.100")));

  patch("interface/status/subintf: {intfStatus: {Ethernet1.100: null}}");
  bench.expect(R"(sim/chip/Fap0/EsemSnmpDestDb: {"0,37,131372": null})");
}

// An out-LIF whose low 16 bits are 0 would key the sub-interface on in-LIF 0, which is the key of its port's own source
// entry: the port's untagged samples would be counted as the sub-interface's, and the entry would go with it. Such a
// sub-interface has no source key, as one whose index is 0 has none.
TEST_F(SflowEsem, AnOutLifWithoutLowBitsGivesASubInterfaceNoSourceKey) {
  startSflow();
  patch(R"(
    hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}}
    hardware/duve/tunnel/subIntfOutLifStatus: {globalOutLifIndex: {Ethernet1.100: 0x10000}}
    interface/status/subintf:
      intfStatus: {Ethernet1.100: {operStatus: 1, forwardingVlanId: 100, forwardingModel: 7, ifIndex: 5000}}
    sflow/status: {ingressSubintf: true}
  )");
  const std::string portsOwn = R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,257": {systemPort: 257, globInLif: 0, sflowInputInterface: 1001}}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": {oamCounterBase: 0}}
  )";
  bench.expect(portsOwn);
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 1U);
  EXPECT_FALSE(ppMapping->intfToCounterIdx.has(Vorin::IntfId("Ethernet1.100")));

  patch("hardware/duve/tunnel/subIntfOutLifStatus: {globalOutLifIndex: {Ethernet1.100: 0x10005}}");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,327937": {systemPort: 257, globInLif: 5, sflowInputInterface: 5000}}
  )");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 2U);

  patch("hardware/duve/tunnel/subIntfOutLifStatus: {globalOutLifIndex: {Ethernet1.100: 0x20000}}");
  bench.expect(portsOwn);
  bench.expect(R"(sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,327937": null})");
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 1U);
}

TEST_F(SflowEsem, APortsVlanKeyKeepsTheEntriesItSharesWithASubInterface) {
  startSflow();
  patch(R"(
    hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}}
    bridging/config: {switchIntfConfig: {Ethernet1: {switchportModeAndNativeVlan: {switchportMode: 6, nativeVlan: 100}}}}
    interface/status/subintf: {intfStatus: {Ethernet1.100: {operStatus: 1, forwardingVlanId: 100, ifIndex: 5000}}}
    sflow/status: {ingressSubintf: true}
  )");
  // The source entry is the sub-interface's, an ingress key's before one of both tables; the counter entry, keyed by
  // the system port alone, the port's, whose key is of both tables. When the sub-interface goes, the port's VLAN key
  // has the source entry back.
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": {sflowInputInterface: 5000}}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": {oamCounterBase: 0}}
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Ethernet1: 0, Ethernet1.100: 1}}
  )");
  patch("interface/status/subintf: {intfStatus: {Ethernet1.100: null}}");
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,6553857": {sflowInputInterface: 1001}}
    sim/chip/Fap0/EgressOamLifDb: {"0,36,257": {oamCounterBase: 0}}
  )");
}

TEST_F(SflowEsem, CountersRunOutWithoutHarm) {
  setenv("SFLOW_INTF_COUNTER_EXHAUSTION", "", 1);
  std::string mapping = "hardware/sflowAccel/mapping: {intfMapping: {";
  for (int port = 1; port <= 21; ++port) {
    mapping += Qel::format("Ethernet{}: {{platIntfIndex: {}, compactEsemValue: {}}}, ", port, 256 + port, port);
  }
  startSflow();
  unsetenv("SFLOW_INTF_COUNTER_EXHAUSTION");
  patch(mapping + "}}");
  EXPECT_EQ(ppMapping->intfToCounterIdx.size(), 20U);
  EXPECT_EQ(ppMapping->intfToCounterIdx(Vorin::IntfId("Ethernet20")), 19U);
  EXPECT_FALSE(ppMapping->intfToCounterIdx.has(Vorin::IntfId("Ethernet21")));
  EXPECT_EQ(count("sim/chip/Fap0/EgressOamLifDb"), 20U);
  bench.expect(R"(sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,277": {sflowInputInterface: 21}})");
  EXPECT_TRUE(bench.read("sim/syslog").find("message")->asList().empty());
}

TEST_F(SflowEsem, CpuSidePortsGetTheirFixedEntries) {
  patch(R"(
    hardware/duve/tm/mapping:
      portTmMap: {28: {intfId: Cpu, portKind: 4, voq: 100, numVoqs: 8}, 29: {portKind: 3, voq: 200, numVoqs: 8}}
  )");
  startSflow();
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpDestDb"), 9U);
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 0U);
  // The port as a snoop destination, and each of its VOQs as a flow.
  bench.expect(R"(
    sim/chip/Fap0/EsemSnmpDestDb:
      "0,37,196636": {destination: 0x03001C, sflowOutputFormat: 1, sflowOutputInterface: 258}
      "0,37,65636": {destination: 0x010064, sflowOutputFormat: 1, sflowOutputInterface: 258}
      "0,37,65643": {destination: 0x01006B, sflowOutputFormat: 1, sflowOutputInterface: 258}
  )");
}

// A flow key holds VOQs up to 65535; one beyond it would take the key of the VOQ 65536 below it. It is left out, with
// one trace for the port, and the walk stops where the keys end, however many VOQs the port has.
TEST_F(SflowEsem, AVoqThatAFlowKeyCannotHoldIsLeftOut) {
  const struct {
    U32 voq;
    U32 numVoqs;
    std::size_t flowEntries;
    const char* leftOut;
  } cases[] = {
      {65535, 1, 1, nullptr},
      {65530, 10, 6, "leaves out 4 VOQs from 65536 on"},
      {65500, 4294967295, 36, "leaves out 4294967259 VOQs from 65536 on"},
      {4294901760, 16, 0, "leaves out 16 VOQs from 4294901760 on"},
  };
  for (const auto& [voq, numVoqs, flowEntries, leftOut] : cases) {
    SCOPED_TRACE(testing::Message() << voq << ", " << numVoqs);
    patch(Qel::format(
        "hardware/duve/tm/mapping: {{portTmMap: {{28: {{intfId: Cpu, portKind: 4, voq: {}, numVoqs: {}}}}}}}", voq,
        numVoqs));
    const TraceCapture traces("SflowEsemMgrSm/0");
    startSflow();
    EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpDestDb"), 1 + flowEntries);
    // VOQ 0's key, which VOQ 65536 would take, and the last one's.
    bench.expect(Qel::format(R"(sim/chip/Fap0/EsemSnmpDestDb: {{"0,37,65536": null, "0,37,131071": {}}})",
                             flowEntries == 0 ? "null" : "{sflowOutputFormat: 1, sflowOutputInterface: 258}"));
    EXPECT_EQ(traces.count("sppid: 28 leaves out"), leftOut ? 1U : 0U);
    if (leftOut) {
      EXPECT_EQ(traces.count(std::string(leftOut) + ": a flow key holds VOQs up to 65535"), 1U);
    }
    stopSflow();
  }
}

TEST_F(SflowEsem, ARestartKeepsTheIndexesOfThePortsThatStay) {
  patch(R"(
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Ethernet1: 0, Ethernet2: 1, Ethernet5: 2}}
    hardware/sflowAccel/mapping:
      intfMapping: {Ethernet2: {platIntfIndex: 258}, Ethernet3: {platIntfIndex: 259}, Ethernet5: {platIntfIndex: 261}}
  )");
  startSflow();
  // Ethernet1 went meanwhile, and its index is free once the entries are known; Ethernet3 is new, and takes none that
  // a recorded port holds.
  bench.expect(R"(
    hardware/duve/sflowAccel/sflowPPMapping: {intfToCounterIdx: {Ethernet1: null, Ethernet2: 1, Ethernet3: 3, Ethernet5: 2}}
    sim/chip/Fap0/EgressOamLifDb:
      "0,36,258": {oamCounterBase: 1}
      "0,36,259": {oamCounterBase: 3}
      "0,36,261": {oamCounterBase: 2}
  )");
  EXPECT_TRUE(eoamMgr->counterIdxAllocator().isFree(0));
}

TEST_F(SflowEsem, AStopClearsTheTablesAndHasTheOtherWriterRewriteItsEntries) {
  startSflow();
  EXPECT_EQ(otherWritersRewrites, 1);
  patch(R"(hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}})");
  stopSflow();
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/Fap0/EsemSnmpDestDb"), 0U);
  EXPECT_EQ(count("sim/chip/Fap0/EgressOamLifDb"), 0U);
  EXPECT_EQ(otherWritersRewrites, 2);
}

TEST_F(SflowEsem, MvGreAndSflowEntriesOutliveEachOthersClears) {
  const auto mvGreEntries = mvGreEsemEntriesFactory();
  mvGreEntries->mvGreEsemIs(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(1, 1),
                            MvGreEsemValue::esemValueFromVlanId(Bridging::VlanIdOrNone(101)));
  const auto mvGre = std::make_shared<TapAggMvGreEsemMgrSm>(
      TapAggMvGreEsemMgrSm::Inputs{.mvGreEsemEntries = mvGreEntries,
                                   .tmMapping = bench.entity<DuveTm::TmMapping>("hardware/duve/tm/mapping"),
                                   .duveStatus = bench.status,
                                   .mdbStatus = bench.entity<MdbStatus>("hardware/duve/system/status/mdbStatus"),
                                   .writeCmdRingConfig = bench.writeRing(),
                                   .writeCmdRingStatus = bench.writeRingStatus(),
                                   .mivoStatus = bench.entity<MivoStatus>(mivoStatusPath)});
  // Accelerated sFlow's writer gives the MvGre writer its turn after each of its clears, as its owner would.
  otherWriter = [mvGre] { mvGre->rewriteEntries(); };
  startSflow();
  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 257, compactEsemValue: 1001}}}");
  const char* both = R"(
    sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,65537": {sflowInputInterface: 101}, "0,37,257": {sflowInputInterface: 1001}}
  )";
  bench.expect(both);
  esemMgr->flush();
  bench.settle();
  bench.expect(R"(sim/chip/Fap0/EsemSnmpSrcDb: {"0,37,65537": {sflowInputInterface: 101}, "0,37,257": null})");
  esemMgr->handlePortMapVersion();

  // A port-map change: the MvGre writer clears and writes its entries, then accelerated sFlow downloads its own.
  mvGre->handlePortMapVersion();
  esemMgr->handlePortMapVersion();
  bench.settle();
  bench.expect(both);
}

class SflowEsemMixed : public SflowEsem {
 protected:
  SflowEsemMixed()
      : SflowEsem(
            R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-2}, {name: J3, chip: BCM88860_A0, ports: Ethernet3},
                      {name: J3Ai, chip: BCM88890_A0, ports: Ethernet4}, {name: J3x, chip: BCM88870_A0, ports: Ethernet5}])") {
  }
};

TEST_F(SflowEsemMixed, EachFamilyGetsWhatItsChipsHold) {
  startSflow();
  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 256, compactEsemValue: 7}}}");
  bench.expect(R"(
    sim/chip/J2/EgressOamLifDb: {"0,36,256": {oamCounterBase: 0}}
    sim/chip/J3/EgressOamLifDb: {"0,47,256": {oamCounterBase: 0}}
    sim/chip/J3Ai/EgressOamLifDb: {"0,47,256": {oamCounterBase: 0}}
    sim/chip/J3/EsemSnmpSrcDb: {"0,37,256": {systemPortAggregate: 256, rawData: 7}}
  )");
  EXPECT_EQ(count("sim/chip/J3Ai/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/J3x/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/J3x/EgressOamLifDb"), 0U);
  EXPECT_EQ(bench.ringSm->cmdRingSm()->unexpectedErrors(), 0U);
}

// The clears at start reach the Jericho3 family only while accelerated sFlow runs on it; the writes reach it always.
class SflowEsemJericho3 : public SflowEsem, public testing::WithParamInterface<bool> {
 protected:
  SflowEsemJericho3()
      : SflowEsem(
            "[{name: J2, chip: BCM88690_B0, ports: Ethernet1-2}, {name: J3, chip: BCM88860_A0, ports: Ethernet3}]",
            Qel::format("sim/process: {{toggle: {{Jericho3FppSflowAccel: {}}}}}", GetParam())) {}
};

// Entries reach the Jericho3 chip whatever the FPP mode, so its tables are cleared whatever the toggle.
TEST_P(SflowEsemJericho3, BothFamiliesAreClearedWhateverTheToggle) {
  // An entry of an earlier run.
  const SflowEsemKey key = SflowEsemKey::esemKeyFromPlatIntfIndex(Vorin::IntfId("Ethernet2"), 257, 0);
  SflowEsemConfig(bench.status, emDbsInsert, key, SflowEsemValue::esemValueFromCompactForm(5))
      .writeAllHw(bench.writeRing());
  bench.settle();
  EXPECT_EQ(count("sim/chip/J3/EsemSnmpSrcDb"), 1U);
  EXPECT_EQ(count("sim/chip/J3/EsemSnmpDestDb"), 1U);
  startSflow();
  EXPECT_EQ(count("sim/chip/J2/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/J3/EsemSnmpSrcDb"), 0U);
  EXPECT_EQ(count("sim/chip/J3/EsemSnmpDestDb"), 0U);
  patch("hardware/sflowAccel/mapping: {intfMapping: {Ethernet1: {platIntfIndex: 256, compactEsemValue: 7}}}");
  bench.expect(R"(sim/chip/J3/EsemSnmpSrcDb: {"0,37,256": {rawData: 7}})");
}

INSTANTIATE_TEST_SUITE_P(Toggle, SflowEsemJericho3, testing::Bool());

}  // namespace
}  // namespace Hardware::Duve::Mivo
