#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"

#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {

TapGreTunnelTerminationSm::TapGreTunnelTerminationSm(Inputs inputs)
    : in_(std::move(inputs)),
      context_{.smcd = in_.smcd,
               .tgcd = nullptr,
               .dbData = in_.dbData,
               .dbType = dbType,
               .tcamWriter = in_.tcamWriter,
               .fwdInfo = in_.fwdInfo,
               .wyrConfig = in_.wyrConfig} {
  watch(in_.dbData->entryReply, &TapGreTunnelTerminationSm::trackReplies);
  watch(in_.duveSystemStatus->tcamKeyVersion, &TapGreTunnelTerminationSm::handleTcamKeyVersion);
  watch(in_.duveSystemStatus->systemPhyPortId, &TapGreTunnelTerminationSm::handleIntfId);
  watch(in_.smcd->portToLag, &TapGreTunnelTerminationSm::handlePortToLag);
  watch(in_.tapAggCliConfig->tapTunnelCounterUpdateRequestTime,
        &TapGreTunnelTerminationSm::handleCounterUpdateRequestTime);
  if (in_.counterEngineStatus) {
    watch(in_.counterEngineStatus->enabledFeature, &TapGreTunnelTerminationSm::setupCounterAccessor);
  }

  // The tunnels that are there already are recorded by the first pass, below.
  qelTapTunnel_.track(
      in_.mivoStatus->tapTunnel,
      {.create =
           [this](Vorin::IntfId, const Pelto::Ptr<const Interface::TunnelIntfConfig>& config) {
             return std::make_shared<QelTapTunnel>(config, this);
           },
       .started = [](Vorin::IntfId, QelTapTunnel& tunnel) { tunnel.handleInitialized(); },
       .repoint = [](QelTapTunnel& tunnel,
                     const Pelto::Ptr<const Interface::TunnelIntfConfig>& config) { tunnel.notifierIs(config); },
       .retire = [](Vorin::IntfId, QelTapTunnel& tunnel) { tunnel.detach(); }});
  // A destination that goes takes its group's traffic with it: the entries of its tunnel must not keep sending to a
  // multicast group that has been given back.
  const auto destination = [this](VaveZirUze::GroupId groupId) { handleDestination(groupId); };
  destination_.track(in_.mivoStatus->destination,
                     entryHooks<VaveZirUze::GroupId, Destination>(
                         [destination](Qel::Reactor& reactor, const Destination& entry, VaveZirUze::GroupId groupId) {
                           reactor.watch(entry.versionNum, [destination, groupId] { destination(groupId); });
                         },
                         destination, destination));
  handleInitialized();
  trackReplies();
}

TapGreTunnelTerminationSm::~TapGreTunnelTerminationSm() = default;

Pelto::Ptr<TapGreTunnelAclData> TapGreTunnelTerminationSm::tapGreTunnelAclData(const TapGreTunnelAclKey& key) const {
  const auto position = tapGreTunnelAclData_.find(key);
  return position == tapGreTunnelAclData_.end() ? nullptr : position->second;
}

void TapGreTunnelTerminationSm::handleInitialized() {
  TRACE(8, "TapGreTunnelTerminationSm:: handleInitialized");
  initialized_ = true;
  restartInProgress_ = true;
  in_.smcd->status()->tapTunnelCounterStatusDelAll();
  in_.tcamDbManagerSm->createDbSm(dbType);
  tgcd_ = std::make_shared<TapGreCommonData>();
  context_.tgcd = tgcd_;
  watch(tgcd_->installHwEntry, &TapGreTunnelTerminationSm::handleInstallHwEntries);
  watch(tgcd_->installInvalidHwEntry, &TapGreTunnelTerminationSm::handleInstallInvalidHwEntries);
  tgcd_->normalFapmaskIs(normalFapmask());
  setupCounterAccessor();
  handleTapTunnels();
  handleGreTerminationOnTapPorts();
  restartInProgress_ = false;
  doReprogramming();
  for (const U32 id : tgcd_->tapIntfInfoKeyMap.keys()) {
    handleEntryReply(id);
  }
}

