/*
 * Turns the state of the FAPs, ports, LAGs and sampled interfaces into the hardware requests of
 * accelerated sFlow. A FAP that is ready gets an outlif request on its Eventor interface; the
 * answer becomes a sniff profile, and only then do the backlog's ports on that FAP get the code
 * that selects it. A LAG asks a pool for a profile, which one FAP owns and which is written for
 * all FAPs; its code goes to the members or to the LAG's sampled sub-interfaces. Losing an outlif
 * runs the path backwards: the profile goes, then the codes, and the ports wait again. The
 * handlers reread the current state, so the start-up and the watches share them.
 */
#include "DuveMivo/sflow/SflowAccelPPConfigSm.h"

#include <algorithm>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("SflowAccelSm");

namespace Hardware::Duve::Mivo {

namespace {

// Stands for no FAP. A port without a place in the port map is treated as being on it, so
// comparing FAPs also covers a port that has just lost or gained its place.
constexpr FapId nullFapId{2048};
/// In the key of a sniff profile: the profile is programmed on every FAP.
constexpr FapId allFapsId{2046};
// An Eventor port with this value counts as absent: its FAP is not ready, and no sniff profile may
// be built towards it.
constexpr SystemPhyPortId noSystemPort{0x7FFF};
/// The largest value of a DSCP field.
constexpr U8 maxDscpValue = 63;

}  // namespace

// This and the address below go into the key of every outlif request built here, so a request or
// its answer is found only under the same values.
const Vorin::EthAddr SflowAccelPPConfigSm::dummyMacAddr = *Vorin::EthAddr::parse("00:00:00:00:06:66");
const Vorin::IpGenAddr SflowAccelPPConfigSm::dummyIpAddr = *Vorin::IpGenAddr::parse("10.0.0.1");

// The base class is built before the members, so the two inputs that it takes are read before the
// rest is moved into in_.
SflowAccelPPConfigSm::SflowAccelPPConfigSm(Inputs inputs)
    : SflowAccelSubIntfActiveSm(inputs.sflowStatus, inputs.sflowAccelRunnability),
      in_(std::move(inputs)),
      runIntfTask_(Ruk::TaskSchedulerRoot::findOrCreateScheduler(), runIntfTaskPriority, "sflowAccelRunIntfHandler",
                   callback(&SflowAccelPPConfigSm::handleRunIntfBacklog)) {
  watch(in_.smcd->activeFapId, &SflowAccelPPConfigSm::handleSflowAccelFapEnable);
  watch(in_.smcd->portToLag, &SflowAccelPPConfigSm::handlePortToLag);
  watch(in_.smcd->intfIdToFapPort, &SflowAccelPPConfigSm::handleFapPort);
  watch(in_.sflowConfig->dscpValue, &SflowAccelPPConfigSm::handleDscpUpdate);
  watch(in_.sflowAccelPPConfigSmHwConfig->runIntf, [this](Vorin::IntfId intf) { handleRunIntf(intf); });
  watch(in_.eedbSflowAccelStatus->client, &SflowAccelPPConfigSm::handleClientStatus);
  watch(in_.sflowAccelFcFeatureStatusDir->entityPtr, &SflowAccelPPConfigSm::handleSflowAccelPPCounter);
  // The same handler as for the active FAPs. It checks all the conditions itself, so the last one
  // to come true enables the FAP and the first one to fail disables it, in whatever order they are
  // reported.
  watch(in_.sflowAccelPPStatus->sflowAccelPPStatus, &SflowAccelPPConfigSm::handleSflowAccelFapEnable);
  watch(in_.snifProfileToFapMapping->snifProfileToFap,
        [this](const SnifProfile& profile) { handleSflowLagSnifProfile(profile); });
  watch(in_.lagMapping->lagToProfile, [this](Vorin::IntfId lag) { handleLagMapping(lag); });
  watch(in_.sflowCollectorInfo->agentIpAddr, &SflowAccelPPConfigSm::handleAgentIpAddr);
  // A LAG's reactor hears of the sub-interfaces that come and go; those there already are the start-up's.
  lagSubIntf_.track(in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf,
                    {.create = [this](Vorin::IntfId, const Pelto::Ptr<const Sflow::IntfSet>& set) {
                      auto reactor = std::make_shared<Qel::Reactor>();
                      reactor->watch(set->intf, [this](Vorin::IntfId subIntf) { handleSflowAccelLagSubIntf(subIntf); });
                      return reactor;
                    }});
  // Takes in the state that is already there and sets sflowAccelTunnelConfig_, which the handlers
  // use without a null check. The Eventor ports are watched only after it.
  handleInitialized();
  duveSystemStatusReactor_ = std::make_shared<Qel::Reactor>();
  duveSystemStatusReactor_->follow(*this);
  duveSystemStatusReactor_->watch(in_.smcd->duveSystemStatus()->eventorPort,
                                  [this](FapId fapId) { handleEventorFap(fapId); });
}

SflowAccelPPConfigSm::~SflowAccelPPConfigSm() {
  hasNotificationActiveIs(false);
  // The reactors of the LAGs call back into this object, so they go while the maps that their
  // handler uses still exist.
  lagSubIntf_.clear();
}

// The order matters. The client's configuration comes first, because the FAPs write their requests
// into it. The FAPs come before the answers, because handleOutlif drops an answer that has no
// request or whose FAP has no recorded Eventor interface. The LAG profiles and run interfaces
// follow, since they build on the outlifs found by then.
void SflowAccelPPConfigSm::handleInitialized() {
  TRACE(8, "SflowAccelPPConfigSm::handleInitialized");
  sflowAccelTunnelConfig_ = in_.eedbSflowAccelConfig->clientIs(sflowAccelClientName());
  handleSflowAccelPPCounter(sflowAccelFeature);
  // Emptied and then filled again by the LAG handlers below, so that an entry of a LAG that lost
  // its profile or vanished before this start does not stay.
  in_.sflowPPMapping->lagToFapMappingDelAll();
  handleSflowAccelOnAllFaps();
  if (in_.eedbSflowAccelStatus->clientHas(sflowAccelClientName())) {
    handleClientStatus(sflowAccelClientName());
  }
  // In this mode the answers are read from another status object, which takes the place of the
  // client's own status if that was set just above.
  if (jericho3FppSflowAccel(*in_.smcd->duveSystemStatus())) {
    sflowAccelTunnelStatusIs(in_.sflowAccelErrmResourceReqStatus);
    handleOutlifAll();
  }
  for (const auto& [lag, set] : in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf) {
    for (const Vorin::IntfId subIntf : set->intf.keys()) {
      handleSflowAccelLagSubIntf(subIntf);
    }
  }
  handleSflowLagSnifProfile();
  handleRunIntf();
  handleLagMapping();
  handleDscpUpdate();
}

// With Jericho3 the mode is fixed, so turning sub-interface sampling on or off changes no request
// there. Elsewhere it switches between the two flow sample modes, and with it the key of every
// request.
SflowMode SflowAccelPPConfigSm::getSflowMode() const {
  if (isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho3)) {
    return sflowModeExpandedFlowSample;
  }
  return sflowAccelSubIntfEnabled() ? sflowModeExpandedFlowSample : sflowModeFlowSample;
}

