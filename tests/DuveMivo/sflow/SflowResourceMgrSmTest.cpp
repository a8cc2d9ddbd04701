#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/framework/Bounded.h"
#include "sim/Coprocessor.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// sFlow at one in 1000 and its accelerator at one in 100, on one FAP whose Eventor port is system port 300.
class SflowResourceMgrSmTest : public testing::Test {
 protected:
  SflowResourceMgrSmTest() {
    sw.start(R"(
      sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000}
      hardware/sflowAccel/hwConfig: {sampleRate: 100}
      hardware/duve/system/status/duve: {eventorPort: {0: 300}})");
  }

  SflowAccelResourceMgrConfig& config() { return *agent().sflowAccelResMgrConfig(); }
  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  void profileIs(U16 statisticsCode, U32 fap, U32 destination) {
    const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
    config().sflowProfileIs({statisticsCode, static_cast<U8>(statisticsCode), FapId(fap)},
                            {DestinationId(DestinationId::idTypeSnoopSysPort, destination), 0x4321});
    sw.loop().settle();
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-3}]"};
};

// An accelerated profile is written once its FAP's Eventor is ready, toward the Eventor port, and cleared when it is
// not; the software profiles keep their own rate.
TEST_F(SflowResourceMgrSmTest, AcceleratedProfilesFollowTheEventor) {
  sw.expect(R"({sim/chip/Fap0/IhbSnifActProfile: {"0,2,5": null, "0,2,1": {samplingProbability: 16776}}})");
  profileIs(5, SflowSnifProfileKey::allFaps, 300);
  sw.expect(R"({sim/chip/Fap0/SnifActionTable: {"0,2,5": null}})");

  config().eventorStatusIs(FapId(0));
  sw.loop().settle();
  // One in 100 of the chip's 0xFFFFFF, as the chip layer rounds, and the Eventor port as a snoop destination, cropped.
  sw.expect(R"({sim/chip/Fap0/IhbSnifActProfile: {"0,2,5": {samplingProbability: 167771},
                                                   "1,2,5": {samplingProbability: 167771},
                                                   "0,2,1": {samplingProbability: 16776}},
                sim/chip/Fap0/SnifActionTable: {"0,2,5": {destination: 0x3012C, crop: 1, tcOw: 1, dpOw: 1}}})");

  config().enableSamplingIs(false);
  sw.loop().settle();
  sw.expect(R"({sim/chip/Fap0/IhbSnifActProfile: {"0,2,5": null, "0,2,1": {samplingProbability: 16776}}})");

  // The profile is blanked: its code selects none, and its entries hold nothing, as on a chip that no agent wrote.
  config().eventorStatusDel(FapId(0));
  sw.loop().settle();
  sw.expect(R"({sim/chip/Fap0/SnifActionTable: {"0,2,5": null, "1,2,5": null},
                sim/chip/Fap0/SnifSysHeaderInfoTable: {"0,0,37": null, "0,1,37": null},
                sim/chip/Fap0/IppdStatSampleCodeToCmd: {"0,0,5": null, "1,0,5": null}})");
}

TEST_F(SflowResourceMgrSmTest, TheDscpOfAcceleratedDatagramsIsTheQosOfEntry17) {
  config().dscpValueIs(46);
  sw.loop().settle();
  sw.expect(R"({sim/chip/Fap0/TunnelEncapQosMapTable: {"0,0,17": {pipeMappedQosDp: 184},
                                                        "1,0,17": {pipeMappedQosDp: 184}}})");
}

// A trap interface sends its trapped packets on with the accelerator's trap and strength; the snoop strength takes the
// low three bits. Its FAP's trap row sends them to the collectors' group.
TEST_F(SflowResourceMgrSmTest, TrapInterfacesAndTheirRow) {
  config().trapIntfIs(Vorin::IntfId("Ethernet2"));
  config().sflowTrapProfileIs(FapId(0), {MulticastId(5), IPv4});
  sw.loop().settle();
  sw.expect(R"({sim/chip/Fap0/IppePinfoLlr:
                  {"1,0,2": {defaultCpuTrapCode: 258, defaultActionProfileFwd: 15, defaultActionProfileSnp: 7}},
                sim/chip/Fap0/FwdActProfileTable:
                  {"0,0,258": {destinationValue: 0x40005, fwdDestinationValid: 1, destinationOverwrite: 1}}})");
  config().trapIntfDel(Vorin::IntfId("Ethernet2"));
  sw.loop().settle();
  sw.expect(R"({sim/chip/Fap0/IppePinfoLlr:
                  {"1,0,2": {defaultCpuTrapCode: 9, defaultActionProfileFwd: 0, defaultActionProfileSnp: 0}}})");
}

// A new sample rate changes nothing of the software profiles but their probabilities, and only those are written: one
// IHB profile entry for each of the two profiles on each of the FAP's two cores.
TEST_F(SflowResourceMgrSmTest, ASampleRateWritesTheProbabilitiesAlone) {
  const auto& coprocessor = sw.peer<Sim::Coprocessor>();
  const U64 before = coprocessor.messagesRun();
  sw.patch("sflow/hwconfigdir/sflow: {sampleRate: 500}");
  EXPECT_EQ(coprocessor.messagesRun() - before, 4);
  sw.expect(R"({sim/chip/Fap0/IhbSnifActProfile: {"0,2,1": {samplingProbability: 33553},
                                                   "1,2,1": {samplingProbability: 33553},
                                                   "0,2,19": {samplingProbability: 33553},
                                                   "1,2,19": {samplingProbability: 33553}},
                sim/chip/Fap0/IppdStatSampleCodeToCmd: {"0,0,1": {statSamplingCommand: 1},
                                                        "0,0,19": {statSamplingCommand: 19}}})");
}

// Sniff profiles run from 0 to 31, the accelerator's FAP ids to 128 and statistics codes to 0x1ff; anything beyond
// is refused.
TEST_F(SflowResourceMgrSmTest, KeysBeyondTheLimitsAreRefused) {
  const auto acceleratedCode = [this](U16 code) {
    agent().hwPinfoLlrConfig()->statCodeIs(Vorin::IntfId("Ethernet1"), code);
    sw.loop().settle();
  };
  acceleratedCode(0x1ff);
  sw.expect(R"({sim/chip/Fap0/IppePinfoLlr: {"0,0,1": {defaultActionStatisticsCode: 0x1ff}}})");
  EXPECT_DEATH(acceleratedCode(0x200), "defaultActionStatisticsCode");
  profileIs(31, 128, 300);
  EXPECT_DEATH(profileIs(32, 0, 300), "SnifProfile::value < Hardware::Duve::SnifProfile::null or > ");
  EXPECT_DEATH(profileIs(5, 129, 300), "SchanAccel::FapId");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