SchanAccel::Fapmask TapGreTunnelTerminationSm::normalFapmask() const {
  return in_.tapAggCliConfig->mode() == TapAgg::TapAggMode::mixed
             ? getNormalFapmask(*in_.duveSystemStatus, *in_.tapAggCliConfig)
             : SchanAccel::Fapmask::allFaps();
}

void TapGreTunnelTerminationSm::handleTapTunnels() {
  TRACE(8, "TapGreTunnelTerminationSm::handleTapTunnels");
  for (const Pelto::Ptr<QelTapTunnel>& tunnel : qelTapTunnel_.reactors()) {
    tunnel->addTapGreTunnelAclForOneTunnelIntf();
  }
}

void TapGreTunnelTerminationSm::handleGreTerminationOnTapPorts() {
  for (const Vorin::IntfId tapPort : in_.tapAggHwConfig->tapPort.keys()) {
    handleGreTerminationOnTapPort(tapPort, true);
  }
}

QelTapTunnel* TapGreTunnelTerminationSm::qelTapTunnel(Vorin::IntfId intf) const { return qelTapTunnel_(intf).get(); }

bool TapGreTunnelTerminationSm::isGreTermTapPort(Vorin::IntfId intf) const {
  const auto config = in_.tapAggHwConfig->tapPort(intf);
  return config && config->greStrip();
}

bool TapGreTunnelTerminationSm::isGreTermTunnelTapMember(Vorin::IntfId intf) const {
  return std::ranges::any_of(qelTapTunnel_.reactors(), [intf](const Pelto::Ptr<QelTapTunnel>& tunnel) {
    return tunnel->tapTunnel() && tunnel->tapTunnel()->tapMemberIntfHas(intf);
  });
}

bool TapGreTunnelTerminationSm::asksForTunnels(Vorin::IntfId port) const {
  const auto asks = [this](Vorin::IntfId tapIntf) {
    return isGreTermTapPort(tapIntf) && !in_.tapAggHwConfig->tapPort(tapIntf)->tapAllowedGreTunnel.empty();
  };
  const Vorin::IntfId* lag = in_.smcd->portToLag.find(port);
  return asks(port) || (lag && *lag && asks(*lag));
}

bool TapGreTunnelTerminationSm::standsAside(Vorin::IntfId port) const {
  const Vorin::IntfId* lag = in_.smcd->portToLag.find(port);
  return isGreTermTunnelTapMember(port) || (lag && *lag && isGreTermTunnelTapMember(*lag));
}

bool TapGreTunnelTerminationSm::receivesTunnel(Vorin::IntfId intf) const {
  return std::ranges::any_of(tapGreTunnelAclData_,
                             [intf](const auto& entry) { return entry.second->tapIntfInfo(intf) != nullptr; });
}

// A port that comes or goes takes its entries' places in the records' order, as a start gives them; asked for on their
// own, a port's entries would follow those of every record after its own on the TCAM. A member of a tap LAG is neither
// a tap port nor a tunnel's tap member, but has records all the same.
void TapGreTunnelTerminationSm::handleIntfId(Vorin::IntfId intf) {
  TRACE(8, "TapGreTunnelTerminationSm::handleIntfId intfId: {}", intf);
  if (isGreTermTapPort(intf) || isGreTermTunnelTapMember(intf) || receivesTunnel(intf)) {
    doReprogramming();
  }
}

// A port that joins or leaves a LAG, or moves, terminates what its own configuration and its new LAG's ask for, and
// nothing of the old LAG's.
void TapGreTunnelTerminationSm::handlePortToLag(Vorin::IntfId port) {
  TRACE(8, "TapGreTunnelTerminationSm::handlePortToLag intfId: {}", port);
  std::vector<TapGreTunnelAclKey> held;
  for (const auto& [key, record] : tapGreTunnelAclData_) {
    const auto intf = record->tapIntfInfo(port);
    if (intf && intf->parentIntfId == port) {
      held.push_back(key);
    }
  }
  bool changed = false;
  for (const TapGreTunnelAclKey& key : held) {
    changed |=
        updateGreAclDataOnPortsPerProtocol({port}, key.dstIpGenAddr, key.srcIpGenAddr, key.protocol, 0, false, false);
  }
  changed |= handleGreTerminationOnPort(port, true);
  if (changed) {
    doReprogramming();
  }
}