// The family gives the base and the expanded mode adds 2: IPv4 is 0 or 2, IPv6 is 1 or 3. For
// example, an IPv6 agent in expanded mode gets 1 + 2 = 3. The id is part of the request key, so it
// has to be computed again when the mode changes.
U8 SflowAccelPPConfigSm::getEventorId(Vorin::AddressFamily family) const {
  const U8 base = family == Vorin::AddressFamily::ipv4 ? 0 : 1;
  switch (getSflowMode()) {
    case sflowModeFlowSample: return base;
    case sflowModeExpandedFlowSample: return base + 2;
    case sflowModeSoftware: return 0;
    default: break;
  }
  QEL_ASSERT_AS(false, "false");
  return 0;
}

// The FAPs.

SflowAttrKey SflowAccelPPConfigSm::outlifRequestKey(const Vorin::IpGenAddr& agentIp, Vorin::IntfId eventorIntf) const {
  // The key is built anew from the current mode and the given agent address, not stored. A request
  // can therefore be deleted through it only while both are what they were when the request was
  // written; the handlers of a changed address or mode go over the existing requests instead.
  return {.mode = getSflowMode(),
          .agentIp = agentIp,
          .dummyIp = dummyIpAddr,
          .agentIp2 = agentIp,
          .dummyEthAddr = dummyMacAddr,
          .intf = eventorIntf,
          .vlanId = Bridging::VlanId(collectorVlan),
          .flags = 1,
          .eventorId = getEventorId(agentIp.af())};
}

// Finds the FAP that an interface was requested for, which is not always where the port map has it
// now. If an interface was requested for FAP 2 and then moves to FAP 5, its late release must
// still clear FAP 2, so the recorded request wins over the port map. A forsaken interface belongs
// to no FAP, even if the port map places it on one.
std::optional<FapId> SflowAccelPPConfigSm::requestFap(const SflowAttrKey& key) const {
  if (const auto requested = requestedFap_.find(key.intf); requested != requestedFap_.end()) {
    return requested->second;
  }
  if (forsakenIntf_.contains(key.intf)) {
    return std::nullopt;
  }
  const auto portMap = in_.smcd->intfIdToFapPort.get(key.intf);
  return portMap ? std::optional(portMap->fapId) : std::nullopt;
}

// Looks at the interface alone, whatever the mode or agent address of the key. A request under a
// new key thus keeps the interface's record alive while the answer to the old key is being
// withdrawn.
bool SflowAccelPPConfigSm::requested(Vorin::IntfId eventorIntf) const {
  const auto keys = sflowAccelTunnelConfig_->sflowOutlifRequest.keys();
  return std::ranges::any_of(keys, [&](const SflowAttrKey& key) { return key.intf == eventorIntf; });
}

// Takes away the profiles keyed by this FAP and sends the ports that used its own profile back to
// waiting. LAG profiles are keyed by allFapsId, so they are not matched here, even if this FAP
// owns them; outlifReleased deletes those.
void SflowAccelPPConfigSm::removeFapSnifProfiles(FapId fapId) {
  for (const SflowSnifProfileKey& key : in_.sflowAccelResourceMgrConfig->sflowProfile.keys()) {
    if (key.fapId == fapId) {
      in_.sflowAccelResourceMgrConfig->sflowProfileDel(key);
    }
  }
  fapPortsWaitForProfile(fapId);
}

// Decides from the current state whether the FAP is ready, and moves it there from whatever
// eventorIntfId_ recorded. Ready means that there is an agent address, the packet-processor status
// has the FAP, it is active, and its Eventor port maps to an interface. A ready FAP writes its
// request again even if nothing changed; one that is not ready is undone only if it had been
// enabled.
void SflowAccelPPConfigSm::handleSflowAccelFapEnable(FapId fapId) {
  TRACE(8, "SflowAccelPPConfigSm::handleSflowAccelFapEnable FapId:{}", fapId);
  const Vorin::IpGenAddr agentIp = in_.sflowCollectorInfo->agentIpAddr();
  // Without an agent address no FAP is enabled, and one that was is disabled as a FAP that is not ready is.
  const bool hasAgentIp = agentIp != Vorin::IpGenAddr();
  if (!hasAgentIp && !eventorIntfId_.contains(fapId)) {
    TRACE(0, "SflowAccelPPConfigSm::handleSflowAccelFapEnable No agent ip configured");
    return;
  }
  const Status& duveStatus = *in_.smcd->duveSystemStatus();
  // An Eventor port that is no system port, or that the port map does not know yet, leaves the FAP not ready: the
  // port map's change brings it back here.
  std::optional<Vorin::IntfId> readyIntf;
  if (hasAgentIp && in_.sflowAccelPPStatus->sflowAccelPPStatusHas(fapId) && in_.smcd->activeFapIdHas(fapId)) {
    if (const auto eventorSppId = duveStatus.eventorPort.get(fapId); eventorSppId && *eventorSppId != noSystemPort) {
      readyIntf = in_.smcd->sppidToIntfId.get(*eventorSppId);
    }
  }
  const auto recorded = eventorIntfId_.find(fapId);
  // Takes the interface by value: the callers pass it out of the eventorIntfId_ entry that is
  // erased below, and it is still needed after that for the trap interface.
  const auto disable = [&](Vorin::IntfId intf) {
    ZTRACE(0, "SflowAccelPPConfigSm::Deleting outlif for FAP {}", fapId);
    TRACE(0, "SflowAccelPPConfigSm::handleSflowAccelFapEnable Deleting outlif for FAP {}", fapId);
    // The profiles carry the outlif's value, so they go before the request that holds the outlif.
    removeFapSnifProfiles(fapId);
    sflowAccelTunnelConfig_->sflowOutlifRequestDel(outlifRequestKey(agentIp, intf));
    // One counter feature serves the requests of all FAPs, so it is turned off only with the last
    // of them. If the only FAP moves its Eventor port, it goes off here and on again further down.
    if (sflowAccelTunnelConfig_->sflowOutlifRequest.empty()) {
      requestSflowAccelCounter(false);
    }
    // The entry of requestedFap_ stays: the release of the outlif is still to come, and
    // handleOutlif needs it to find this FAP.
    eventorIntfId_.erase(fapId);
    in_.sflowEventorConfig->fapDel(fapId);
    in_.sflowAccelResourceMgrConfig->trapIntfDel(intf);
  };
  if (!readyIntf) {
    if (recorded == eventorIntfId_.end()) {
      TRACE(0,
            "SflowAccelPPConfigSm::handleSflowAccelFapEnable No Eventor port found on fap: {} sflowEventorConfig has "
            "fapId {}",
            fapId, in_.sflowEventorConfig->fapHas(fapId));
      return;
    }
    return disable(recorded->second);
  }
  // A FAP whose Eventor port moved gives up the request and trap interface of the old port first.
  if (recorded != eventorIntfId_.end() && recorded->second != *readyIntf) {
    disable(recorded->second);
  }
  // Recorded before the request is written and before a standing answer is taken, because
  // handleOutlif ignores an answer for a FAP without an Eventor interface, and the profile's
  // destination is looked up through this entry.
  eventorIntfId_.insert_or_assign(fapId, *readyIntf);
  ZTRACE(0, "SflowAccelPPConfigSm::Requesting outlif for FAP {}", fapId);
  TRACE(0, "SflowAccelPPConfigSm::handleSflowAccelFapEnable Requesting outlif for FAP {}", fapId);
  const SflowAttrKey key = outlifRequestKey(agentIp, *readyIntf);
  sflowAccelTunnelConfig_->sflowOutlifRequestIs(key);
  requestedFap_.insert_or_assign(*readyIntf, fapId);
  // The interface is a FAP's Eventor interface again, so its answers count once more.
  forsakenIntf_.erase(*readyIntf);
  requestSflowAccelCounter(true);
  in_.sflowEventorConfig->agentIpAddrIs(agentIp);
  in_.sflowEventorConfig->fapIs(fapId);
  in_.sflowAccelResourceMgrConfig->trapIntfIs(*readyIntf);
  // A disabled FAP's profiles went with its request.
  takeStandingAnswer(key, fapId);
}

