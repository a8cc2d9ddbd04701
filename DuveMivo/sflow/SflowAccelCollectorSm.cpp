/*
 * Hands sFlow collectors over to the chips and takes them back, with one set of functions for IPv4
 * and IPv6 that a `Family` table of member pointers steers. Changes of a VRF arrive through its
 * nested reactor, changes of a VLAN through the machine itself; both lead to handleHostName(),
 * which enters a `CollectorInfo` or records why it does not. Removals work from local copies of
 * collector, source address and VLAN, since the service may already show new values. The one agent
 * address, chosen in handleAgentIp(), fixes the family in use, so a change in one VRF can add or
 * remove collectors of others.
 */
#include "DuveMivo/sflow/SflowAccelCollectorSm.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("SflowAccelCollectorSm");

namespace Hardware::Duve::Mivo {

using SflowAccel::CollecterStateReason;
using SflowAccel::SflowAccelCollectorStatus;

namespace {

/// A VRF's own agent address, configured apart from its source address, wins when this toggle is on.
bool independentAddressConfig() {
  // Asked at each use, so a changed toggle takes effect when an agent address is next set.
  return VeskToggles::getToggleState("SflowLib.json", "SflowIndependentAddressConfig");
}

// With the toggle off, or no agent address configured, the source address serves as the agent
// address. The result refers to one of the arguments, so it must be used or copied before they go.
const Vorin::IpGenAddr& chosen(const Vorin::IpGenAddr& configured, const Vorin::IpGenAddr& source) {
  return independentAddressConfig() && !configured.isUnspecified() ? configured : source;
}

// Hand-over, removal and otherHolder() build the value here, so the same collector, source address
// and VLAN entry give the same value again. A removal built from a changed source or VLAN would
// name another entry and leave the old one behind.
CollectorInfo collectorInfo(const Vorin::IpAndPort& collector, const Vorin::IpGenAddr& srcIp,
                            const Sflow::VlanEthAddr& vlan) {
  return {
      .dstIp = collector.ip, .srcIp = srcIp, .port = collector.port, .vlanId = vlan.vlanId, .ethAddr = vlan.ethAddr};
}

}  // namespace

/// Follows one VRF of the sFlow status, and hands each change to the machine.
class SflowAccelCollectorSm::NestedSm_SflowVrfStatus : public Qel::Reactor {
 public:
  NestedSm_SflowVrfStatus(SflowAccelCollectorSm& sm, L3::VrfName vrf, Pelto::Ptr<const Sflow::SflowVrfStatus> status)
      : sm_(&sm), vrf_(std::move(vrf)) {
    attach(std::move(status));
  }

  /// The VRF's status was replaced by another object: its addresses and its sending are taken anew.
  void notifierIs(Pelto::Ptr<const Sflow::SflowVrfStatus> status) {
    if (status == status_) {
      return;
    }
    attach(std::move(status));
    if (status_) {
      handleSrcIp4Addr();
      handleSrcIp6Addr();
      handleSendingSflowDatagrams();
    }
  }

  /// Runs when the reactor is made, and whenever its VRF starts sending datagrams.
  void handleInitialized() {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleInitialized for {}", vrf_);
    // Publishing also copies the VRF's collectors into the local status, where a later removal
    // looks for them. The hand-overs below then replace this provisional state with the real one.
    sm_->publishVrfStatus(vrf_, false, SflowAccel::collecterStateInactive);
    sm_->publishVrfStatus(vrf_, true, SflowAccel::collecterStateInactive);
    if (sm_->collectorVrf() == L3::VrfName()) {
      sm_->agentIpAddrDel();
      sm_->handleAgentIp();
    }
    // IPv6 goes first: one of its collectors may turn the choice of agent address to IPv6, and the
    // IPv4 collectors then get their final state at once instead of being handed over and taken
    // back.
    sm_->handleVrfForV6(vrf_, true);
    sm_->handleVrfForV4(vrf_, true);
  }

  /// The VRF has gone, or the machine goes.
  void handleDelete() {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleDelete for {}", vrf_);
    unwatchAll();
    // The order matters. disableVrf() reads the local status to know what to take back, and it
    // writes collector states, which would create the status entry again if that had been deleted
    // before.
    sm_->disableVrf(vrf_, true, true);
    sm_->localSflowVrfStatus_.erase(vrf_);
    sm_->sflowAccelStatus_->collectorStatusDel(vrf_);
  }