void TapGreTunnelTerminationSm::updateGreTerminationOnTapPortPerProtocol(Vorin::IntfId tapPort,
                                                                         const Vorin::IpGenAddr& dstIp,
                                                                         const Vorin::IpGenAddr& srcIp, U32 protocol,
                                                                         U8 offset, bool flag, bool install) {
  // A removal goes through: a LAG member that joined a tunnel may still hold what its LAG gave it before.
  if (install && isGreTermTunnelTapMember(tapPort)) {
    TRACE(8,
          "TapGreTunnelTerminationSm::updateGreTerminationOnTapPortPerProtocol request to update GRE termination TCAM "
          "entries for tap port: {} is rejected because it's already configured as tap member of tunnel interface",
          tapPort);
    return;
  }
  TRACE(8, "TapGreTunnelTerminationSm::updateGreTerminationOnTapPortPerProtocol {} install: {}", tapPort, install);
  if (updateGreAclDataOnTapPortPerProtocol(tapPort, dstIp, srcIp, protocol, offset, flag, install)) {
    doReprogramming();
  }
}

bool TapGreTunnelTerminationSm::updateGreAclDataOnTapPortPerProtocol(Vorin::IntfId tapPort,
                                                                     const Vorin::IpGenAddr& dstIp,
                                                                     const Vorin::IpGenAddr& srcIp, U32 protocol,
                                                                     U8 offset, bool flag, bool install) {
  std::vector<Vorin::IntfId> ports;
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(tapPort)) {
    if (const auto members = in_.smcd->lagToPort(tapPort)) {
      ports = members->port.keys();
    }
  } else if (Vorin::EthIntfId::isEthIntfId(tapPort)) {
    ports.push_back(tapPort);
  } else {
    TRACE(2, "updateGreAclDataOnTapPortPerProtocol TapAgg GRE Termination is not supported in intf: {}", tapPort);
    return false;
  }
  return updateGreAclDataOnPortsPerProtocol(ports, dstIp, srcIp, protocol, offset, flag, install);
}

// A port and its LAG may both allow one tunnel; the first pass installs the LAG after its ports, so the LAG's settings
// are the ones that a start leaves.
std::optional<Bridging::Input::TapTunnelGreInfo> TapGreTunnelTerminationSm::tapPortTunnel(
    Vorin::IntfId port, const TapGreTunnelAclKey& key) const {
  if (standsAside(port)) {
    return std::nullopt;
  }
  const auto allowed = [&](Vorin::IntfId tapIntf) -> std::optional<Bridging::Input::TapTunnelGreInfo> {
    if (!isGreTermTapPort(tapIntf)) {
      return std::nullopt;
    }
    for (const Bridging::Input::TapTunnelGreInfo& tunnel : in_.tapAggHwConfig->tapPort(tapIntf)->tapAllowedGreTunnel) {
      if (TapGreTunnelAclKey{tunnel.dstIp, tunnel.srcIp, tunnel.protocol} == key) {
        return tunnel;
      }
    }
    return std::nullopt;
  };
  if (const Vorin::IntfId* lag = in_.smcd->portToLag.find(port); lag && *lag) {
    if (auto tunnel = allowed(*lag)) {
      return tunnel;
    }
  }
  return allowed(port);
}

// Each port's own records, as a tap port or a tap LAG's member: a tap member of a tunnel, or a member of a LAG that is
// one, takes none, and the records that a tunnel gave a port are the tunnel's to remove. A port's record serves its own
// configuration and its LAG's alike, so it goes only when neither asks for it any more; while one does, that one's
// settings hold.
bool TapGreTunnelTerminationSm::updateGreAclDataOnPortsPerProtocol(const std::vector<Vorin::IntfId>& ports,
                                                                   const Vorin::IpGenAddr& dstIp,
                                                                   const Vorin::IpGenAddr& srcIp, U32 protocol,
                                                                   U8 offset, bool flag, bool install) {
  const TapGreTunnelAclKey key{dstIp, srcIp, protocol};
  bool changed = false;
  for (const Vorin::IntfId port : ports) {
    if (install) {
      if (!standsAside(port)) {
        changed |= addTapGreTunnelAcl(dstIp, srcIp, protocol, offset, flag, port, port);
      }
      continue;
    }
    const auto record = tapGreTunnelAclData(key);
    const auto intf = record ? record->tapIntfInfo(port) : nullptr;
    if (!intf || intf->parentIntfId != port) {
      continue;
    }
    if (const auto still = tapPortTunnel(port, key)) {
      TRACE(8, "TapGreTunnelTerminationSm::updateGreAclDataOnPortsPerProtocol {} still terminates {}", port, key);
      changed |=
          addTapGreTunnelAcl(dstIp, srcIp, protocol, still->featureHeaderLength, still->ethEncapEnabled, port, port);
    } else {
      changed |= removeTapGreTunnelAcl(dstIp, srcIp, protocol, port);
    }
  }
  return changed;
}