// Goes through the FAPs that the packet-processor status knows, not only those that are ready;
// handleSflowAccelFapEnable sorts out the rest.
void SflowAccelPPConfigSm::enableSflowAccelOnFaps() {
  TRACE(8, "SflowAccelPPConfigSm::enableSflowAccelOnFaps");
  for (const FapId fapId : in_.sflowAccelPPStatus->sflowAccelPPStatus.keys()) {
    handleSflowAccelFapEnable(fapId);
  }
}

// Withdraws the profiles, requests and outlifs of all FAPs, but leaves their Eventor interfaces,
// enrolments and trap interfaces, which a new agent address uses again.
void SflowAccelPPConfigSm::disableSflowAccelOnFaps() {
  TRACE(8, "SflowAccelPPConfigSm::disableSflowAccelOnFaps");
  in_.sflowAccelResourceMgrConfig->sflowProfileDelAll();
  sflowAccelTunnelConfig_->sflowOutlifRequestDelAll();
  requestSflowAccelCounter(false);
  // The releases carry the address that the requests had, which the answers' handler takes for an old one: the FAPs
  // give up their outlifs here, so that no LAG profile is written with one before the new answers.
  while (!sflowOutlifPerFap_.empty()) {
    // Ends because outlifReleased erases the entry of the FAP that it is given. It also marks the
    // FAP's LAG profile as waiting, so the next answer writes it again.
    outlifReleased(sflowOutlifPerFap_.begin()->first);
  }
}

void SflowAccelPPConfigSm::handleAgentIpAddr() {
  TRACE(8, "SflowAccelPPConfigSm::handleAgentIpAddr");
  // The requests must all go before the FAPs are enabled again. A key built now carries the new
  // address and would not find the requests written with the old one, which would then stay beside
  // the new ones.
  disableSflowAccelOnFaps();
  if (in_.sflowCollectorInfo->agentIpAddr() != Vorin::IpGenAddr()) {
    enableSflowAccelOnFaps();
    return;
  }
  // A new address overwrites what each FAP had; with none, each FAP also gives up its Eventor interface, enrolment and
  // trap interface, which would trap its Eventor port's packets still and which a start without an address never has.
  while (!eventorIntfId_.empty()) {
    // Without an agent address no FAP counts as ready, so this call can only disable the FAP. That
    // erases its entry, which ends the loop.
    handleSflowAccelFapEnable(eventorIntfId_.begin()->first);
  }
}

// Brings the requests that an earlier agent left into line with the present state. A request that
// still fits stays, so its answer can be taken over; any other is deleted. Then the FAPs are
// enabled, and last the enrolments that no enabled FAP accounts for are cleared.
void SflowAccelPPConfigSm::handleSflowAccelOnAllFaps() {
  TRACE(8, "SflowAccelPPConfigSm::handleSflowAccelOnAllFaps");
  const Status& duveStatus = *in_.smcd->duveSystemStatus();
  // A port list may have moved the interface of an earlier agent's request or answer to another FAP, or made it a plain
  // port: the interface is then forsaken.
  const auto stillEventorIntf = [&](const SflowAttrKey& key, std::optional<FapId> fapId) {
    const auto eventorPort = fapId ? duveStatus.eventorPort.get(*fapId) : std::nullopt;
    const bool eventorIntf = eventorPort && in_.smcd->sppidToIntfId.get(*eventorPort) == key.intf;
    // Without a FAP there is nothing to mark: the interface is either forsaken already or has no
    // place in the port map.
    if (fapId && !eventorIntf) {
      forsakenIntf_.insert(key.intf);
    }
    return eventorIntf;
  };
  // The answer of a request that the agent before gave up stands until the service takes it back, which a service
  // that held its answers does only after this start. In the FPP mode the agent answers itself, anew at each start.
  if (const auto answers =
          jericho3FppSflowAccel(duveStatus) ? nullptr : in_.eedbSflowAccelStatus->client(sflowAccelClientName())) {
    for (const SflowAttrKey& key : answers->sflowOutlif.keys()) {
      // Answers that still have a request are checked in the loop below, together with that
      // request.
      if (!sflowAccelTunnelConfig_->sflowOutlifRequestHas(key)) {
        stillEventorIntf(key, requestFap(key));
      }
    }
  }
  for (const SflowAttrKey& key : sflowAccelTunnelConfig_->sflowOutlifRequest.keys()) {
    // At start-up no request has been recorded yet, so the FAP found here is the one where the
    // port map has the interface now.
    const auto fapId = requestFap(key);
    const bool eventorIntf = stillEventorIntf(key, fapId);
    const bool valid = fapId && in_.sflowAccelPPStatus->sflowAccelPPStatusHas(*fapId) && eventorIntf;
    // A request is kept only if mode, address and FAP all fit. For example, an IPv4 request
    // written in flow sample mode has Eventor id 0; if sub-interface sampling now asks for the
    // expanded mode, the key needs id 2, so the old request goes and the FAP writes a new one
    // below.
    if (key.mode != getSflowMode() || key.agentIp2 != in_.sflowCollectorInfo->agentIpAddr() || !valid) {
      TRACE(8, "SflowAccelPPConfigSm::handleSflowAccelOnAllFaps deleting request {}", key.intf);
      sflowAccelTunnelConfig_->sflowOutlifRequestDel(key);
    }
  }
  if (sflowAccelTunnelConfig_->sflowOutlifRequest.empty()) {
    requestSflowAccelCounter(false);
  }
  enableSflowAccelOnFaps();
  // Has to come after the enabling: only now does eventorIntfId_ hold the FAPs that are ready, so
  // an enrolled FAP missing from it is left over from before.
  for (const FapId fapId : in_.sflowEventorConfig->fap.keys()) {
    if (!eventorIntfId_.contains(fapId)) {
      BOTH_TRACE(1, "SflowAccelPPConfigSm::Deleting stale status for FAP {}", fapId);
      removeFapSnifProfiles(fapId);
      in_.sflowEventorConfig->fapDel(fapId);
    }
  }
}

// A changed Eventor port changes the destination of profiles that may already exist.
// handleSflowAccelFapEnable takes a standing answer only when the FAP's own profile is missing, so
// the FAP's answers and LAG profiles are replayed here to write them with the current system port.
void SflowAccelPPConfigSm::handleEventorFap(FapId fapId) {
  TRACE(8, "SflowAccelPPConfigSm::handleEventorFap -- fapId {}", fapId);
  handleSflowAccelFapEnable(fapId);
  if (sflowAccelTunnelStatus_) {
    for (const SflowAttrKey& key : sflowAccelTunnelStatus_->sflowOutlif.keys()) {
      if (requestFap(key) == fapId) {
        handleOutlif(key);
      }
    }
  }
  for (const auto& [profile, owner] : in_.snifProfileToFapMapping->snifProfileToFap()) {
    if (owner == fapId) {
      handleSflowLagSnifProfile(profile);
    }
  }
}

