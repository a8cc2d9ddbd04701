/*
 * Checks how SflowAccelPPConfigSm turns the agent address, the sampled interfaces and a FAP's
 * Eventor port into egress-resource requests, sniff profiles, counter settings and statistics
 * codes. The fixture holds the entities that the machine reads and writes: a test changes inputs,
 * lets the switch run, then reads the outputs. The egress-resource service answers a request with
 * an outlif, and that answer lets the FAP's profiles, and after them the codes of sampled ports,
 * be written. State that stands for an earlier run is written before start().
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelPPConfigSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Dir.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Intfs = std::vector<Vorin::IntfId>;

Vorin::IntfId intf(const char* name) { return Vorin::IntfId(name); }

/// The machine against the switch's egress-resource service. FAP 0 is active and its collector group is in place;
/// its Eventor port is Ethernet8 (system port 264), and Ethernet7 (263) is another of its ports. The LAG profiles
/// are written as the pool would write them.
class SflowAccelPPConfigSmTest : public testing::Test {
 protected:
  // The system port is 256 plus the port number, so Ethernet7 is 263 and Ethernet8 is 264. The
  // mapping is stored in both smcd and the system status, and the two must agree. No agent address
  // is set, so a machine started on this state alone requests nothing.
  SflowAccelPPConfigSmTest() {
    for (U16 index = 1; index <= 8; ++index) {
      const Vorin::IntfId port(Qel::format("Ethernet{}", index));
      const SystemPhyPortId sppid(256 + index);  // after L3Flood1, as on the switch
      smcd->intfIdToFapPortIs(port, PortMap{FapId(0), FapPortId(index), LocalCoreId(0)});
      smcd->sppidToIntfIdIs(sppid, port);
      duveStatus()->sppidToIntfIdIs(sppid, port);
      duveStatus()->systemPhyPortIdIs(port, sppid);
    }
    smcd->activeFapIdIs(FapId(0));
    ppStatus->sflowAccelPPStatusIs(FapId(0));
    eventorPortIs(264);
  }

  Pelto::Ptr<Status> duveStatus() const { return smcd->duveSystemStatus(); }
  void eventorPortIs(U16 sppid) { duveStatus()->eventorPortIs(FapId(0), SystemPhyPortId(sppid)); }

  // Builds the machine on the fixture's entities, so anything written to them beforehand is what
  // it finds at start-up. The last two inputs are null: outlifs then come from the egress-resource
  // service's status. The closing wait lets work that is already due run before a test looks.
  void start() {
    sm = std::make_shared<SflowAccelPPConfigSm>(SflowAccelPPConfigSm::Inputs{
        .sflowStatus = sw.entity<Sflow::Status>("sflow/status"),
        .sflowAccelRunnability = sw.entity<SflowAccel::Runnability>("hardware/sflowAccel/runnability"),
        .smcd = smcd,
        .sflowConfig = sw.entity<Sflow::Config>("sflow/config"),
        .sflowAccelPPConfigSmHwConfig = hwConfig,
        .eedbSflowAccelConfig = eedbConfig,
        .eedbSflowAccelStatus = sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo"),
        .sflowAccelFcFeatureConfig = featureConfig,
        .sflowAccelFcFeatureStatusDir = sw.entity<Qel::Dir>("flexCounter/featureStatusDir"),
        .sflowAccelResourceMgrConfig = resMgrConfig,
        .sflowAccelPPStatus = ppStatus,
        .snifProfileToFapMapping = snifProfileToFap,
        .lagConfig = lagConfig,
        .lagMapping = lagMapping,
        .sflowPPMapping = ppMapping,
        .sflowEventorConfig = eventorConfig,
        .sflowCollectorInfo = info,
        .pinfoLlrConfig = pinfoLlr,
        .sflowSubIntfStatCodeMap = subIntfCodes,
        .sflowAccelLagToSubIntfsMap = lagSubIntfs,
        .sflowAccelErrmResourceReqStatus = nullptr,
        .sflowAccelCapabilities = nullptr});
    sw.wait(0);
  }

  // The parse result is dereferenced unchecked, so the text must be a valid IPv4 or IPv6 address.
  void agentIs(const char* address) {
    info->agentIpAddrIs(*Vorin::IpGenAddr::parse(address));
    sw.wait(0);
  }

  // Requests are grouped by client name; a test that plants an old request has to use this same
  // name for the machine to find it.
  Pelto::Ptr<L3EgressResource::ClientConfig> client() const { return eedbConfig->client("sflowAccel"); }
  /// "intf mode vlan eventorId" of each sFlow outlif request.
  std::vector<std::string> requests() const {
    // A request for Ethernet8 in mode 2 on VLAN 666 with eventor 0 reads "Ethernet8 2 666 0". The
    // agent address is left out, so tests that care about it read the key itself.
    std::vector<std::string> result;
    for (const SflowAttrKey& key : client()->sflowOutlifRequest) {
      result.push_back(Qel::format("{} {} {} {}", key.intf, static_cast<int>(key.mode), key.vlanId, key.eventorId));
    }
    return result;
  }
  // Looks up a profile whose command equals its code, as in the tests' profiles. The command is a
  // U8, so the helper fits codes up to 255. It gives nullopt when no such profile is stored.
  std::optional<SflowSnifProfile> profile(U16 code, FapId fap) const {
    return resMgrConfig->sflowProfile.get(
        {.statisticsCode = code, .statisticsCmd = static_cast<U8>(code), .fapId = fap});
  }
  U8 counterFeature() const { return featureConfig->feature(63); }

  // Records membership in both directions, LAG to ports and port to LAG, since the machine may
  // start from either. It does not wait, so a later step has to let the switch run.
  void lagIs(const char* lag, Intfs members) {
    auto ports = smcd->lagToPortIs(intf(lag));
    for (const Vorin::IntfId member : members) {
      ports->portIs(member);
      smcd->portToLagIs(member, intf(lag));
    }
  }
  /// What the pool does when it gives a LAG a profile owned by a FAP, or takes both away.
  void poolIs(const char* lag, U16 code, std::optional<U16> owner) {
    const SnifProfile profile{.code = code, .cmd = static_cast<U8>(code)};
    // The order matters: the profile's owner is in place before the LAG gets the profile, and the
    // LAG gives the profile up before the owner goes. A LAG's profile therefore has an owner to
    // look up at each step.
    if (owner) {
      snifProfileToFap->snifProfileToFapIs(profile, FapId(*owner));
      lagMapping->lagToProfileIs(intf(lag), profile);
    } else {
      lagMapping->lagToProfileDel(intf(lag));
      snifProfileToFap->snifProfileToFapDel(profile);
    }
    sw.wait(0);
  }
  void sampledIs(const char* name, bool on) {
    if (on) {
      hwConfig->runIntfIs(intf(name), Sflow::trafficSampledAll);
    } else {
      hwConfig->runIntfDel(intf(name));
    }
    sw.wait(0);
  }
  std::map<Vorin::IntfId, U16> codes() const { return pinfoLlr->statCode(); }
  std::map<Vorin::IntfId, U32> subIntfCodes_() const { return subIntfCodes->subintfToHwSnifCode(); }

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  // Entities built with make_shared are reached through the fixture's own pointers, whereas those
  // taken from the switch by path are the ones its services also see. That is why a request
  // written to eedbConfig gets an answer.
  Pelto::Ptr<Sflow::HwConfig> hwConfig = std::make_shared<Sflow::HwConfig>("sflowAccelPPConfigSmHwConfig");
  Pelto::Ptr<EedbConfig> eedbConfig = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo");
  Pelto::Ptr<Nox::FlexCounter::FeatureConfigDir> featureConfig =
      sw.entity<Nox::FlexCounter::FeatureConfigDir>("flexCounter/featureConfigDir/duveMivo");
  Pelto::Ptr<SflowAccelResourceMgrConfig> resMgrConfig =
      std::make_shared<SflowAccelResourceMgrConfig>("sflowAccelResMgrConfig");
  Pelto::Ptr<SflowAccelPPStatus> ppStatus = std::make_shared<SflowAccelPPStatus>("sflowAccelPPStatus");
  Pelto::Ptr<SnifProfileToFapMapping> snifProfileToFap = std::make_shared<SnifProfileToFapMapping>();
  Pelto::Ptr<LagConfig> lagConfig = std::make_shared<LagConfig>();
  Pelto::Ptr<LagMapping> lagMapping = std::make_shared<LagMapping>();
  Pelto::Ptr<SflowAccelPPMapping> ppMapping = sw.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping");
  Pelto::Ptr<SflowEventorConfig> eventorConfig = std::make_shared<SflowEventorConfig>("sflowEventorConfig");
  Pelto::Ptr<SflowCollectorInfo> info = std::make_shared<SflowCollectorInfo>();
  Pelto::Ptr<PinfoLlrConfig> pinfoLlr = std::make_shared<PinfoLlrConfig>("pinfoLlrConfig");
  Pelto::Ptr<SflowSubIntfStatCodeMap> subIntfCodes =
      sw.entity<SflowSubIntfStatCodeMap>("hardware/duve/sflow/sflowSubIntfStatCodeMap");
  Pelto::Ptr<SflowAccelLagIntfMapping> lagSubIntfs = std::make_shared<SflowAccelLagIntfMapping>("lagSubIntfs");
  // Declared last, so it is destroyed first, before the switch and the entities it works on.
  Pelto::Ptr<SflowAccelPPConfigSm> sm;
};

// Follows one FAP through its whole life: nothing before the agent address, then request, outlif
// and profile, then nothing again once the Eventor port is deleted.
TEST_F(SflowAccelPPConfigSmTest, AReadyFapGetsItsOutlifAndSniffProfileAndLosesThemWithItsEventorPort) {
  start();
  // Without an agent address nothing is enabled.
  EXPECT_EQ(requests(), std::vector<std::string>{});
  EXPECT_TRUE(sm->eventorIntfId().empty());

  agentIs("10.1.1.1");
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 2 666 0"});
  const SflowAttrKey key = *client()->sflowOutlifRequest.begin();
  EXPECT_EQ(key.agentIp, *Vorin::IpGenAddr::parse("10.1.1.1"));
  EXPECT_EQ(key.dummyIp, *Vorin::IpGenAddr::parse("10.0.0.1"));
  EXPECT_EQ(key.dummyEthAddr, *Vorin::EthAddr::parse("00:00:00:00:06:66"));
  EXPECT_EQ(key.flags, 1);
  EXPECT_EQ(counterFeature(), 1);
  EXPECT_EQ(eventorConfig->fap.keys(), std::vector<FapId>{FapId(0)});
  EXPECT_EQ(eventorConfig->agentIpAddr(), key.agentIp);
  EXPECT_EQ(resMgrConfig->trapIntf.keys(), Intfs{intf("Ethernet8")});
  // 0x20000 is the outlif the service gives to the first request. The profile below joins it with
  // the Eventor port's system port, 264, under code 2.
  EXPECT_EQ(sm->sflowOutlifPerFap(), (std::map<FapId, U32>{{FapId(0), 0x20000}}));
  EXPECT_EQ(profile(2, FapId(0)),
            (SflowSnifProfile{.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, 264),
                              .outlifValue = 0x20000}));

  // The flex-counter service's verdict is only kept.
  sw.patch("flexCounter/featureStatusDir/SflowAccel: {_type: FlexCounters::FeatureStatus, state: true}");
  EXPECT_TRUE(sm->counterEnabled());

  // Deleting the port must undo each output checked above. The counter feature goes back to 0
  // rather than being removed.
  duveStatus()->eventorPortDel(FapId(0));
  sw.wait(0);
  EXPECT_EQ(requests(), std::vector<std::string>{});
  EXPECT_EQ(profile(2, FapId(0)), std::nullopt);
  EXPECT_EQ(counterFeature(), 0);
  EXPECT_TRUE(eventorConfig->fap.empty());
  EXPECT_TRUE(resMgrConfig->trapIntf.empty());
  EXPECT_TRUE(sm->sflowOutlifPerFap().empty());
}

TEST_F(SflowAccelPPConfigSmTest, AFapWhoseEventorPortMovesGivesUpTheOldPortsRequestAndTrapInterface) {
  start();
  agentIs("10.1.1.1");
  // 263 is Ethernet7. The port is overwritten without a delete in between, so the machine itself
  // has to withdraw what it asked for on Ethernet8; a leftover request would show up as a second
  // line.
  eventorPortIs(263);
  sw.wait(0);
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet7 2 666 0"});
  EXPECT_EQ(resMgrConfig->trapIntf.keys(), Intfs{intf("Ethernet7")});
  EXPECT_EQ(profile(2, FapId(0))->destinationId, DestinationId(DestinationId::idTypeSnoopSysPort, 263));

  // A port the port map does not know yet leaves the FAP not ready.
  eventorPortIs(0x7FFF);
  sw.wait(0);
  EXPECT_EQ(requests(), std::vector<std::string>{});
  EXPECT_TRUE(sm->eventorIntfId().empty());
}

// A sampled port whose FAP has no profile yet is kept in a backlog that a timed task retries. The
// task stops when the backlog is empty and has to start again for the next port.
TEST_F(SflowAccelPPConfigSmTest, SampledPortsWaitForTheirFapsProfileAndTheTaskStopsOnceTheyHaveIt) {
  sampledIs("Ethernet1", true);
  // Ethernet5 is not sampled, so its code must be gone after start-up.
  pinfoLlr->statCodeIs(intf("Ethernet5"), 2);  // left by an earlier run
  start();
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));
  EXPECT_EQ(sm->runIntfBacklog(), std::set<Vorin::IntfId>{intf("Ethernet1")});
  // A whole second of retries writes nothing, because without an agent address the FAP has no
  // outlif and no profile.
  sw.wait(1);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));

  agentIs("10.1.1.1");
  sw.wait(0.2);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet1"), 2}}));
  EXPECT_TRUE(sm->runIntfBacklog().empty());

  sampledIs("Ethernet2", true);
  // The backlog was empty, so Ethernet2 restarts the task. Its code is still absent after 0.15 s
  // and present after 0.25 s, which shows that the port waits for the task rather than being coded
  // at once.
  sw.wait(0.15);
  EXPECT_FALSE(codes().contains(intf("Ethernet2")));
  sw.wait(0.1);
  EXPECT_EQ(codes()[intf("Ethernet2")], 2);

  // Unlike adding a code, removing one does not wait for the task.
  sampledIs("Ethernet1", false);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet2"), 2}}));
}

// A sampled LAG gets its profile from the pool, and its members carry that profile's code instead
// of the FAP's own code 2. The profile can arrive before its owner has an outlif, in which case it
// is held as unprogrammed.
TEST_F(SflowAccelPPConfigSmTest, ASampledLagsMembersCarryItsProfileOnceItsOwnerHasItsOutlif) {
  lagIs("Port-Channel1", {intf("Ethernet2"), intf("Ethernet3")});
  start();
  sampledIs("Port-Channel1", true);
  EXPECT_EQ(lagConfig->lag.keys(), Intfs{intf("Port-Channel1")});
  // The owner has no outlif yet: the members wait.
  poolIs("Port-Channel1", 5, 0);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));
  EXPECT_EQ(sm->unprogrammedLagSnifProfile(), (std::map<FapId, SnifProfile>{{FapId(0), {5, 5}}}));

  agentIs("10.1.1.1");
  // The members are coded as soon as the outlif arrives, without the backlog's delay.
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet2"), 5}, {intf("Ethernet3"), 5}}));
  EXPECT_EQ(ppMapping->lagToFapMapping(), (std::map<Vorin::IntfId, FapId>{{intf("Port-Channel1"), FapId(0)}}));
  // The LAG's profile is stored under FAP 2046, not under its owner, FAP 0. Its destination and
  // outlif are still the owner's: system port 264 and 0x20000.
  EXPECT_EQ(profile(5, FapId(2046)),
            (SflowSnifProfile{.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, 264),
                              .outlifValue = 0x20000}));

  // Unsampled: a member sampled itself is a plain port again.
  hwConfig->runIntfIs(intf("Ethernet3"), Sflow::trafficSampledAll);
  sampledIs("Port-Channel1", false);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet3"), 2}}));
  EXPECT_TRUE(lagConfig->lag.empty());
  EXPECT_TRUE(ppMapping->lagToFapMapping().empty());
}

// With no member port there is nothing to code, so the LAG must stay out of the backlog; otherwise
// the retry task would have no reason to stop.
TEST_F(SflowAccelPPConfigSmTest, ALagWithoutMembersAsksForItsProfileAndNeverWaitsInTheBacklog) {
  start();
  sampledIs("Port-Channel2", true);
  EXPECT_EQ(lagConfig->lag.keys(), Intfs{intf("Port-Channel2")});
  EXPECT_TRUE(sm->runIntfBacklog().empty());
  sampledIs("Port-Channel2", false);
  EXPECT_TRUE(lagConfig->lag.empty());
}

// A sub-interface is enough to make its LAG ask for a profile, even when the LAG itself is not
// sampled. The code then goes to the sub-interface map and not to the members, so codes() stays
// empty throughout.
TEST_F(SflowAccelPPConfigSmTest, SubInterfacesOfAnUnsampledLagCarryItsCodeAndKeepAskingWhenItsOwnerLeaves) {
  lagIs("Port-Channel1", {intf("Ethernet2")});
  start();
  agentIs("10.1.1.1");
  auto set = lagSubIntfs->lagIntfToSubIntfIs(intf("Port-Channel1"));
  set->intfIs(intf("Port-Channel1.10"));
  sw.wait(0);
  EXPECT_EQ(sm->lagIntfSet(), std::set<Vorin::IntfId>{intf("Port-Channel1")});
  EXPECT_EQ(lagConfig->lag.keys(), Intfs{intf("Port-Channel1")});

  poolIs("Port-Channel1", 4, 0);
  EXPECT_EQ(subIntfCodes_(), (std::map<Vorin::IntfId, U32>{{intf("Port-Channel1.10"), 4}}));
  EXPECT_EQ(ppMapping->lagToFapMapping(), (std::map<Vorin::IntfId, FapId>{{intf("Port-Channel1"), FapId(0)}}));
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));

  // The owner leaves: the LAG still asks for its sub-interfaces, which lose the dead code.
  poolIs("Port-Channel1", 4, std::nullopt);
  EXPECT_EQ(subIntfCodes_(), (std::map<Vorin::IntfId, U32>{}));
  EXPECT_TRUE(ppMapping->lagToFapMapping().empty());
  EXPECT_EQ(sm->lagIntfSet(), std::set<Vorin::IntfId>{intf("Port-Channel1")});
  // The new profile has another code, so the sub-interface must take 6 and not return to the 4 it
  // had before.
  poolIs("Port-Channel1", 6, 0);
  EXPECT_EQ(subIntfCodes_(), (std::map<Vorin::IntfId, U32>{{intf("Port-Channel1.10"), 6}}));
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));
}

// The last sub-interface goes before the pool has answered, which withdraws the request. Sampling
// the LAG afterwards must begin afresh, with nothing from the abandoned wait keeping the members
// from their code.
TEST_F(SflowAccelPPConfigSmTest, ALagThatWithdrawsItsSubInterfacesRequestWhileWaitingCodesItsMembersWhenSampled) {
  lagIs("Port-Channel1", {intf("Ethernet2")});
  start();
  agentIs("10.1.1.1");
  auto set = lagSubIntfs->lagIntfToSubIntfIs(intf("Port-Channel1"));
  set->intfIs(intf("Port-Channel1.10"));
  sw.wait(0);
  set->intfDel(intf("Port-Channel1.10"));
  sw.wait(0);
  EXPECT_TRUE(lagConfig->lag.empty());
  EXPECT_TRUE(sm->lagIntfSet().empty());

  sampledIs("Port-Channel1", true);
  poolIs("Port-Channel1", 3, 0);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet2"), 3}}));
}

TEST_F(SflowAccelPPConfigSmTest, StartUpDropsRequestsAndEnrolmentsThatNoLongerFit) {
  info->agentIpAddrIs(*Vorin::IpGenAddr::parse("10.1.1.1"));
  // Same interface and mode as the machine's own request, but another agent address. The address
  // is part of the key, so the two differ and this one has to be removed rather than reused.
  eedbConfig->clientIs("sflowAccel")
      ->sflowOutlifRequestIs({.mode = sflowModeFlowSample,
                              .agentIp = *Vorin::IpGenAddr::parse("10.9.9.9"),
                              .agentIp2 = *Vorin::IpGenAddr::parse("10.9.9.9"),
                              .intf = intf("Ethernet8")});
  // FAP 3 has no Eventor port here, so neither its enrolment nor its profile may survive start-up.
  eventorConfig->fapIs(FapId(3));
  resMgrConfig->sflowProfileIs({.statisticsCode = 2, .statisticsCmd = 2, .fapId = FapId(3)}, {});
  // DSCP is a six-bit field, so 63 is the largest value it holds: 70 is ignored and the stored 12
  // stays, while 63 is accepted below.
  sw.patch("sflow/config: {dscpValue: 70}");
  resMgrConfig->dscpValueIs(12);
  start();
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 2 666 0"});
  EXPECT_EQ(client()->sflowOutlifRequest.begin()->agentIp, *Vorin::IpGenAddr::parse("10.1.1.1"));
  EXPECT_EQ(eventorConfig->fap.keys(), std::vector<FapId>{FapId(0)});
  EXPECT_EQ(profile(2, FapId(3)), std::nullopt);
  // A DSCP value that no field holds leaves the stored one.
  EXPECT_EQ(resMgrConfig->dscpValue(), 12);
  sw.patch("sflow/config: {dscpValue: 63}");
  EXPECT_EQ(resMgrConfig->dscpValue(), 63);
}

// Clearing the agent address must also forget the outlif that was obtained with it, so that a LAG
// profile arriving in between does not pick it up.
TEST_F(SflowAccelPPConfigSmTest, AnOutlifReleasedWithAnOldAgentAddressIsNotUsedAgain) {
  lagIs("Port-Channel1", {intf("Ethernet2")});
  hwConfig->runIntfIs(intf("Port-Channel1"), Sflow::trafficSampledAll);
  start();
  agentIs("10.1.1.1");
  EXPECT_EQ(sm->sflowOutlifPerFap(), (std::map<FapId, U32>{{FapId(0), 0x20000}}));

  // Without an agent address the FAP has no request, so a LAG profile that it owns waits for one.
  info->agentIpAddrIs(Vorin::IpGenAddr());
  sw.wait(0);
  EXPECT_TRUE(sm->sflowOutlifPerFap().empty());
  poolIs("Port-Channel1", 3, 0);
  EXPECT_EQ(profile(3, FapId(2046)), std::nullopt);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{}));

  // A new address: the profile takes the new answer.
  agentIs("10.2.2.2");
  // The freed outlif is handed out again, so the value equals the old one. The proof that the old
  // one was not reused is the missing profile above, before the new address was set.
  EXPECT_EQ(profile(3, FapId(2046))->outlifValue, 0x20000);
  EXPECT_EQ(codes(), (std::map<Vorin::IntfId, U16>{{intf("Ethernet2"), 3}}));
}

// Expanded samples, mode 3, need both the runnable flag and ingressSubintf; otherwise the mode is
// 2. The eventor id combines the two choices: expanded samples add 2 and an IPv6 agent address
// adds 1, so IPv4 flow samples give 0 and IPv6 expanded samples give 3.
TEST_F(SflowAccelPPConfigSmTest, SamplingSubInterfacesAsksForExpandedSamplesInPlaceOfFlowSamples) {
  sw.patch("hardware/sflowAccel/runnability: {runnable: true}");
  start();
  agentIs("10.1.1.1");
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 2 666 0"});
  sw.patch("sflow/status: {ingressSubintf: true}");
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 3 666 2"});
  // The old request's outlif is freed before the new one is placed, which takes it again.
  EXPECT_EQ(profile(2, FapId(0))->outlifValue, 0x20000);
  agentIs("2001:db8::1");
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 3 666 3"});
  // ingressSubintf is still true, so the flag alone brings the mode back to 2. The address stays
  // IPv6, which makes the eventor id 1.
  sw.patch("hardware/sflowAccel/runnability: {runnable: false}");
  EXPECT_EQ(requests(), std::vector<std::string>{"Ethernet8 2 666 1"});
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