// A LAG's members terminate its tunnels and their own, and come and go from all of them as the LAG leaves or joins a
// tunnel as its tap member.
void TapGreTunnelTerminationSm::handleGreTerminationOnTapPort(Vorin::IntfId tapPort, bool install) {
  if (!Vorin::PortChannelIntfId::isPortChannelIntfId(tapPort)) {
    handleGreTerminationOnPort(tapPort, install);
    return;
  }
  const auto members = in_.smcd->lagToPort(tapPort);
  const std::vector<Vorin::IntfId> ports = members ? members->port.keys() : std::vector<Vorin::IntfId>{};
  if (!isGreTermTapPort(tapPort) &&
      std::ranges::none_of(ports, [this](Vorin::IntfId port) { return isGreTermTapPort(port); })) {
    TRACE(8, "TapGreTunnelTerminationSm::handleGreTerminationOnTapPort intf : {} is not a GRE termination tap port",
          tapPort);
    return;
  }
  TRACE(8, "TapGreTunnelTerminationSm::handleGreTerminationOnTapPort {} install: {}", tapPort, install);
  for (const Vorin::IntfId port : ports) {
    handleGreTerminationOnPort(port, install);
  }
}

// A port terminates its own tunnels and those of its tap LAG, and comes and goes from all of them as it leaves or joins
// a tunnel. The LAG's come last, as in the first pass, so that their settings win where both allow a tunnel.
bool TapGreTunnelTerminationSm::handleGreTerminationOnPort(Vorin::IntfId port, bool install) {
  const Vorin::IntfId* lag = in_.smcd->portToLag.find(port);
  const bool lagTerminates = lag && *lag && isGreTermTapPort(*lag);
  if (!isGreTermTapPort(port) && !lagTerminates) {
    TRACE(8, "TapGreTunnelTerminationSm::handleGreTerminationOnTapPort intf : {} is not a GRE termination tap port",
          port);
    return false;
  }
  // A tap member of a TAP tunnel terminates the tunnel's traffic, not its own: its tap-port records would be refused at
  // run time, and so never removed. That holds for the first pass, and for a port that leaves one tunnel while it is
  // still a member of another.
  if (install && standsAside(port)) {
    TRACE(8, "TapGreTunnelTerminationSm::handleGreTerminationOnTapPort {} is a tap member of a tunnel interface", port);
    return false;
  }
  TRACE(8, "TapGreTunnelTerminationSm::handleGreTerminationOnTapPort {} install: {}", port, install);
  bool changed = false;
  const auto apply = [&](Vorin::IntfId tapIntf) {
    for (const Bridging::Input::TapTunnelGreInfo& tunnel : in_.tapAggHwConfig->tapPort(tapIntf)->tapAllowedGreTunnel) {
      changed |= updateGreAclDataOnTapPortPerProtocol(port, tunnel.dstIp, tunnel.srcIp, tunnel.protocol,
                                                      tunnel.featureHeaderLength, tunnel.ethEncapEnabled, install);
    }
  };
  if (isGreTermTapPort(port)) {
    apply(port);
  }
  if (lagTerminates) {
    apply(*lag);
  }
  return changed;
}