// The outlif answers.

void SflowAccelPPConfigSm::handleClientStatus(const Pelto::String& name) {
  TRACE(8, "SflowAccelPPConfigSm::handleClientStatus client: {}", name);
  if (name != sflowAccelClientName()) {
    return;
  }
  // The client's status may also have gone. The pointer is then null, the old watch is dropped and
  // there are no answers to go through.
  sflowAccelTunnelStatusIs(in_.eedbSflowAccelStatus->client(name));
  handleOutlifAll();
}

void SflowAccelPPConfigSm::sflowAccelTunnelStatusIs(Pelto::Ptr<const ClientStatus> status) {
  // Nothing to do if the same status is already being watched, or if there was none and still is
  // none. Otherwise the old watch goes before the pointer changes, because handleOutlif reads the
  // answers through that pointer.
  if (status == sflowAccelTunnelStatus_ && (sflowOutlifReactor_ || !status)) {
    return;
  }
  sflowOutlifReactor_.reset();
  sflowAccelTunnelStatus_ = std::move(status);
  if (sflowAccelTunnelStatus_) {
    sflowOutlifReactor_ = std::make_shared<Qel::Reactor>();
    sflowOutlifReactor_->follow(*this);
    sflowOutlifReactor_->watch(sflowAccelTunnelStatus_->sflowOutlif,
                               [this](const SflowAttrKey& key) { handleOutlif(key); });
  }
}

// An answer that was there before its request was written again brings no change to watch for, so
// it is picked up here. With the FAP's own profile in place the answer has already been used.
void SflowAccelPPConfigSm::takeStandingAnswer(const SflowAttrKey& key, FapId fapId) {
  if (sflowAccelTunnelStatus_ && sflowAccelTunnelStatus_->sflowOutlif.has(key) &&
      !in_.sflowAccelResourceMgrConfig->sflowProfileHas({sflowAccelPPStatCode, sflowAccelPPStatCmd, fapId})) {
    handleOutlif(key);
  }
}

// The counterpart of a received outlif. The FAP's own profile goes and its ports wait; then each
// LAG profile that it owns is deleted for all FAPs, remembered as waiting, and its LAGs lose their
// codes. The remembered entry is what lets handleOutlif restore the LAG profile when a new outlif
// comes.
void SflowAccelPPConfigSm::outlifReleased(FapId fapId) {
  ZTRACE(0, "SflowAccelPPConfigSm::Deleted outlif for FAP={}", fapId);
  sflowOutlifPerFap_.erase(fapId);
  createSflowAccelSnifProfile(sflowAccelPPStatCode, sflowAccelPPStatCmd, fapId, fapId, 0, false);
  fapPortsWaitForProfile(fapId);
  for (const auto& [profile, owner] : in_.snifProfileToFapMapping->snifProfileToFap()) {
    if (owner == fapId) {
      createSflowAccelSnifProfile(profile.code, profile.cmd, fapId, allFapsId, 0, false);
      unprogrammedLagSnifProfile_.insert_or_assign(fapId, profile);
      programLag(fapId, false);
    }
  }
}

void SflowAccelPPConfigSm::handleOutlifAll() {
  TRACE(8, "SflowAccelPPConfigSm::handleOutlifAll");
  if (!sflowAccelTunnelStatus_) {
    return;
  }
  for (const SflowAttrKey& key : sflowAccelTunnelStatus_->sflowOutlif.keys()) {
    // An answer whose request is gone is only waiting to be withdrawn, so it is not replayed.
    if (sflowAccelTunnelConfig_->sflowOutlifRequestHas(key)) {
      handleOutlif(key);
    }
  }
}

// Serves arrival, change and withdrawal alike: the key says only which answer to look at, and the
// status says whether there is one. An outlif is recorded for the FAP first, then written into the
// FAP's own profile, then into the LAG profiles that the FAP owns.
void SflowAccelPPConfigSm::handleOutlif(const SflowAttrKey& key) {
  const auto fapId = requestFap(key);
  if (!fapId) {
    ZTRACE(0, "SflowAccelPPConfigSm::handleOutlif: received outlif for intf on non-existent FAP {}", key.intf);
    // The forsaken mark is needed only while an answer or a request for the interface remains.
    // After that the interface may be found through the port map again.
    if (!(sflowAccelTunnelStatus_ && sflowAccelTunnelStatus_->sflowOutlif.has(key)) && !requested(key.intf)) {
      forsakenIntf_.erase(key.intf);
    }
    return;
  }
  TRACE(8, "SflowAccelPPConfigSm::handleOutlif For FapId: {}", *fapId);
  const auto outlif = sflowAccelTunnelStatus_ ? sflowAccelTunnelStatus_->sflowOutlif.get(key) : std::nullopt;
  if (!outlif) {
    // Kept if another key still requests the interface, for example after a change of mode: the
    // old key's answer goes, but the new key's answer has yet to find its FAP through this record.
    if (!requested(key.intf)) {
      requestedFap_.erase(key.intf);
    }
    // A release of a key of an earlier agent address: the FAP's state is the current key's.
    if (key.agentIp != in_.sflowCollectorInfo->agentIpAddr()) {
      return;
    }
    return outlifReleased(*fapId);
  }
  // An answer can outlive its request until the service withdraws it. Using it would program an
  // outlif that is no longer asked for.
  if (!sflowAccelTunnelConfig_->sflowOutlifRequestHas(key)) {
    BOTH_TRACE(1, "SflowAccelPPConfigSm::handleOutlif No request found");
    return;
  }
  if (!eventorIntfId_.contains(*fapId)) {
    BOTH_TRACE(1, "SflowAccelPPConfigSm::handleOutlif: received outlif for non existing intf {} FAP {}", key.intf,
               *fapId);
    return;
  }
  ZTRACE(0, "SflowAccelPPConfigSm::Received outlif={} for FAP={}", *outlif, *fapId);
  QEL_ASSERT_AS(*fapId != nullFapId, "fapId.value() != 2048");
  sflowOutlifPerFap_.insert_or_assign(*fapId, *outlif);
  createSflowAccelSnifProfile(sflowAccelPPStatCode, sflowAccelPPStatCmd, *fapId, *fapId, *outlif, true);
  if (const auto blockedProfile = unprogrammedLagSnifProfile_.find(*fapId);
      blockedProfile != unprogrammedLagSnifProfile_.end()) {
    const SnifProfile profile = blockedProfile->second;
    // The profile is written before programLag hands out its code, so that no LAG member samples
    // into a missing profile.
    createSflowAccelSnifProfile(profile.code, profile.cmd, *fapId, allFapsId, *outlif, true);
    unprogrammedLagSnifProfile_.erase(*fapId);
    programLag(*fapId, true);
  }
  // Covers the LAG profiles that were not waiting. If the outlif changes from 100 to 120 with the
  // profiles in place, the block above does nothing, and this call replaces the 100 in them.
  updateAllLagProfiles(*fapId, *outlif);
}