 private:
  void attach(Pelto::Ptr<const Sflow::SflowVrfStatus> status) {
    // The old object's watches go first, or its changes would still run handlers that read the new
    // object.
    unwatchAll();
    status_ = std::move(status);
    if (!status_) {
      return;
    }
    watch(status_->srcIpAddr, &NestedSm_SflowVrfStatus::handleSrcIp4Addr);
    // The configured agent address shares the handler of the source address, since chosen() may
    // return either.
    watch(status_->agentIpAddr, &NestedSm_SflowVrfStatus::handleSrcIp4Addr);
    watch(status_->srcIp6Addr, &NestedSm_SflowVrfStatus::handleSrcIp6Addr);
    watch(status_->agentIp6Addr, &NestedSm_SflowVrfStatus::handleSrcIp6Addr);
    watch(status_->collectorIpAndPort, &NestedSm_SflowVrfStatus::handleCollectorIp4AndPort);
    watch(status_->collectorIp6AndPort, &NestedSm_SflowVrfStatus::handleCollectorIp6AndPort);
    watch(status_->sendingSflowDatagrams, &NestedSm_SflowVrfStatus::handleSendingSflowDatagrams);
  }

  void handleSrcIp4Addr() {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleSrcIp4Addr for {} Src Ip {}", vrf_, status_->srcIpAddr());
    // While the agent address is IPv6 no IPv4 entry depends on this address, and a later switch to
    // IPv4 reads it afresh.
    if (sm_->ip6CollectorInUse()) {
      TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleSrcIp4Addr for {} Ipv6 collector is being used", vrf_);
      return;
    }
    if (status_->srcIpAddr().isUnspecified()) {
      return sm_->disableVrf(vrf_, true, false);
    }
    // The agent address follows this VRF if the VRF supplies it or none is recorded. With no
    // address chosen yet, the choice runs over all VRFs instead, because another VRF's IPv6
    // collectors may rule out an IPv4 address.
    if (const L3::VrfName collectorVrf = sm_->collectorVrf(); collectorVrf == L3::VrfName() || collectorVrf == vrf_) {
      if (sm_->sflowAccelEnabled()) {
        sm_->setAgentIp(*status_);
      } else {
        sm_->handleAgentIp();
      }
    }
    // The source address is part of each entry. The removal uses the one kept locally, the
    // hand-over the new one: when source A becomes B, the entry with A goes and one with B comes.
    // The other way round, the hand-over would store B locally, and the removal would then take
    // out B and leave A.
    sm_->handleVrfForV4(vrf_, false);
    sm_->handleVrfForV4(vrf_, true);
  }

  void handleSrcIp6Addr() {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleSrcIp6Addr for {} Src Ip {}", vrf_,
          status_->srcIp6Addr());
    if (status_->srcIp6Addr().isUnspecified()) {
      return sm_->disableVrf(vrf_, false, true);
    }
    // An IPv6 source takes precedence over an IPv4 agent address, whichever VRF supplies that one,
    // so the choice is made again. If this VRF is not sending datagrams, the result may still be
    // IPv4.
    if (!sm_->ip6CollectorInUse()) {
      sm_->agentIpAddrDel();
      sm_->collectorVrfIs(L3::VrfName());
      sm_->handleAgentIp();
    } else if (sm_->collectorVrf() == vrf_) {
      sm_->setAgentIp6(*status_);
      sm_->sflowAccelEnabled_ = true;
    }
    sm_->handleVrfForV6(vrf_, false);
    sm_->handleVrfForV6(vrf_, true);
  }

  void handleCollectorIp4AndPort(const Pelto::String& hostName) {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleCollectorIp4AndPort for VRF {} Key:{}", vrf_, hostName);
    sm_->handleCollector(v4, vrf_, hostName);
  }

  void handleCollectorIp6AndPort(const Pelto::String& hostName) {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleCollectorIp6AndPort for VRF {} Key:{}", vrf_, hostName);
    sm_->handleCollector(v6, vrf_, hostName);
  }

  void handleSendingSflowDatagrams() {
    TRACE(8, "SflowAccelCollectorSm::QelSflowVrfStatus::handleSendingSflowDatagrams for {}", vrf_);
    if (status_->sendingSflowDatagrams()) {
      handleInitialized();
    } else {
      sm_->disableVrf(vrf_, true, true);
    }
  }

  // A plain pointer is enough: the machine holds its reactors in `sflowVrfStatus_` and clears them
  // in its destructor.
  SflowAccelCollectorSm* sm_;
  const L3::VrfName vrf_;
  // When null, nothing is watched, which is why the handlers read it without a check.
  Pelto::Ptr<const Sflow::SflowVrfStatus> status_;
};

