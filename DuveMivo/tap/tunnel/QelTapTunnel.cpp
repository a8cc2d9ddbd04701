#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {

using Interface::TunnelIntfConfig;

QelTapTunnel::QelTapTunnel(Pelto::Ptr<const TunnelIntfConfig> tapTunnel, TapGreTunnelTerminationSm* owner)
    : tapTunnel_(std::move(tapTunnel)), owner_(owner) {
  bind();
}

void QelTapTunnel::bind() {
  unwatchAll();
  if (!tapTunnel_) {
    return;
  }
  const TunnelIntfConfig& config = *tapTunnel_;
  watch(config.source, &QelTapTunnel::handleTunnelIntf);
  watch(config.destination, &QelTapTunnel::handleTunnelIntf);
  watch(config.grePreserve, &QelTapTunnel::handleTunnelIntf);
  watch(config.tapGroup, [this](const Pelto::String& name) {
    TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelDefaultGroup defaultGroupName: {}", name);
    handleTunnelDefaultMember();
  });
  watch(config.tapRawIntf, [this](Vorin::IntfId intf) {
    TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelDefaultInterface defaultIntfId: {}", intf);
    handleTunnelDefaultMember();
  });
  watch(config.tapGreProtocolTunnel, &QelTapTunnel::handleTunnelIntfProtocol);
  watch(config.tapMemberIntf, &QelTapTunnel::handleTunnelTapMember);
}

bool QelTapTunnel::hasDefault() const {
  return tapTunnel_ && (!tapTunnel_->tapGroup.empty() || !tapTunnel_->tapRawIntf.empty());
}

TapTunnelSettings QelTapTunnel::settings() const {
  if (!tapTunnel_) {
    return {};
  }
  const bool noDestination =
      !tapTunnel_->tapMemberIntf.empty() && std::ranges::all_of(tapTunnel_->tapMemberIntf, [](const auto& member) {
        return member.second->tapGroup.empty() && member.second->tapRawIntf.empty();
      });
  return {.grePreserve = tapTunnel_->grePreserve(), .tunnelIntfHasTapSourceNoDestination = noDestination};
}

void QelTapTunnel::handleInitialized() {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleInitialized {}", intfId());
  QEL_ASSERT(!initialized_, "!initialized()");
  initialized_ = true;
  prevSrcAddr_ = tapTunnel_->source();
  prevDstAddr_ = tapTunnel_->destination();
  for (const Vorin::IntfId member : tapTunnel_->tapMemberIntf.keys()) {
    prevTapMemberIntf_.insert(member);
  }
  for (const U16 protocol : tapTunnel_->tapGreProtocolTunnel.keys()) {
    prevTapGreProtocolTunnel_.insert(protocol);
  }
  if (owner_->initialized()) {
    addTapGreTunnelAclForOneTunnelIntf();
    owner_->doReprogramming();
  }
}

void QelTapTunnel::prepareToDie() {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::prepareToDie tunnel intf: {}", intfId());
  removeTapGreTunnelAclForOneTunnelIntf();
  initialized_ = false;
  prevTapMemberIntf_.clear();
  prevTapGreProtocolTunnel_.clear();
  owner_->doReprogramming();
}

void QelTapTunnel::notifierIs(Pelto::Ptr<const TunnelIntfConfig> tapTunnel) {
  if (tapTunnel == tapTunnel_) {
    return;
  }
  tapTunnel_ = std::move(tapTunnel);
  bind();
  if (tapTunnel_) {
    handleTunnelIntf();
  }
}

void QelTapTunnel::detach() {
  unwatchAll();
  prepareToDie();
  owner_ = nullptr;
}

void QelTapTunnel::addTapGreTunnelAclForOneTunnelIntf() {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::addTapGreTunnelAclForOneTunnelIntf for tunnelIntf: {}", intfId());
  for (const Vorin::IntfId member : tapTunnel_->tapMemberIntf.keys()) {
    addTapGreTunnelAclForOneTunnelIntfMember(member);
  }
  if (hasDefault()) {
    addTapGreTunnelAclForOneTunnelIntfMember(intfId());
    defaultMemberProgrammed_ = true;
  }
}

// A member's own tap-port termination stands aside while it terminates the tunnel's traffic.
void QelTapTunnel::addTapGreTunnelAclForOneTunnelIntfMember(Vorin::IntfId member) {
  TRACE(8, "addTapGreTunnelAclForOneTunnelIntfMember tunnelIntf: {} intfMemberId: {}", intfId(), member);
  owner_->handleGreTerminationOnTapPort(member, false);
  const Vorin::IntfId tunnel = intfId();
  for (const auto& [protocol, settings] : tapTunnel_->tapGreProtocolTunnel) {
    owner_->addTapGreTunnelAcl(tapTunnel_->source(), tapTunnel_->destination(), protocol, settings.featureHeaderLength,
                               settings.ethEncapEnabled, member, tunnel);
  }
  owner_->addTapGreTunnelAcl(tapTunnel_->source(), tapTunnel_->destination(), TapGreTunnelAclKey::protocolNull, 0,
                             false, member, tunnel);
}