// Needs a FAP whose Eventor interface is recorded and has a real system port; anything else fails
// the assertion. The port is looked up at each call, so a profile written again follows a change
// of the system port.
SflowSnifProfile SflowAccelPPConfigSm::eventorSnifProfile(FapId fapId, U32 outlif) const {
  const auto intf = eventorIntfId_.find(fapId);
  QEL_ASSERT_AS(intf != eventorIntfId_.end(), "eventorIntfId", "IntfId not found for " << fapId);
  const auto sppid = in_.smcd->duveSystemStatus()->systemPhyPortId.get(intf->second);
  QEL_ASSERT_AS(sppid && *sppid != noSystemPort, "!!spid");
  // The resource manager tells a sniff profile's destination by its type: a system port that snoops.
  return {.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, sppid->value()), .outlifValue = outlif};
}

// srcFapId is part of the key and says where the profile is programmed; destFapId says whose
// Eventor port receives the samples. A FAP's own profile has the same FAP in both, while a LAG
// profile has allFapsId as its source and its owner as its destination.
void SflowAccelPPConfigSm::createSflowAccelSnifProfile(U16 code, U8 cmd, FapId destFapId, FapId srcFapId, U32 outlif,
                                                       bool create) {
  TRACE(8,
        "SflowAccelPPConfigSm::createSflowAccelSnifProfile statisticsCode: {} statisticsCmd: {} Outlif: {} DestFapId: "
        "{} srcFap: {} create:{}",
        code, cmd, outlif, destFapId, srcFapId, create);
  const SflowSnifProfileKey key{.statisticsCode = code, .statisticsCmd = cmd, .fapId = srcFapId};
  // A deletion needs only the key, so the callers may pass 0 as the outlif and even nullFapId as
  // the destination, which would fail the assertion on creation.
  if (!create) {
    ZTRACE(0, "Deleting Snif profile FAP={} profile={}", srcFapId, cmd);
    in_.sflowAccelResourceMgrConfig->sflowProfileDel(key);
    return;
  }
  const SflowSnifProfile profile = eventorSnifProfile(destFapId, outlif);
  ZTRACE(0, "Creating Snif profile FAP={} profile={} dest={}", srcFapId, cmd, eventorIntfId_.at(destFapId));
  in_.sflowAccelResourceMgrConfig->sflowProfileIs(key, profile);
}

// The counter feature and the DSCP value.

void SflowAccelPPConfigSm::requestSflowAccelCounter(bool enable) {
  TRACE(8, "SflowAccelPPConfigSm::requestSflowAccelCounter Enable: {}", enable);
  if (enable) {
    ZTRACE(0, "SflowAccel counter feature request");
  } else {
    ZTRACE(0, "SflowAccel counter feature delete");
  }
  // Turning the feature off writes 0 and leaves the entry in place.
  in_.sflowAccelFcFeatureConfig->featureIs(sflowAccelCounterFeature, enable ? 1 : 0);
}

void SflowAccelPPConfigSm::handleSflowAccelPPCounter(const Pelto::String& name) {
  TRACE(8, "SflowAccelPPConfigSm::handleSflowAccelPPCounter {}", name);
  if (name != sflowAccelFeature) {
    return;
  }
  const auto status = in_.sflowAccelFcFeatureStatusDir->entity<const FlexCounters::FeatureStatus>(name);
  // The start-up calls this directly as well as the watch, so an unchanged status must not have
  // its reactor built again.
  if (status == sflowAccelCounter_) {
    return;
  }
  sflowAccelCounterReactor_.reset();
  sflowAccelCounter_ = status;
  if (sflowAccelCounter_) {
    sflowAccelCounterReactor_ = std::make_shared<Qel::Reactor>();
    sflowAccelCounterReactor_->follow(*this);
    sflowAccelCounterReactor_->watch(sflowAccelCounter_->state, [this] { handleSflowAccelPPCounterState(); });
    handleSflowAccelPPCounterState();
  }
}

void SflowAccelPPConfigSm::handleSflowAccelPPCounterState() {
  TRACE(8, "SflowAccelPPConfigSm::handleSflowAccelPPCounterState");
  counterEnabled_ = sflowAccelCounter_->state();
}

void SflowAccelPPConfigSm::handleDscpUpdate() {
  const U8 dscp = in_.sflowConfig->dscpValue();
  TRACE(8, "SflowAccelPPConfigSm::handleDscpUpdate Dscp Value: {}", dscp);
  // A value that no DSCP field holds leaves the stored one.
  if (dscp <= maxDscpValue) {
    in_.sflowAccelResourceMgrConfig->dscpValueIs(dscp);
  }
}

// The run interfaces and their backlog.

bool SflowAccelPPConfigSm::inRunIntf(Vorin::IntfId intf) const {
  return in_.sflowAccelPPConfigSmHwConfig->runIntfHas(intf);
}

// Stricter than inRunIntf: an interface can be listed with trafficSampledNone, and then inRunIntf
// holds while this does not. The LAG handlers use both, so the two must not be exchanged.
bool SflowAccelPPConfigSm::sampled(Vorin::IntfId intf) const {
  const auto traffic = in_.sflowAccelPPConfigSmHwConfig->runIntf.get(intf);
  return traffic && *traffic != Sflow::trafficSampledNone;
}

void SflowAccelPPConfigSm::handleRunIntf(Vorin::IntfId intf) {
  TRACE(5, "SflowAccelPPConfigSm::handleRunIntf {}", intf);
  // A LAG is known by its kind: one without members still has to give up or ask for its profile.
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(intf)) {
    return handlePortChannel(intf);
  }
  // A member carries its LAG's code, not one of its own, so a change to the member means handling
  // the whole LAG again.
  if (const auto lag = in_.smcd->portToLag.get(intf)) {
    TRACE(7, "SflowAccelPPConfigSm::handleRunIntf 1: Defer handling of {} to po: {}", intf, *lag);
    return handlePortChannel(*lag);
  }
  if (sampled(intf)) {
    TRACE(7, "SflowAccelPPConfigSm::handleRunIntf adding {} to backlog", intf);
    ZTRACE(0, "Enabling SflowAccel on intf {}", intf);
    // The code is not written here. The backlog writes it once the profile of the port's FAP
    // exists.
    runIntfBacklogIs(intf);
  } else {
    TRACE(7, "SflowAccelPPConfigSm::handleRunIntf safely deleting {}", intf);
    ZTRACE(0, "Disabling SflowAccel on intf {}", intf);
    runIntfBacklogDel(intf);
    in_.pinfoLlrConfig->statCodeDel(intf);
  }
}

void SflowAccelPPConfigSm::handleRunIntf() {
  TRACE(8, "SflowAccelPPConfigSm::handleRunIntf");
  // Clears the codes of interfaces that are no longer listed. This also hits a LAG member that is
  // not listed itself; it gets its code back when its LAG is handled.
  for (const Vorin::IntfId intf : in_.pinfoLlrConfig->statCode.keys()) {
    if (!inRunIntf(intf)) {
      in_.pinfoLlrConfig->statCodeDel(intf);
    }
  }
  for (const Vorin::IntfId intf : in_.sflowAccelPPConfigSmHwConfig->runIntf.keys()) {
    handleRunIntf(intf);
  }
}

void SflowAccelPPConfigSm::runIntfBacklogIs(Vorin::IntfId intf) {
  // Only a port that was not waiting yet schedules the task, so repeated notifications do not.
  if (runIntfBacklog_.insert(intf).second) {
    runIntfTask_.scheduleTaskLowestDelay(runIntfTaskPeriod);
  }
}