// The members of one table must belong to one family. A hand-over reads `collectors`, `srcIp` and
// `vrfVlan` of the services' objects; a removal reads the local copies of the first two and
// `collectorVlan`.
const SflowAccelCollectorSm::Family SflowAccelCollectorSm::v4{
    .ipv4 = true,
    .suffix = "V4",
    .collectors = &Sflow::SflowVrfStatus::collectorIpAndPort,
    .srcIp = &Sflow::SflowVrfStatus::srcIpAddr,
    .states = &SflowAccelCollectorStatus::ip4Collectors,
    .vrfVlan = &Sflow::VrfVlanSelectorStatus::vrfToVlan,
    .collectorVlan = &SflowAccelCollectorSm::collectorVlan_,
};

// In handleHostName() and handleCollector(), `ipv4 = false` also lets a collector start a new
// choice of agent address, which an IPv4 collector does not do there.
const SflowAccelCollectorSm::Family SflowAccelCollectorSm::v6{
    .ipv4 = false,
    .suffix = "V6",
    .collectors = &Sflow::SflowVrfStatus::collectorIp6AndPort,
    .srcIp = &Sflow::SflowVrfStatus::srcIp6Addr,
    .states = &SflowAccelCollectorStatus::ip6Collectors,
    .vrfVlan = &Sflow::VrfVlanSelectorStatus::v6VrfToVlan,
    .collectorVlan = &SflowAccelCollectorSm::collectorV6Vlan_,
};

SflowAccelCollectorSm::SflowAccelCollectorSm(Pelto::Ptr<const Sflow::Status> sflowStatus,
                                             Pelto::Ptr<const Sflow::VrfVlanSelectorStatus> vrfVlanStatus,
                                             Pelto::Ptr<SflowCollectorInfo> sflowCollectorInfo,
                                             Pelto::Ptr<Hardware::Duve::SflowAccelPPMapping> sflowPPMapping,
                                             Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus)
    : sflowStatus_(std::move(sflowStatus)),
      vrfVlanStatus_(std::move(vrfVlanStatus)),
      sflowCollectorInfo_(std::move(sflowCollectorInfo)),
      sflowPPMapping_(std::move(sflowPPMapping)),
      sflowAccelStatus_(std::move(sflowAccelStatus)) {
  watch(vrfVlanStatus_->vrfToVlan, &SflowAccelCollectorSm::handleCollectorVlan);
  watch(vrfVlanStatus_->v6VrfToVlan, &SflowAccelCollectorSm::handleCollectorV6Vlan);
  // Runs before the VRF reactors exist, so that a recorded agent address is taken up again and the
  // family flags are set. The reactors make a choice at their start only if no VRF is recorded,
  // and otherwise rely on those flags.
  handleInitialized();
  sflowVrfStatus_.track(
      sflowStatus_->sflowVrfStatus,
      {.create =
           [this](const L3::VrfName& vrf, const Pelto::Ptr<const Sflow::SflowVrfStatus>& status) {
             return std::make_shared<NestedSm_SflowVrfStatus>(*this, vrf, status);
           },
       .started = [](const L3::VrfName&, NestedSm_SflowVrfStatus& reactor) { reactor.handleInitialized(); },
       .repoint = [](NestedSm_SflowVrfStatus& reactor,
                     const Pelto::Ptr<const Sflow::SflowVrfStatus>& status) { reactor.notifierIs(status); },
       .retire = [](const L3::VrfName&, NestedSm_SflowVrfStatus& reactor) { reactor.handleDelete(); }});
}

SflowAccelCollectorSm::~SflowAccelCollectorSm() {
  // Notifications stop and `retired_` is set before the first VRF goes. Otherwise taking out the
  // VRF that supplies the agent address would choose another and hand collectors over again. The
  // reactors are retired here, while the members they write to still exist.
  hasNotificationActiveIs(false);
  retired_ = true;
  for (const auto& reactor : sflowVrfStatus_.reactors()) {
    reactor->handleDelete();
  }
  sflowVrfStatus_.clear();
}

void SflowAccelCollectorSm::handleInitialized() {
  TRACE(8, "SflowAccelCollectorSm::handleInitialized");
  sflowAccelStatus_->collectorStatusDelAll();
  for (const L3::VrfName& vrf : sflowStatus_->sflowVrfStatus.keys()) {
    publishVrfStatus(vrf, false, SflowAccel::collecterStateInactive);
    publishVrfStatus(vrf, true, SflowAccel::collecterStateInactive);
  }
  // Must come before the hand-overs: IPv4 collectors are turned away as long as
  // `sflowAccelEnabled_` is false.
  restoreAgentIp();
  for (const L3::VrfName& vrf : sflowStatus_->sflowVrfStatus.keys()) {
    handleVrfForV6(vrf, true);
    handleVrfForV4(vrf, true);
  }
}