// An interface strips a payload as its own request last said; a changed setting is a change of what the chip must do,
// even for an interface that the record had already.
bool TapGreTunnelTerminationSm::addTapGreTunnelAcl(const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp,
                                                   U32 protocol, U8 offset, bool flag, Vorin::IntfId intfId,
                                                   Vorin::IntfId parentIntfId) {
  TRACE(8, "TapGreTunnelTerminationSm::addTapGreTunnelAcl dstIp: {} srcIp: {} protocol: {}", dstIp, srcIp, protocol);
  if (!initialized_) {
    return false;
  }
  const TapGreTunnelAclKey key{dstIp, srcIp, protocol};
  auto& record = tapGreTunnelAclData_[key];
  if (!record) {
    record = std::make_shared<TapGreTunnelAclData>(context_, key);
  }
  bool changed = false;
  auto intf = record->tapIntfInfo(intfId);
  if (!intf) {
    intf = record->addIntfToAcl(intfId, parentIntfId);
    changed = true;
  } else if (intf->parentIntfId != parentIntfId) {
    intf->parentIntfId = parentIntfId;
    changed = true;
  }
  if (intf->featureHeaderLength != offset || intf->ethEncapEnabled != flag) {
    intf->featureHeaderLength = offset;
    intf->ethEncapEnabled = flag;
    changed = true;
  }
  return changed;
}

bool TapGreTunnelTerminationSm::removeTapGreTunnelAcl(const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp,
                                                      U32 protocol, Vorin::IntfId intfId) {
  TRACE(8, "TapGreTunnelTerminationSm::removeTapGreTunnelAcl dstIp: {} srcIp: {} protocol: {}", dstIp, srcIp, protocol);
  const auto position = tapGreTunnelAclData_.find({dstIp, srcIp, protocol});
  if (position == tapGreTunnelAclData_.end()) {
    return false;
  }
  const Pelto::Ptr<TapGreTunnelAclData> record = position->second;
  const auto intf = record->tapIntfInfo(intfId);
  if (!intf) {
    return false;
  }
  intf->freeEntries(true);
  intf->tcamIdInfo.clear();
  record->tapIntfInfoDel(intfId);
  if (record->tapIntfInfoEmpty()) {
    tapGreTunnelAclData_.erase(record->key);
  }
  return true;
}

// A queued key is handled once, while its record still holds its answer; one whose record has gone stays queued.
void TapGreTunnelTerminationSm::handleQueuedKey(
    const char* operation, Qel::Set<TapIntfInfoKey>& queue, const TapIntfInfoKey& key,
    const std::function<void(TapGreTunnelAclData&, TapIntfInfo&, const TcamIdInfo&)>& write) {
  TRACE(6, "TapGreTunnelTerminationSm::{} key: {}", operation, key);
  if (!queue.has(key)) {
    TRACE(6, "TapGreTunnelTerminationSm::{} key was deleted", operation);
    return;
  }
  const auto record = tapGreTunnelAclData(key.greKey);
  const auto intf = record ? record->tapIntfInfo(key.intfId) : nullptr;
  if (!intf) {
    return;
  }
  if (const auto tcam = intf->tcamIdInfo.find(key.tcamId); tcam != intf->tcamIdInfo.end() && tcam->second->rep) {
    write(*record, *intf, *tcam->second);
  }
  queue.del(key);
}

void TapGreTunnelTerminationSm::handleInstallHwEntries(const TapIntfInfoKey& key) {
  handleQueuedKey("handleInstallHwEntries", tgcd_->installHwEntry, key,
                  [this, &key](TapGreTunnelAclData& record, TapIntfInfo& intf, const TcamIdInfo& tcam) {
                    std::optional<TapTunnelSettings> settings;
                    if (const QelTapTunnel* tunnel = qelTapTunnel(intf.parentIntfId);
                        tunnel && in_.mivoStatus->tapTunnelHas(intf.parentIntfId)) {
                      settings = tunnel->settings();
                    }
                    record.installHwEntries(key.intfId, intf.parentIntfId, tcam, settings ? &*settings : nullptr);
                  });
}

void TapGreTunnelTerminationSm::handleInstallInvalidHwEntries(const TapIntfInfoKey& key) {
  handleQueuedKey("handleInstallInvalidHwEntries", tgcd_->installInvalidHwEntry, key,
                  [&key](TapGreTunnelAclData& record, TapIntfInfo&, const TcamIdInfo& tcam) {
                    record.installInvalidHwEntries(key.intfId, tcam);
                  });
}

}  // namespace Hardware::Duve::Mivo