void SflowAccelPPConfigSm::runIntfBacklogDel(Vorin::IntfId intf) {
  // The task is scheduled after a removal too, because it stops its timer when it finds the
  // backlog empty.
  if (runIntfBacklog_.erase(intf) != 0) {
    runIntfTask_.scheduleTaskLowestDelay(runIntfTaskPeriod);
  }
}

void SflowAccelPPConfigSm::fapPortsWaitForProfile(FapId fapId) {
  // A code without its profile samples into nothing, and a start gives such a port none: it waits in the backlog, as
  // a start leaves it, until the profile is written again. LAG members carry their LAG's code, which the LAG handlers
  // keep.
  for (const Vorin::IntfId intf : in_.pinfoLlrConfig->statCode.keys()) {
    const auto portMap = in_.smcd->intfIdToFapPort.get(intf);
    // Picks the ports that sample with a FAP's own profile, sit on this FAP and are in no LAG. A
    // port without a place is passed over here; handleFapPort deals with it when it loses the
    // place.
    if (in_.pinfoLlrConfig->statCode.get(intf) != sflowAccelPPStatCode || !portMap || portMap->fapId != fapId ||
        in_.smcd->portToLagHas(intf)) {
      continue;
    }
    portWaitsForProfile(intf);
  }
}

// A port that a port list moves to another FAP keeps its interface, and with it the code that selected its old FAP's
// profile, when the move reaches the consistent status as one change or as a withdrawal and a new place. Without a
// place, or on a FAP that has no profile of its own, that code samples into nothing, and a start gives such a port
// none.
void SflowAccelPPConfigSm::handleFapPort(Vorin::IntfId intf, const PortMap* old) {
  const auto place = in_.smcd->intfIdToFapPort.get(intf);
  const FapId fapId = place ? place->fapId : nullFapId;
  if (old && old->fapId == fapId) {
    return;
  }
  if (in_.pinfoLlrConfig->statCode.get(intf) != sflowAccelPPStatCode || in_.smcd->portToLagHas(intf)) {
    return;
  }
  const SflowSnifProfileKey profile{
      .statisticsCode = sflowAccelPPStatCode, .statisticsCmd = sflowAccelPPStatCmd, .fapId = fapId};
  // The port may keep its code, since the same code selects the new FAP's own profile. If a port
  // moves from FAP 3 to FAP 5 in one change and FAP 5 has its profile, nothing is written. If the
  // place is withdrawn first, the port loses its code at once and waits in the backlog until it
  // has a place on a FAP with a profile.
  if (fapId != nullFapId && in_.sflowAccelResourceMgrConfig->sflowProfileHas(profile)) {
    return;
  }
  TRACE(7, "SflowAccelPPConfigSm::handleFapPort {} waits for the profile of FAP {}", intf, fapId);
  portWaitsForProfile(intf);
}

void SflowAccelPPConfigSm::portWaitsForProfile(Vorin::IntfId intf) {
  in_.pinfoLlrConfig->statCodeDel(intf);
  // A port that is listed but not sampled loses its code and is not put in the backlog.
  if (sampled(intf)) {
    runIntfBacklogIs(intf);
  }
}

void SflowAccelPPConfigSm::handleRunIntfBacklog() {
  if (!runIntfTask_.taskCurrentlyRunning()) {
    return;
  }
  TRACE(5, "SflowAccelPPConfigSm::handleRunIntfBacklog");
  for (auto intf = runIntfBacklog_.begin(); intf != runIntfBacklog_.end();) {
    // The port joined a LAG while it waited, so its code is now up to the LAG handlers.
    if (in_.smcd->portToLagHas(*intf)) {
      intf = runIntfBacklog_.erase(intf);
      continue;
    }
    const auto portMap = in_.smcd->intfIdToFapPort.get(*intf);
    const SflowSnifProfileKey profile{.statisticsCode = sflowAccelPPStatCode,
                                      .statisticsCmd = sflowAccelPPStatCmd,
                                      .fapId = portMap ? portMap->fapId : nullFapId};
    // A port without a place, or on a FAP whose own profile is missing, stays in the backlog.
    // Writing a profile does not schedule the task; the port is simply looked at again after the
    // next period.
    if (!portMap || portMap->fapId == nullFapId || !in_.sflowAccelResourceMgrConfig->sflowProfileHas(profile)) {
      ++intf;
      continue;
    }
    ZTRACE(0, "Enabling SflowAccel on intf {}", *intf);
    TRACE(3, "SflowAccelPPConfigSm::handleRunIntfBacklog Enabling SflowAccel on intf{}", *intf);
    in_.pinfoLlrConfig->statCodeIs(*intf, sflowAccelPPStatCode);
    intf = runIntfBacklog_.erase(intf);
  }
  if (runIntfBacklog_.empty()) {
    runIntfTask_.stopTimerTask();
  } else {
    runIntfTask_.scheduleTaskLowestDelay(runIntfTaskPeriod);
  }
}

// The LAGs.

std::vector<Vorin::IntfId> SflowAccelPPConfigSm::lagMembers(Vorin::IntfId lag) const {
  const auto ports = in_.smcd->lagToPort(lag);
  return ports ? ports->port.keys() : std::vector<Vorin::IntfId>{};
}

std::optional<SnifProfile> SflowAccelPPConfigSm::lagProfile(Vorin::IntfId lag) const {
  return in_.lagMapping->lagToProfile.get(lag);
}

std::optional<FapId> SflowAccelPPConfigSm::profileOwner(const SnifProfile& profile) const {
  return in_.snifProfileToFapMapping->snifProfileToFap.get(profile);
}

void SflowAccelPPConfigSm::unprogrammedLagSnifProfileDel(const SnifProfile& profile) {
  // The map is keyed by owner, but this is called when the profile's owner has gone or may have
  // changed, so the entry has to be found by its value.
  std::erase_if(unprogrammedLagSnifProfile_, [&](const auto& entry) { return entry.second == profile; });
}

void SflowAccelPPConfigSm::lagRequestDel(Vorin::IntfId lag) {
  in_.lagConfig->lagDel(lag);
  // The pool says nothing of a request that it had not answered, so the LAG leaves the set here.
  lagIntfSet_.erase(lag);
}

void SflowAccelPPConfigSm::handlePortToLag(Vorin::IntfId intf) {
  TRACE(5, "SflowAccelPPConfigSm::handlePortToLag {}", intf);
  const auto lag = in_.smcd->portToLag.get(intf);
  if (!lag) {
    TRACE(5, "SflowAccelPPConfigSm::handlePortToLag {} no longer part of LAG", intf);
    // The code it had as a member goes: a plain port that is sampled waits for its FAP's own profile, as at start-up.
    in_.pinfoLlrConfig->statCodeDel(intf);
    return handleRunIntf(intf);
  }
  TRACE(5, "SflowAccelPPConfigSm::handlePortToLag {} part of {}", intf, *lag);
  // All the members are handled, not only the new one, so that they end up with the same code or
  // with none.
  handlePortChannel(*lag);
}