void SflowAccelCollectorSm::restoreAgentIp() {
  const L3::VrfName vrf = collectorVrf();
  // With nothing recorded no choice is made here. An IPv6 collector handled next, or the start of
  // the first VRF reactor, makes it.
  if (vrf == L3::VrfName()) {
    return;
  }
  const auto status = sflowStatus_->sflowVrfStatus(vrf);
  // The record is out of date if its VRF has gone, has stopped sending or has no source address
  // left. It is emptied first, as handleAgentIp() asserts.
  if (!status || !status->sendingSflowDatagrams() ||
      (status->srcIp6Addr().isUnspecified() && status->srcIpAddr().isUnspecified())) {
    collectorVrfIs(L3::VrfName());
    return handleAgentIp();
  }
  // With both source addresses present IPv6 wins, as it does in handleAgentIp().
  ip6CollectorInUse_ = !status->srcIp6Addr().isUnspecified();
  if (ip6CollectorInUse_) {
    setAgentIp6(*status);
  } else {
    setAgentIp(*status);
  }
  sflowAccelEnabled_ = true;
}

L3::VrfName SflowAccelCollectorSm::collectorVrf() const {
  // Without a mapping this is empty at all times, so tests for "no VRF recorded" succeed and the
  // assertion in handleAgentIp() holds.
  return sflowPPMapping_ ? sflowPPMapping_->collectorVrf() : L3::VrfName();
}

void SflowAccelCollectorSm::collectorVrfIs(const L3::VrfName& vrf) {
  if (sflowPPMapping_) {
    sflowPPMapping_->collectorVrfIs(vrf);
  }
}

void SflowAccelCollectorSm::agentIpAddrDel() { sflowCollectorInfo_->agentIpAddrIs(Vorin::IpGenAddr()); }

Pelto::Ptr<Sflow::SflowVrfStatus> SflowAccelCollectorSm::localSflowVrfStatus(const L3::VrfName& vrf) const {
  const auto local = localSflowVrfStatus_.find(vrf);
  return local == localSflowVrfStatus_.end() ? nullptr : local->second;
}

Pelto::Ptr<Sflow::SflowVrfStatus> SflowAccelCollectorSm::localSflowVrfStatusIs(const L3::VrfName& vrf) {
  // Creates the copy on first use, whereas localSflowVrfStatus() gives null for a VRF that has
  // none.
  auto& local = localSflowVrfStatus_[vrf];
  if (!local) {
    local = std::make_shared<Sflow::SflowVrfStatus>();
    local->vrfNameIs(vrf);
  }
  return local;
}

// Creates the VRF's status entry if there is none, so it must not run after the entry of a VRF
// that goes has been deleted.
void SflowAccelCollectorSm::stateIs(const Family& family, const L3::VrfName& vrf, const Vorin::IpAndPort& collector,
                                    Reason reason) {
  (*sflowAccelStatus_->collectorStatusIs(vrf).*family.states).is(collector, reason);
}

SflowAccelCollectorSm::Reason SflowAccelCollectorSm::state(const Family& family, const L3::VrfName& vrf,
                                                           const Vorin::IpAndPort& collector) const {
  const auto status = sflowAccelStatus_->collectorStatus(vrf);
  return status ? ((*status).*family.states)(collector) : SflowAccel::collecterStateActive;
}

void SflowAccelCollectorSm::handleV4HostName(const L3::VrfName& vrf, const Pelto::String& hostName, bool enable) {
  handleHostName(v4, vrf, hostName, enable);
}

void SflowAccelCollectorSm::handleV6HostName(const L3::VrfName& vrf, const Pelto::String& hostName, bool enable) {
  handleHostName(v6, vrf, hostName, enable);
}