void QelTapTunnel::removeTapGreTunnelAclForOneTunnelIntfMember(Vorin::IntfId member) {
  TRACE(8, "removeTapGreTunnelAclForOneTunnelIntfMember tunnelIntf: {} intfId: {}", intfId(), member);
  for (const U16 protocol : prevTapGreProtocolTunnel_) {
    owner_->removeTapGreTunnelAcl(prevSrcAddr_, prevDstAddr_, protocol, member);
  }
  owner_->removeTapGreTunnelAcl(prevSrcAddr_, prevDstAddr_, TapGreTunnelAclKey::protocolNull, member);
  owner_->handleGreTerminationOnTapPort(member, true);
}

void QelTapTunnel::removeTapGreTunnelAclForOneTunnelIntf() {
  TRACE(8, "TapGreTunnelTerminationSm::removeTapGreTunnelAclForOneTunnelIntf for tunnelIntf: {}", intfId());
  for (const Vorin::IntfId member : std::set(prevTapMemberIntf_)) {
    TRACE(4, "TapGreTunnelTerminationSm::removeTapGreTunnelAclForOneTunnelIntf for tap member: {}", member);
    removeTapGreTunnelAclForOneTunnelIntfMember(member);
  }
  removeTapGreTunnelAclForOneTunnelIntfMember(intfId());
  defaultMemberProgrammed_ = false;
}

void QelTapTunnel::handleTunnelIntf() {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelIntf {}", intfId());
  if (tapTunnel_->source() != prevSrcAddr_ || tapTunnel_->destination() != prevDstAddr_) {
    prepareToDie();
    handleInitialized();
    return;
  }
  for (const Vorin::IntfId member : tapTunnel_->tapMemberIntf.keys()) {
    updateEntries(member);
  }
  if (hasDefault()) {
    updateEntries(intfId());
  }
}

void QelTapTunnel::handleTunnelTapMember(Vorin::IntfId member) {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelTapMember tunnel intf: {} tapMember: {}", intfId(),
        member);
  if (tapTunnel_->tapMemberIntfHas(member)) {
    prevTapMemberIntf_.insert(member);
    addTapGreTunnelAclForOneTunnelIntfMember(member);
  } else {
    removeTapGreTunnelAclForOneTunnelIntfMember(member);
    prevTapMemberIntf_.erase(member);
  }
  owner_->doReprogramming();
}

void QelTapTunnel::handleTunnelDefaultMember() {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelDefaultMember");
  if (hasDefault() && !defaultMemberProgrammed_) {
    addTapGreTunnelAclForOneTunnelIntfMember(intfId());
    defaultMemberProgrammed_ = true;
    owner_->doReprogramming();
  } else if (!hasDefault() && defaultMemberProgrammed_) {
    removeTapGreTunnelAclForOneTunnelIntfMember(intfId());
    defaultMemberProgrammed_ = false;
    owner_->doReprogramming();
  }
}

// The tunnel itself terminates the protocol only while it has a default destination: without one, its entries would
// match on every TCAM and send nowhere.
void QelTapTunnel::handleTunnelIntfProtocol(U16 protocol) {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::handleTunnelIntfProtocol protocol: {} {}", protocol, intfId());
  bool changed = false;
  std::vector<Vorin::IntfId> interfaces = tapTunnel_->tapMemberIntf.keys();
  if (const auto settings = tapTunnel_->tapGreProtocolTunnel.get(protocol)) {
    if (defaultMemberProgrammed_) {
      interfaces.push_back(intfId());
    }
    for (const Vorin::IntfId intf : interfaces) {
      changed |= owner_->addTapGreTunnelAcl(prevSrcAddr_, prevDstAddr_, protocol, settings->featureHeaderLength,
                                            settings->ethEncapEnabled, intf, intfId());
    }
    prevTapGreProtocolTunnel_.insert(protocol);
  } else {
    interfaces.push_back(intfId());
    for (const Vorin::IntfId intf : interfaces) {
      changed |= owner_->removeTapGreTunnelAcl(prevSrcAddr_, prevDstAddr_, protocol, intf);
    }
    prevTapGreProtocolTunnel_.erase(protocol);
  }
  if (changed) {
    owner_->doReprogramming();
  }
}

void QelTapTunnel::updateEntries(Vorin::IntfId intf) {
  TRACE(8, "TapGreTunnelTerminationSm::QelTapTunnel::updateEntries for intfId: {}", intf);
  std::vector<U32> protocols;
  for (const U16 protocol : tapTunnel_->tapGreProtocolTunnel.keys()) {
    protocols.push_back(protocol);
  }
  protocols.push_back(TapGreTunnelAclKey::protocolNull);
  for (const U32 protocol : protocols) {
    const auto record = owner_->tapGreTunnelAclData({tapTunnel_->source(), tapTunnel_->destination(), protocol});
    if (const auto info = record ? record->tapIntfInfo(intf) : nullptr) {
      info->updateEntries();
    }
  }
}

}  // namespace Hardware::Duve::Mivo