// A LAG whose profile was requested for its sub-interfaces is left to their handlers unless the
// LAG itself is in runIntf; sampling on the LAG takes over, and the sub-interfaces lose their
// codes and their request. A sampled LAG then gives its members the code of a profile that it may
// use. One that is not sampled returns its profile, and its members fall back to their own
// sampling.
void SflowAccelPPConfigSm::handlePortChannel(Vorin::IntfId lag) {
  TRACE(5, "SflowAccelPPConfigSm::handlePortChannel intf: {}", lag);
  if (lagIntfSet_.contains(lag)) {
    if (!inRunIntf(lag)) {
      return;
    }
    TRACE(7, "SflowAccelPPConfigSm::handlePortChannel Unprogramming  all subinterfaces of interface {}", lag);
    subIntfCodesDel(lag);
    lagRequestDel(lag);
    in_.sflowPPMapping->lagToFapMappingDel(lag);
  }
  if (sampled(lag)) {
    // Looked up only now, because the request given back above takes the old profile with it.
    const auto profile = lagProfile(lag);
    if (profile) {
      TRACE(7, "SflowAccelPPConfigSm::handlePortChannel Already lag has profile {}", lag);
    }
    if (const auto owner = profile ? profileOwner(*profile) : std::nullopt; owner && !blocked(*owner)) {
      for (const Vorin::IntfId member : lagMembers(lag)) {
        TRACE(7, "SflowAccelPPConfigSm::handlePortChannel Enabling SflowAccel on Lag member {} using profile={}",
              member, profile->code);
        ZTRACE(0, "Enabling SflowAccel on Lag member {} using profile={}", member, profile->code);
        in_.pinfoLlrConfig->statCodeIs(member, profile->code);
      }
      in_.sflowPPMapping->lagToFapMappingIs(lag, *owner);
    } else {
      // Until the LAG has a profile that it may use, its members sample with nothing: a code that a member had as a
      // port of its own, or in a LAG that was not sampled, goes, as a start would give it none.
      for (const Vorin::IntfId member : lagMembers(lag)) {
        in_.pinfoLlrConfig->statCodeDel(member);
      }
    }
    // Requested whether or not there is a profile yet. If there is none, the pool's answer arrives
    // through handleLagMapping, which then writes the members' codes.
    in_.lagConfig->lagIs(lag);
    return;
  }
  TRACE(7, "SflowAccelPPConfigSm::handlePortChannel deleting {}", lag);
  // The profile goes back first: the pool takes it away at once, and the members lose their LAG code with it, so that
  // the code a member samples with of its own, written below, stays.
  in_.lagConfig->lagDel(lag);
  for (const Vorin::IntfId member : lagMembers(lag)) {
    if (in_.pinfoLlrConfig->statCodeHas(member)) {
      TRACE(7, "SflowAccelPPConfigSm::handlePortChannel deleting member {}", member);
      ZTRACE(0, "Disabling SflowAccel on Lag member {}", member);
      in_.pinfoLlrConfig->statCodeDel(member);
    }
    if (inRunIntf(member)) {
      ZTRACE(0, "Enabling SflowAccel on {}", member);
      in_.pinfoLlrConfig->statCodeIs(member, sflowAccelPPStatCode);
    }
  }
  in_.sflowPPMapping->lagToFapMappingDel(lag);
}

void SflowAccelPPConfigSm::handleLagMapping(Vorin::IntfId lag) {
  TRACE(8, "SflowAccelPPConfigSm::handleLagMapping {}", lag);
  const auto profile = lagProfile(lag);
  // In this set are LAGs whose profile was requested for their sub-interfaces. For them a profile
  // goes to the sub-interfaces, and the codes of the members are left alone.
  if (lagIntfSet_.contains(lag)) {
    if (profile) {
      for (const Vorin::IntfId subIntf : lagSubIntfs(lag)) {
        handleSflowAccelLagSubIntf(subIntf);
      }
    } else if (!inRunIntf(lag) && !lagSubIntfs(lag).empty()) {
      // Its profile's owner left: the sub-interfaces still want one, and lose the old code meanwhile.
      subIntfCodesDel(lag);
      in_.sflowPPMapping->lagToFapMappingDel(lag);
    } else {
      lagIntfSet_.erase(lag);
    }
    return;
  }
  const auto owner = profile ? profileOwner(*profile) : std::nullopt;
  // Here 0 means that there is no code to use: the LAG has no profile, or the profile has no
  // owner, or its owner is blocked. The members then lose their codes and the LAG its FAP.
  const U16 code = owner && !blocked(*owner) ? profile->code : 0;
  for (const Vorin::IntfId member : lagMembers(lag)) {
    if (code == 0) {
      TRACE(8, "SflowAccelPPConfigSm::handleLagMapping Disabling SflowAccel on Lag member {}", member);
      ZTRACE(0, "Disabling SflowAccel on Lag member {}", member);
      in_.pinfoLlrConfig->statCodeDel(member);
    } else {
      TRACE(8, "SflowAccelPPConfigSm::handleLagMapping Enabling SflowAccel on Lag member {} using profile {}", member,
            code);
      ZTRACE(0, "Enabling SflowAccel on Lag member {} using profile{}", member, code);
      in_.pinfoLlrConfig->statCodeIs(member, code);
    }
  }
  if (code == 0) {
    in_.sflowPPMapping->lagToFapMappingDel(lag);
  } else {
    in_.sflowPPMapping->lagToFapMappingIs(lag, *owner);
  }
}

void SflowAccelPPConfigSm::handleLagMapping() {
  for (const Vorin::IntfId lag : in_.lagMapping->lagToProfile.keys()) {
    handleLagMapping(lag);
  }
}

// A LAG profile can be written only with its owner's outlif. Without an owner it is deleted; with
// an owner that has no Eventor interface or no outlif yet, it is remembered as waiting; otherwise
// it is written and its LAGs get their codes.
void SflowAccelPPConfigSm::handleSflowLagSnifProfile(const SnifProfile& profile) {
  TRACE(8, "SflowAccelPPConfigSm::handleSflowLagSnifProfile code:{} cmd:{}", profile.code, profile.cmd);
  const auto owner = profileOwner(profile);
  if (!owner) {
    createSflowAccelSnifProfile(profile.code, profile.cmd, nullFapId, allFapsId, 0, false);
    unprogrammedLagSnifProfileDel(profile);
    return;
  }
  // The profile may have been waiting under another owner. That entry goes first, or the former
  // owner's next outlif would write the profile towards the wrong FAP.
  unprogrammedLagSnifProfileDel(profile);
  if (!eventorIntfId_.contains(*owner)) {
    unprogrammedLagSnifProfile_.insert_or_assign(*owner, profile);
    return;
  }
  const auto outlif = sflowOutlifPerFap_.find(*owner);
  if (outlif == sflowOutlifPerFap_.end()) {
    // Recorded before the call below, which may find an answer already standing and run
    // handleOutlif at once. That takes the profile from this entry and programs it.
    unprogrammedLagSnifProfile_.insert_or_assign(*owner, profile);
    handleSflowAccelFapEnable(*owner);
    return;
  }
  createSflowAccelSnifProfile(profile.code, profile.cmd, *owner, allFapsId, outlif->second, true);
  programLag(*owner, true);
}

void SflowAccelPPConfigSm::handleSflowLagSnifProfile() {
  for (const SnifProfile& profile : in_.snifProfileToFapMapping->snifProfileToFap.keys()) {
    handleSflowLagSnifProfile(profile);
  }
}