void SflowAccelCollectorSm::handleHostName(const Family& family, const L3::VrfName& vrf, const Pelto::String& hostName,
                                           bool enable) {
  TRACE(8, "SflowAccelCollectorSm::handle{}HostName vrfName: {} hostname: {} enable: {}", family.suffix, vrf, hostName,
        enable);
  if (!enable) {
    // The removal does not look at the service's status, where the collector or the whole VRF may
    // already be gone or changed. Without a local copy nothing was taken into account, so there is
    // nothing to undo.
    const auto local = localSflowVrfStatus(vrf);
    if (!local) {
      return;
    }
    const Vorin::IpAndPort collector = ((*local).*family.collectors)(hostName);
    // Whatever the family in use: a VRF that gave an IPv4 agent address and goes has the choice made again before
    // its own collectors go, and that choice may give the family over to IPv6 while they are still handed over.
    const auto vlan = (this->*family.collectorVlan).find(vrf);
    const CollectorInfo info =
        collectorInfo(collector, ((*local).*family.srcIp)(),
                      vlan == (this->*family.collectorVlan).end() ? Sflow::VlanEthAddr() : vlan->second);
    TRACE(8,
          "SflowAccelCollectorSm::handle{}HostName Rm vrfName: {} VlanId: {} srcIpAddr : {} dstIpAdrr: {} udpPort: {}",
          family.suffix, vrf, info.vlanId, info.srcIp, info.dstIp, info.port);
    // The entry stays while another VRF still hands the same collector over, and names that VRF: its datagrams go on
    // through the tunnel.
    if (const auto holder = otherHolder(family, vrf, info)) {
      sflowCollectorInfo_->collectorInfoIs(info, *holder);
    } else {
      sflowCollectorInfo_->collectorInfoDel(info);
    }
    return stateIs(family, vrf, collector, SflowAccel::collecterStateInactive);
  }

  const auto status = sflowStatus_->sflowVrfStatus(vrf);
  // Returns before any state is written, since writing one would create a status entry for a VRF
  // that the service does not have.
  if (!status) {
    return;
  }
  const Vorin::IpAndPort collector = ((*status).*family.collectors)(hostName);
  // What no datagram could reach is not handed over: an address of the other family, which the tunnel of this
  // family's collectors cannot carry, or UDP port 0.
  if (collector.ip.af() != (family.ipv4 ? Vorin::AddressFamily::ipv4 : Vorin::AddressFamily::ipv6)) {
    TRACE(8, "SflowAccelCollectorSm::handle{}HostName Add vrfName: {} collector {} is not of the family", family.suffix,
          vrf, collector.ip);
    return stateIs(family, vrf, collector, SflowAccel::collecterStateAddressFamilyNotInUse);
  }
  if (collector.port == 0) {
    TRACE(8, "SflowAccelCollectorSm::handle{}HostName Add vrfName: {} collector {} has UDP port 0", family.suffix, vrf,
          collector.ip);
    return stateIs(family, vrf, collector, SflowAccel::collecterStateInactive);
  }
  // These are the two cases without an IPv4 agent address: an IPv6 one is in use, or none is
  // chosen. When that changes to IPv4, enableAllIPv4Collector() comes back to this collector.
  if (family.ipv4 && (ip6CollectorInUse_ || !sflowAccelEnabled_)) {
    return stateIs(family, vrf, collector, SflowAccel::collecterStateAddressFamilyNotInUse);
  }
  // This cannot recurse without end: handleAgentIp() touches IPv4 collectors, and those do not
  // reach this branch. If the family is still not IPv6 afterwards, this VRF is not sending or has
  // no IPv6 source, since it would have been chosen otherwise, and the test below stops the
  // hand-over.
  if (!family.ipv4 && !ip6CollectorInUse_ && !retired_) {
    // An IPv6 collector may make an IPv6 agent address possible, or an IPv4 one impossible.
    collectorVrfIs(L3::VrfName());
    handleAgentIp();
  }
  const Vorin::IpGenAddr srcIp = ((*status).*family.srcIp)();
  const auto vlan = ((*vrfVlanStatus_).*family.vrfVlan).get(vrf);
  if (!status->sendingSflowDatagrams() || srcIp.isUnspecified() || !vlan) {
    TRACE(8,
          "SflowAccelCollectorSm::handle{}HostName Add vrfName: {} Doesn't have vlan or is not sending sflow datagram",
          family.suffix, vrf);
    return stateIs(family, vrf, collector, SflowAccel::collecterStateVrfNotReady);
  }
  const CollectorInfo info = collectorInfo(collector, srcIp, *vlan);
  TRACE(8,
        "SflowAccelCollectorSm::handle{}HostName Add vrfName: {} VlanId: {} srcIpAddr : {} dstIpAdrr: {} udpPort: {}",
        family.suffix, vrf, info.vlanId, info.srcIp, info.dstIp, info.port);
  // The source address and the VLAN are stored along with the entry, because a later removal must
  // rebuild exactly this value even if the service has changed both by then.
  sflowCollectorInfo_->collectorInfoIs(info, vrf);
  ((*localSflowVrfStatusIs(vrf)).*family.srcIp).is(srcIp);
  (this->*family.collectorVlan)[vrf] = *vlan;
  // A collector refused a UDP session keeps saying so.
  if (state(family, vrf, collector) != SflowAccel::collecterStateUdpPortLimitExceeded) {
    stateIs(family, vrf, collector, SflowAccel::collecterStateActive);
  }
}

// Rebuilds, for each other VRF, the values its collectors were handed over with, and looks for an
// equal one. Say VRFs A and B both hand over collector C with the same source and VLAN entry: when
// A takes C back, B is returned and the entry is kept under B's name. When B goes too, nothing is
// found and the entry is deleted.
std::optional<L3::VrfName> SflowAccelCollectorSm::otherHolder(const Family& family, const L3::VrfName& vrf,
                                                              const CollectorInfo& info) const {
  for (const auto& [other, local] : localSflowVrfStatus_) {
    const auto vlan = (this->*family.collectorVlan).find(other);
    const auto status = sflowAccelStatus_->collectorStatus(other);
    if (other == vrf || vlan == (this->*family.collectorVlan).end() || !status) {
      continue;
    }
    for (const auto& [hostName, collector] : ((*local).*family.collectors)()) {
      // Only a collector handed over, and not taken back since, is active or refused a UDP session.
      const auto reason = ((*status).*family.states).get(collector);
      if ((reason == SflowAccel::collecterStateActive || reason == SflowAccel::collecterStateUdpPortLimitExceeded) &&
          collectorInfo(collector, ((*local).*family.srcIp)(), vlan->second) == info) {
        return other;
      }
    }
  }
  return std::nullopt;
}

void SflowAccelCollectorSm::handleVrfForV4(const L3::VrfName& vrf, bool enable) { handleVrf(v4, vrf, enable); }

void SflowAccelCollectorSm::handleVrfForV6(const L3::VrfName& vrf, bool enable) { handleVrf(v6, vrf, enable); }

void SflowAccelCollectorSm::handleVrf(const Family& family, const L3::VrfName& vrf, bool enable) {
  TRACE(8, "SflowAccelCollectorSm::handleVrfFor{} vrfName: {} enable: {}", family.suffix, vrf, enable);
  const auto status = sflowStatus_->sflowVrfStatus(vrf);
  // Handing over reads the service's collectors, removing reads the local ones. If the VRF has
  // gone from the service, an enabling call ends up in the local list too, but handleHostName()
  // then returns without effect.
  if (enable && status) {
    for (const Pelto::String& hostName : ((*status).*family.collectors).keys()) {
      handleHostName(family, vrf, hostName, true);
    }
  } else if (const auto local = localSflowVrfStatus(vrf)) {
    for (const Pelto::String& hostName : ((*local).*family.collectors).keys()) {
      handleHostName(family, vrf, hostName, enable);
    }
  }
}

void SflowAccelCollectorSm::enableAllIPv4Collector() {
  TRACE(8, "SflowAccelCollectorSm::enableAllIPv4Collector");
  for (const L3::VrfName& vrf : sflowStatus_->sflowVrfStatus.keys()) {
    handleVrfForV4(vrf, true);
  }
}

void SflowAccelCollectorSm::deleteAllIPv4Collector() {
  TRACE(8, "SflowAccelCollectorSm::deleteAllIPv4Collector");
  for (const L3::VrfName& vrf : sflowStatus_->sflowVrfStatus.keys()) {
    // The removal comes before the publishing, which overwrites the local collectors with the
    // service's current ones and so could lose the address that was handed over. Publishing last
    // also replaces the inactive state that the removal leaves.
    handleVrfForV4(vrf, false);
    publishVrfStatus(vrf, true, SflowAccel::collecterStateAddressFamilyNotInUse);
  }
}

void SflowAccelCollectorSm::publishVrfStatus(const L3::VrfName& vrf, bool ipv4, Reason reason) {
  TRACE(8, "SflowAccelCollectorSm::publishVrfStatus VRF {} ipv4 {} reason {}", vrf, ipv4, reason);
  const auto status = sflowStatus_->sflowVrfStatus(vrf);
  if (!status) {
    return;
  }
  const Family& family = ipv4 ? v4 : v6;
  // Besides setting the state, this refreshes the local list that removals run over. Host names
  // that have left the service are not dropped here; handleCollector() does that.
  const auto local = localSflowVrfStatusIs(vrf);
  const auto collectorStatus = sflowAccelStatus_->collectorStatusIs(vrf);
  for (const auto& [hostName, collector] : ((*status).*family.collectors)()) {
    ((*local).*family.collectors).is(hostName, collector);
    ((*collectorStatus).*family.states).is(collector, reason);
  }
}