// Gives or takes the codes of the LAGs that use this FAP's profile; the profile itself is the
// caller's business. It relies on a FAP owning one LAG profile: the search stops at the first, and
// unprogrammedLagSnifProfile_ also has room for one per FAP.
void SflowAccelPPConfigSm::programLag(FapId dstFapId, bool enable) {
  TRACE(8, "SflowAccelPPConfigSm::programLag dstFapId: {} enable: {}", dstFapId, enable);
  std::optional<SnifProfile> owned;
  for (const auto& [profile, owner] : in_.snifProfileToFapMapping->snifProfileToFap()) {
    if (owner == dstFapId) {
      owned = profile;
      break;
    }
  }
  if (!owned) {
    return;
  }
  for (const auto& [lag, profile] : in_.lagMapping->lagToProfile()) {
    if (profile != *owned) {
      continue;
    }
    // A LAG listed with sub-interfaces is handled through those, so the codes of its members are
    // not touched here.
    if (in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntfHas(lag)) {
      for (const Vorin::IntfId subIntf : lagSubIntfs(lag)) {
        handleSflowAccelLagSubIntf(subIntf);
      }
    } else if (enable) {
      for (const Vorin::IntfId member : lagMembers(lag)) {
        ZTRACE(0, "Enabling SflowAccel on Lag member {} using profile{}", member, owned->code);
        in_.pinfoLlrConfig->statCodeIs(member, owned->code);
      }
      in_.sflowPPMapping->lagToFapMappingIs(lag, dstFapId);
    } else {
      for (const Vorin::IntfId member : lagMembers(lag)) {
        ZTRACE(0, "Disabling SflowAccel on Lag member {}", member);
        in_.pinfoLlrConfig->statCodeDel(member);
      }
      in_.sflowPPMapping->lagToFapMappingDel(lag);
    }
  }
}

// Rewrites only the contents of the profiles. Their keys stay the same, so the codes that members
// and sub-interfaces already carry remain valid.
void SflowAccelPPConfigSm::updateAllLagProfiles(FapId fapId, U32 outlif) {
  TRACE(8, "SflowAccelPPConfigSm::updateAllLagProfiles fapId {} outlif {}", fapId, outlif);
  const auto intf = eventorIntfId_.find(fapId);
  QEL_ASSERT_AS(intf != eventorIntfId_.end(), "eventorIntfId", "Unable to find intf for fap=" << fapId);
  const auto sppid = in_.smcd->duveSystemStatus()->systemPhyPortId.get(intf->second);
  QEL_ASSERT_AS(sppid && *sppid != noSystemPort, "sppid", "Unable to find sppid for " << intf->second);
  const SflowSnifProfile value = eventorSnifProfile(fapId, outlif);
  for (const auto& [profile, owner] : in_.snifProfileToFapMapping->snifProfileToFap()) {
    if (owner == fapId) {
      in_.sflowAccelResourceMgrConfig->sflowProfileIs(
          {.statisticsCode = profile.code, .statisticsCmd = profile.cmd, .fapId = allFapsId}, value);
    }
  }
}

// The sub-interfaces of LAGs.

std::vector<Vorin::IntfId> SflowAccelPPConfigSm::lagSubIntfs(Vorin::IntfId lag) const {
  const auto set = in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf(lag);
  return set ? set->intf.keys() : std::vector<Vorin::IntfId>{};
}

void SflowAccelPPConfigSm::subIntfCodesDel(Vorin::IntfId lag) {
  for (const Vorin::IntfId subIntf : lagSubIntfs(lag)) {
    in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeDel(subIntf);
  }
}

// Serves sub-interfaces that come and those that go; the LAG's set tells which it is. Sampling on
// the LAG itself comes first and leaves the sub-interfaces without codes. Otherwise a
// sub-interface gets the code of the LAG's profile, or the LAG asks for a profile and the
// sub-interface waits.
void SflowAccelPPConfigSm::handleSflowAccelLagSubIntf(Vorin::IntfId subIntf) {
  TRACE(5, "SflowAccelPPConfigSm::handleSflowAccelLagSubIntf intfId :{}", subIntf);
  // The parent is derived from the sub-interface's own id, so the LAG is still found after its set
  // has gone.
  const Vorin::IntfId lag = Vorin::SubIntfId::parentIntfId(subIntf);
  const auto set = in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf(lag);
  if (inRunIntf(lag)) {
    TRACE(8,
          "SflowAccelPPConfigSm::handleSflowAccelLagSubIntf Parent interface {} found with sflow enabled "
          "unconfiguring any subinterfaces if present",
          lag);
    // Only while the request is still that of the sub-interfaces. Once handlePortChannel has taken
    // the LAG out of the set, the request is the LAG's own, and deleting it would take the profile
    // away from the members.
    if (lagIntfSet_.contains(lag)) {
      subIntfCodesDel(lag);
      if (in_.lagConfig->lagHas(lag)) {
        lagRequestDel(lag);
      }
      in_.sflowPPMapping->lagToFapMappingDel(lag);
    }
    return;
  }
  if (!set || !set->intfHas(subIntf)) {
    TRACE(7, "SflowAccelPPConfigSm::handleSflowAccelLagSubIntf Deleting subintf: {}", subIntf);
    in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeDel(subIntf);
    // The profile was held for the sub-interfaces, so it goes back with the last one.
    if (!set || set->intf.empty()) {
      lagRequestDel(lag);
      in_.sflowPPMapping->lagToFapMappingDel(lag);
    }
    return;
  }
  TRACE(7, "SflowAccelPPConfigSm::handleSflowAccelLagSubIntf Adding subintf: {}", subIntf);
  const auto profile = lagProfile(lag);
  if (!profile) {
    // Entered in the set before the request is written: handleLagMapping uses the set to decide
    // whether the answer is for the sub-interfaces or the members.
    lagIntfSet_.insert(lag);
    in_.lagConfig->lagIs(lag);
    return;
  }
  TRACE(7, "SflowAccelPPConfigSm::handleSflowAccelLagSubIntf Already lag has profile {}", lag);
  const auto owner = profileOwner(*profile);
  // The profile cannot be used yet. programLag calls this handler again once the owner has its
  // outlif and the profile is written.
  if (!owner || blocked(*owner)) {
    return;
  }
  in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeIs(subIntf, profile->code);
  in_.sflowPPMapping->lagToFapMappingIs(lag, *owner);
}

// The mode is part of the request key, so a change of mode means replacing each request while its
// interface and agent address stay. When an IPv4 request goes from flow sample to expanded mode,
// its Eventor id changes from 0 to 2. The new mode is read through getSflowMode, not from the
// argument, so requests that already have it are left alone.
void SflowAccelPPConfigSm::onSflowAccelSubIntfChanged(bool enabled) {
  TRACE(8, "SflowAccelPPConfigSm::onSflowAccelSubIntfChanged {}", enabled);
  const SflowMode mode = getSflowMode();
  for (const SflowAttrKey& key : sflowAccelTunnelConfig_->sflowOutlifRequest.keys()) {
    if (key.mode == mode) {
      continue;
    }
    SflowAttrKey replacement = key;
    replacement.mode = mode;
    replacement.eventorId = getEventorId(key.agentIp.af());
    sflowAccelTunnelConfig_->sflowOutlifRequestDel(key);
    sflowAccelTunnelConfig_->sflowOutlifRequestIs(replacement);
    // A mode that comes back while the service holds finds the answer that the service gave before: a start in the
    // other mode meanwhile wrote no profile with it.
    if (const auto fapId = requestFap(replacement)) {
      takeStandingAnswer(replacement, *fapId);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