void SflowAccelCollectorSm::handleCollectorVlan(const L3::VrfName& vrf) {
  TRACE(8, "SflowAccelCollectorSm::handleCollectorVlan vrfName {}", vrf);
  // With IPv4 not in use no IPv4 entry carries the old VLAN, and a later hand-over reads the
  // current one from the VLAN status.
  if (!ip6CollectorInUse_ && sflowAccelEnabled_) {
    handleVlan(v4, vrf);
  }
}

void SflowAccelCollectorSm::handleCollectorV6Vlan(const L3::VrfName& vrf) {
  TRACE(8, "SflowAccelCollectorSm::handleCollectorV6Vlan vrfName {}", vrf);
  if (ip6CollectorInUse_) {
    handleVlan(v6, vrf);
  }
}

void SflowAccelCollectorSm::handleVlan(const Family& family, const L3::VrfName& vrf) {
  // A VLAN may be known before its VRF. Nothing is done then, as the VRF's own start reads the
  // VLAN.
  if (!sflowStatus_->sflowVrfStatus.has(vrf)) {
    return;
  }
  auto& collectorVlan = this->*family.collectorVlan;
  if (((*vrfVlanStatus_).*family.vrfVlan).has(vrf)) {
    if (collectorVlan.contains(vrf)) {
      // The stored VLAN is erased only after the removal that needs it. For a change from VLAN 100
      // to 200, the entries with 100 go, the stored 100 is forgotten, and the hand-over below
      // enters and stores 200.
      handleVrf(family, vrf, false);
      collectorVlan.erase(vrf);
    }
    return handleVrf(family, vrf, true);
  }
  // No VLAN any more: the entries go under the stored one, and erasing it also stops otherHolder()
  // from counting this VRF as a holder.
  handleVrf(family, vrf, false);
  collectorVlan.erase(vrf);
  // Its collectors say why they wait as a start says it: most for the VLAN (2), but one on UDP port 0 is inactive (1)
  // and one of the other family is of a family not in use (4).
  handleVrf(family, vrf, true);
}

void SflowAccelCollectorSm::handleCollector(const Family& family, const L3::VrfName& vrf,
                                            const Pelto::String& hostName) {
  if (const auto local = localSflowVrfStatus(vrf)) {
    auto& known = (*local).*family.collectors;
    const Vorin::IpAndPort old = known(hostName);
    // `known` must still hold the old address here, since the removal reads it. The removal also
    // marks the old collector inactive, so its state is deleted afterwards, and the host name
    // last.
    handleHostName(family, vrf, hostName, false);
    if (const auto collectorStatus = sflowAccelStatus_->collectorStatus(vrf)) {
      ((*collectorStatus).*family.states).del(old);
    }
    known.del(hostName);
    // Host names that share the address and port shared the collector and its state, which are gone: they get them
    // back.
    for (const auto& [other, collector] : known()) {
      if (collector == old) {
        handleHostName(family, vrf, other, true);
      }
    }
  }
  const auto status = sflowStatus_->sflowVrfStatus(vrf);
  const auto collector = status ? ((*status).*family.collectors).get(hostName) : std::nullopt;
  if (!collector) {
    if (!family.ipv4 && sflowCollectorInfo_->agentIpAddr() == Vorin::IpGenAddr()) {
      // The VRF may have blocked an IPv4 agent address with this collector.
      collectorVrfIs(L3::VrfName());
      handleAgentIp();
    }
    return;
  }
  // A new IPv6 collector can change the choice either way: its VRF may supply an IPv6 address, or,
  // lacking an IPv6 source, rule out the IPv4 one in use.
  if (!family.ipv4 && !ip6CollectorInUse_) {
    collectorVrfIs(L3::VrfName());
    handleAgentIp();
  }
  // This clears an earlier refusal of a UDP session for the address, which handleHostName() would
  // otherwise keep instead of setting the collector active.
  stateIs(family, vrf, *collector, SflowAccel::collecterStateInactive);
  ((*localSflowVrfStatusIs(vrf)).*family.collectors).is(hostName, *collector);
  handleHostName(family, vrf, hostName, true);
}

void SflowAccelCollectorSm::setAgentIp(const Sflow::SflowVrfStatus& vrfStatus) {
  TRACE(8, "SflowAccelCollectorSm::setAgentIp");
  sflowCollectorInfo_->agentIpAddrIs(chosen(vrfStatus.agentIpAddr(), vrfStatus.srcIpAddr()));
}

void SflowAccelCollectorSm::setAgentIp6(const Sflow::SflowVrfStatus& vrfStatus) {
  TRACE(8, "SflowAccelCollectorSm::setAgentIp6");
  sflowCollectorInfo_->agentIpAddrIs(chosen(vrfStatus.agentIp6Addr(), vrfStatus.srcIp6Addr()));
}

void SflowAccelCollectorSm::handleAgentIp() {
  TRACE(8, "SflowAccelCollectorSm::handleAgentIp");
  QEL_ASSERT(collectorVrf() == L3::VrfName());
  // The former family and state are kept because the collectors need work only if one of them
  // changes. The flag is false during the search and is set again if an IPv6 source is found.
  const bool wasIp6 = ip6CollectorInUse_;
  const bool wasEnabled = sflowAccelEnabled_;
  ip6CollectorInUse_ = false;

  std::optional<std::pair<Vorin::IpGenAddr, L3::VrfName>> candidate;
  bool blocked = false;
  // The first sending VRF with an IPv6 source wins at once. Failing that, the last IPv4 candidate
  // in the map's order wins, as each replaces the one before: with A and B both having IPv4
  // sources and no IPv6 in sight, B supplies the address. If a sending VRF C has IPv6 collectors
  // but no IPv6 source, neither A nor B is taken, wherever C stands in the order.
  for (const auto& [vrf, status] : sflowStatus_->sflowVrfStatus()) {
    if (!status->sendingSflowDatagrams()) {
      continue;
    }
    if (!status->srcIp6Addr().isUnspecified()) {
      sflowCollectorInfo_->agentIpAddrIs(chosen(status->agentIp6Addr(), status->srcIp6Addr()));
      collectorVrfIs(vrf);
      if (!wasIp6) {
        // While the family is still IPv4, so that the removals take the collectors out.
        deleteAllIPv4Collector();
      }
      ip6CollectorInUse_ = true;
      sflowAccelEnabled_ = true;
      return;
    }
    if (!status->collectorIp6AndPort.empty()) {
      // IPv6 collectors without an IPv6 source address: no IPv4 agent address either.
      blocked = true;
      candidate.reset();
    } else if (!blocked && !status->srcIpAddr().isUnspecified()) {
      candidate.emplace(chosen(status->agentIpAddr(), status->srcIpAddr()), vrf);
    }
  }
  if (candidate) {
    sflowCollectorInfo_->agentIpAddrIs(candidate->first);
    collectorVrfIs(candidate->second);
    sflowAccelEnabled_ = true;
    // If IPv4 was in use already, the collectors are handed over and just the agent address moves.
    // Coming from IPv6, no sending VRF has an IPv6 source any more, so the IPv4 collectors take
    // over.
    if (!wasEnabled || wasIp6) {
      enableAllIPv4Collector();
    }
    return;
  }
  agentIpAddrDel();
  deleteAllIPv4Collector();
  sflowAccelEnabled_ = false;
}

void SflowAccelCollectorSm::disableVrf(const L3::VrfName& vrf, bool ipv4, bool ipv6) {
  TRACE(8, "SflowAccelCollectorSm::disableVrf for {} ipv4 {} ipv6 {}", vrf, ipv4, ipv6);
  // Read once, before the record is emptied below.
  const L3::VrfName collectorVrf = this->collectorVrf();
  // Without an agent address the VRF may have been what blocked one: the choice is made again.
  if (collectorVrf == vrf || (collectorVrf == L3::VrfName() && !retired_)) {
    agentIpAddrDel();
    collectorVrfIs(L3::VrfName());
    // While the machine goes, its VRFs may still be in the sFlow status with valid addresses, so a
    // new choice could pick one of them again. The flags are just cleared instead.
    if (retired_) {
      ip6CollectorInUse_ = false;
      sflowAccelEnabled_ = false;
    } else {
      handleAgentIp();
    }
  }
  // The VRF's own entries go after the new choice, which may hand IPv4 collectors of other VRFs
  // over; an entry shared with one of those then passes to it.
  if (localSflowVrfStatus(vrf)) {
    if (ipv4) {
      handleVrfForV4(vrf, false);
    }
    if (ipv6) {
      handleVrfForV6(vrf, false);
    }
  }
  // A VRF that stays, but has stopped sending or lost its source address, gives its collectors the reason that a
  // start gives them (its VRF is not ready, or no VRF gives an agent address of their family), not the inactivity of
  // a collector taken back: nothing is handed over, since what disabled the VRF stops every hand-over.
  if (!retired_ && sflowStatus_->sflowVrfStatus.has(vrf)) {
    if (ipv6) {
      handleVrfForV6(vrf, true);
    }
    if (ipv4) {
      handleVrfForV4(vrf, true);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
