/*
 * Gives each collector's UDP port a session, asks for a tunnel outlif per collector and FAP, and
 * gathers a FAP's answered outlifs into one multicast group. Control runs in stages, each woken by
 * a notification: a collector leads to a session and tunnel requests, an answer to
 * doRequestMcastGroup, and the group's response to the FAP's trap profile and status. The session
 * index and the FAP's flood port are both part of the tunnel key, so they must be known before a
 * request is made and stay known until it is deleted.
 */
#include "DuveMivo/sflow/SflowAccelMultiCollectorSm.h"

#include <algorithm>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/sflow/SflowAccelAllocator.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("SflowAccelSm");

namespace Hardware::Duve::Mivo {

namespace {

/// The fixed fields of a collector's tunnel key.
constexpr U32 tunnelTypeUdp = 2;
constexpr U8 tunnelSessionTag = 0x41;
constexpr U8 tunnelIpProtocolUdp = 0x11;
constexpr U8 tunnelTtlMode = 1;

/// The number of collector UDP ports that can be served at once.
constexpr int usableUdpSessions = SflowAccelMultiCollectorSm::maxUdpPortSflow - 1;

const Multicast::Group::McastGroupKind collectorGroupKind = Multicast::Group::McastGroupKind::sflowAccel;

}  // namespace

// The configuration and status objects watched here are dereferenced at once, so they must not be
// null. The watches come before handleInitialized, which replays what already stands, and the
// group responses are tracked last.
SflowAccelMultiCollectorSm::SflowAccelMultiCollectorSm(
    Pelto::Ptr<const DuveMivoCommonData> smcd, Pelto::Ptr<const SflowAccelPPConfig> sflowPPConfig,
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping, Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig,
    Pelto::Ptr<const L3EgressResource::Status> eedbSflowAccelStatus,
    Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResourceMgrConfig,
    Pelto::Ptr<Multicast::Group::Config> mcastConfig, Pelto::Ptr<const Multicast::Group::Status> mcastStatus,
    Pelto::Ptr<SflowAccelPPStatus> sflowAccelPPStatus, Pelto::Ptr<const SflowCollectorInfo> sflowCollectorInfo,
    Pelto::Ptr<const ClientStatus> tunnelErrmResourceReqStatus,
    Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus)
    : smcd_(std::move(smcd)),
      sflowPPConfig_(std::move(sflowPPConfig)),
      sflowPPMapping_(std::move(sflowPPMapping)),
      eedbSflowAccelConfig_(std::move(eedbSflowAccelConfig)),
      eedbSflowAccelStatus_(std::move(eedbSflowAccelStatus)),
      sflowAccelResourceMgrConfig_(std::move(sflowAccelResourceMgrConfig)),
      mcastConfig_(std::move(mcastConfig)),
      mcastStatus_(std::move(mcastStatus)),
      sflowAccelPPStatus_(std::move(sflowAccelPPStatus)),
      sflowCollectorInfo_(std::move(sflowCollectorInfo)),
      tunnelErrmResourceReqStatus_(std::move(tunnelErrmResourceReqStatus)),
      sflowAccelStatus_(std::move(sflowAccelStatus)) {
  watch(smcd_->activeFapId, &SflowAccelMultiCollectorSm::handleActiveFap);
  // A lambda, because handleSflowAccelSliceEnable is overloaded and the one for a single slot is
  // wanted.
  watch(sflowPPConfig_->sflowAccelPPEnable, [this](Fru::SlotId slot) { handleSflowAccelSliceEnable(slot); });
  watch(eedbSflowAccelStatus_->client, &SflowAccelMultiCollectorSm::handleClientStatus);
  watch(sflowCollectorInfo_->collectorInfo, &SflowAccelMultiCollectorSm::handleCollectorInfo);
  handleInitialized();
  // A response is acted on when its answer is complete, which its `responseId` tells; one that goes takes the FAP's
  // trap profile with it.
  mcastResponse_.track(mcastStatus_->response,
                       {.create =
                            [this](const GroupKey& key, const Pelto::Ptr<const Multicast::Group::Response>& response) {
                              auto reactor = std::make_shared<Qel::Reactor>();
                              reactor->watch(response->responseId, [this, key] { handleMcastGroupResponse(key); });
                              return reactor;
                            },
                        .retire = [this](const GroupKey& key, Qel::Reactor&) { handleMcastGroupResponse(key); }});
}

// Notifications are turned off before the response reactors are dropped, so none of them calls
// back into an object being destroyed.
SflowAccelMultiCollectorSm::~SflowAccelMultiCollectorSm() {
  hasNotificationActiveIs(false);
  mcastResponse_.clear();
}

// The index is the FAP id itself, so a FAP has one group and the handlers can read the FAP back
// from the key.
SflowAccelMultiCollectorSm::GroupKey SflowAccelMultiCollectorSm::collectorGroupKey(FapId fapId) {
  return {.kind = collectorGroupKind, .index = fapId.value()};
}

// The order counts. Sessions come before FAPs, as a collector whose port has no session is not
// asked for; flood ports come before slots, as a FAP without one is skipped; answers follow. The
// cleanup is last because it judges requests by the sessions and flood ports found: run first, it
// would find no valid key and delete every standing request.
void SflowAccelMultiCollectorSm::handleInitialized() {
  TRACE(8, "SflowAccelMultiCollectorSm::handleInitialized");
  sflowAccelTunnelConfig_ = eedbSflowAccelConfig_->clientIs(sflowAccelClientName());
  allocatorIs(maxUdpPortSflow);
  // Index 0 is taken here so that no port gets it, which is why one session fewer than the pool's
  // size can be used.
  allocator_->allocateIndexAtPos(0);
  reconcileUdpSessionsAllocation();
  handlePortMapVersion();
  handleSflowAccelSliceEnable();
  // The client may have been there before the watch was set, so its answers are taken up here.
  if (eedbSflowAccelStatus_->clientHas(sflowAccelClientName())) {
    handleClientStatus(sflowAccelClientName());
  }
  // On such a system the answers come from the status handed to the constructor, which replaces
  // the client status taken just above.
  if (jericho3FppSflowAccel(*smcd_->duveSystemStatus())) {
    sflowAccelTunnelStatusIs(tunnelErrmResourceReqStatus_);
    handleTunnelOutlif();
  }
  handleMcastGroupResponse();
  cleanupResources();
}

// The FAPs, their flood ports and their slots.

void SflowAccelMultiCollectorSm::handlePortMapVersion() {
  TRACE(8, "SflowAccelMultiCollectorSm::handlePortMapVersion");
  for (const FapId fapId : smcd_->activeFapId.keys()) {
    handleActiveFap(fapId);
  }
}

// Called when a FAP comes, when it goes and when the port map changes; the active set tells which
// case applies.
void SflowAccelMultiCollectorSm::handleActiveFap(FapId fapId) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleActiveFap for {}", fapId);
  if (!smcd_->activeFapIdHas(fapId)) {
    // The flood port stays in l3FloodPortIntfId_ when the FAP goes, so the keys of its requests
    // can still be built. For the same reason verifyCollector also asks whether the FAP is active.
    handleSflowAccelFapEnable(fapId, false);
    // The answers to those releases come once the FAP's ports have gone, when they no longer name the FAP and so
    // cannot shrink its group: the group goes with the FAP, as a start removes that of a FAP that is not active.
    if (const GroupKey key = collectorGroupKey(fapId); mcastConfig_->request(key)) {
      ZTRACE(0, "Deleting Mcast group req for FAP={}", fapId);
      mcastConfig_->requestDel(key);
    }
    return;
  }
  for (const auto& [intf, portMap] : smcd_->intfIdToFapPort) {
    const auto coreMap = smcd_->intfIdToCoreMap.get(intf);
    // The first flood port found on the FAP's core 0 is used, and the search ends there.
    if (Vorin::L3FloodIntfId::isL3FloodIntfId(intf) && portMap.fapId == fapId && coreMap && coreMap->core == 0) {
      // The outlifs through a flood port that the FAP no longer uses would stay members of its group.
      if (const auto previous = l3FloodPortIntfId_.find(fapId);
          previous != l3FloodPortIntfId_.end() && previous->second != intf) {
        // Must run before the new port is stored below: the keys to delete are built from the old
        // one.
        handleSflowAccelFapEnable(fapId, false);
      }
      l3FloodPortIntfId_.insert_or_assign(fapId, intf);
      // A FAP serves collectors only while its slot is enabled. The port map changes at any time, and after every
      // start: that must not enable what the slots' configuration leaves off.
      return handleSflowAccelFapEnable(fapId, onEnabledSlot(fapId));
    }
  }
  // Without a flood port on core 0 the FAP cannot reach a collector; its outlifs wait for one. What it asked through
  // the flood port that it had goes, and so do the members of its group, which no outlif's answer finds on the FAP any
  // more.
  TRACE(0, "SflowAccelMultiCollectorSm::handleActiveFap Fap {} has no L3 flood port on core 0", fapId);
  // The requests are deleted while the port is still known. Once it is erased, doRequestMcastGroup
  // adds no member and so removes the group's request.
  if (l3FloodPortIntfId_.contains(fapId)) {
    handleSflowAccelFapEnable(fapId, false);
    l3FloodPortIntfId_.erase(fapId);
    if (mcastConfig_->request(collectorGroupKey(fapId))) {
      doRequestMcastGroup(fapId);
    }
  }
}

void SflowAccelMultiCollectorSm::handleSflowAccelSliceEnable() {
  TRACE(8, "SflowAccelMultiCollectorSm::handleSflowAccelSliceEnable");
  for (const Fru::SlotId slot : sflowPPConfig_->sflowAccelPPEnable.keys()) {
    handleSflowAccelSliceEnable(slot);
  }
}

// A slot is enabled by being present in sflowAccelPPEnable, so one handler serves both its arrival
// and its removal. A line card that is absent has no FAPs to act on.
void SflowAccelMultiCollectorSm::handleSflowAccelSliceEnable(Fru::SlotId slot) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleSflowAccelSliceEnable SlotId:{}", slot);
  const Status& duveStatus = *smcd_->duveSystemStatus();
  const Pelto::String slice = slotIdToSliceId(slot, duveStatus);
  if (!duveStatus.slotInfoHas(slice)) {
    TRACE(0, "SflowAccelMultiCollectorSm::handleSflowAccelSliceEnable Line card {} not present ", slice);
    return;
  }
  const bool enable = sflowPPConfig_->sflowAccelPPEnableHas(slot);
  for (const FapId fapId : slotFaps(slot)) {
    handleSflowAccelFapEnable(fapId, enable);
  }
}

// A first FAP of 4 with 2 FAPs gives 4 and 5. The count runs in U32 so that a number too large for
// a FapId is caught by the range check; the list then ends there, keeping the FAPs before it. A
// slot without information gives an empty list.
std::vector<FapId> SflowAccelMultiCollectorSm::slotFaps(Fru::SlotId slot) const {
  const Status& duveStatus = *smcd_->duveSystemStatus();
  std::vector<FapId> faps;
  if (const auto info = duveStatus.slotInfo.get(slotIdToSliceId(slot, duveStatus))) {
    for (U32 fap = info->firstFapId.value(); fap < U32(info->firstFapId.value()) + info->numFaps; ++fap) {
      if (!FapId::inRange(fap) || fap == FapId::null) {
        TRACE(0, "SflowAccelMultiCollectorSm::slotFaps slot {} names FAP {}, which cannot be", slot, fap);
        break;
      }
      faps.emplace_back(fap);
    }
  }
  return faps;
}

// Searches the FAPs of each enabled slot, so a FAP that belongs to none of them counts as not
// enabled.
bool SflowAccelMultiCollectorSm::onEnabledSlot(FapId fapId) const {
  for (const Fru::SlotId slot : sflowPPConfig_->sflowAccelPPEnable.keys()) {
    if (const std::vector<FapId> faps = slotFaps(slot); std::ranges::find(faps, fapId) != faps.end()) {
      return true;
    }
  }
  return false;
}

// Enabling checks the FAP and the session for each collector itself. Disabling does not, so it
// also works for a FAP that is no longer active.
void SflowAccelMultiCollectorSm::handleSflowAccelFapEnable(FapId fapId, bool enable) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleSflowAccelFapEnable fapId: {} enable: {}", fapId, enable);
  for (const auto& [collector, vrf] : sflowCollectorInfo_->collectorInfo) {
    if (enable) {
      requestOutLifForCollector(collector, fapId);
    } else {
      deleteOutLifRequestForCollector(collector, fapId);
    }
  }
}

// Builds the keys that the present collectors, slots and sessions would ask for, and deletes every
// other request. A collector whose source address changed between two runs, for instance, leaves a
// request under its old key, which no notification would remove.
void SflowAccelMultiCollectorSm::cleanupResources() {
  TRACE(8, "SflowAccelMultiCollectorSm::cleanupResources");
  std::set<TunnelAttrKey> valid;
  for (const Fru::SlotId slot : sflowPPConfig_->sflowAccelPPEnable.keys()) {
    for (const FapId fapId : slotFaps(slot)) {
      for (const auto& [collector, vrf] : sflowCollectorInfo_->collectorInfo) {
        if (verifyCollectorAndUdpSession(fapId, collector.port)) {
          // The check just made guarantees that the flood port holds a value.
          valid.insert(getTunnelAttrKey(collector, *l3FloodPortIntfId(fapId)));
        }
      }
    }
  }
  for (const TunnelAttrKey& key : sflowAccelTunnelConfig_->tunnelOutlifRequest.keys()) {
    if (!valid.contains(key)) {
      TRACE(0,
            "SflowAccelMultiCollectorSm::cleanupResources Deleting tunnelOutlif with no valid collector: {} {} {} {}",
            key.dstIp, key.srcIp, key.ahsUdpSession, key.intf);
      sflowAccelTunnelConfig_->tunnelOutlifRequestDel(key);
    }
  }
}

// The UDP sessions.

void SflowAccelMultiCollectorSm::allocatorIs(U32 size) {
  // An allocator of the right size is kept with its allocations; replacing it would forget which
  // indexes are in use.
  if (!allocator_ || allocator_->size() != size) {
    allocator_ = SflowAccelAllocatorIs(size);
  }
}

// Works in three passes so that ports keep their index over a restart. Indexes of ports still in
// use are marked first, then mappings of unused ports go, and only then are sessions handed out.
// With ports 6343 and 7000 stored at 1 and 2 and collectors now on 7000 and 8000, port 7000 keeps
// 2, 6343 is dropped and 8000 gets a free index, which cannot be 2.
void SflowAccelMultiCollectorSm::reconcileUdpSessionsAllocation() {
  TRACE(8, "SflowAccelMultiCollectorSm::reconcileUdpSessionsAllocation");
  std::set<U16> kept;
  for (const auto& [collector, vrf] : sflowCollectorInfo_->collectorInfo) {
    if (const auto index = sflowPPMapping_->ahsUdpSessionsMapping.get(collector.port)) {
      allocator_->allocateIndexAtPos(*index);
      kept.insert(collector.port);
    }
  }
  for (const U16 port : sflowPPMapping_->ahsUdpSessionsMapping.keys()) {
    if (!kept.contains(port)) {
      sflowPPMapping_->ahsUdpSessionsMappingDel(port);
    }
  }
  for (const auto& [collector, vrf] : sflowCollectorInfo_->collectorInfo) {
    // Reference counts are not stored with the mapping, so they are built up again here, one for
    // each collector.
    if (allocateUdpSession(collector)) {
      sessionHolders_.insert(collector);
    }
  }
}

bool SflowAccelMultiCollectorSm::allocateUdpSession(const CollectorInfo& collector) {
  TRACE(8, "SflowAccelMultiCollectorSm::allocateUdpSession Udp Port: {}", collector.port);
  if (allocateAhsUdpSession(collector.port)) {
    return true;
  }
  TRACE(0, "SflowAccelMultiCollectorSm::allocateUdpSession Udp Port: {} no resource available.", collector.port);
  // The collector must still be in collectorInfo for its VRF to be read; both callers make sure of
  // that.
  const L3::VrfName vrf = sflowCollectorInfo_->collectorInfo(collector);
  Qel::log(SFLOW_HARDWARE_COLLECTOR_UDP_PORT_LIMIT_EXCEEDED, collector.dstIp, vrf, usableUdpSessions);
  const auto status = sflowAccelStatus_->collectorStatusIs(vrf);
  auto& states = collector.dstIp.af() == Vorin::AddressFamily::ipv4 ? status->ip4Collectors : status->ip6Collectors;
  states.is({collector.dstIp, collector.port}, Hardware::SflowAccel::collecterStateUdpPortLimitExceeded);
  return false;
}

// Collectors on the same port share one session, counted by reference: two collectors on port 6343
// take one index and a count of 2. The result is false only when a new port finds the pool empty,
// and then nothing has changed.
bool SflowAccelMultiCollectorSm::allocateAhsUdpSession(U16 udpPort) {
  TRACE(7, "SflowAccelMultiCollectorSm::allocateAhsUdpSession UDP: {}", udpPort);
  if (!sflowPPMapping_->ahsUdpSessionsMappingHas(udpPort)) {
    const U32 index = allocator_->allocateIndex();
    if (index == SflowAccelAllocator::invalidIdx) {
      TRACE(0, "SflowAccelMultiCollectorSm::allocateAhsUdpSession No AhsUdpSession available ");
      return false;
    }
    // Checked before the index is narrowed to the U8 that the mapping holds.
    QEL_ASSERT_AS(index < maxUdpPortSflow, "sessionId < MAX_UDP_PORT_SFLOW");
    ZTRACE(0, "Allocated session={} for UDP port={}", index, udpPort);
    sflowPPMapping_->ahsUdpSessionsMappingIs(udpPort, static_cast<U8>(index));
  }
  // A port can be mapped and yet have no counter, as after a start, so the counter is created
  // separately from the mapping.
  auto& config = udpPortsConfig_[udpPort];
  if (!config) {
    config = std::make_shared<UdpPortsConfig>();
    config->udpPortIs(udpPort);
  }
  config->refCountInc(1);
  return true;
}

// Drops one reference, and the session goes with the last one. The index is read from the mapping
// before the mapping is deleted, as it is what the allocator takes back. A port without a counter
// is ignored.
void SflowAccelMultiCollectorSm::ahsUdpSessionDel(U16 udpPort) {
  TRACE(7, "SflowAccelMultiCollectorSm::ahsUdpSessionDel UDP: {}", udpPort);
  const auto config = udpPortsConfig_.find(udpPort);
  if (config == udpPortsConfig_.end()) {
    return;
  }
  config->second->refCountDec(1);
  if (config->second->refCount == 0) {
    if (const auto index = sflowPPMapping_->ahsUdpSessionsMapping.get(udpPort)) {
      ZTRACE(0, "Deleting UDP session={}", *index);
      allocator_->freeIndex(*index);
    }
    sflowPPMapping_->ahsUdpSessionsMappingDel(udpPort);
    udpPortsConfig_.erase(config);
  }
}

// The tunnel outlifs.

void SflowAccelMultiCollectorSm::handleCollectorInfo(const CollectorInfo& collector) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleCollectorInfo Collector Info: Dst:{} Src: {} UdpPort: {} VlanId: {}",
        collector.dstIp, collector.srcIp, collector.port, collector.vlanId);
  if (sflowCollectorInfo_->collectorInfoHas(collector)) {
    // A collector that moves to another VRF still holds its one reference.
    if (!sessionHolders_.contains(collector)) {
      if (!allocateUdpSession(collector)) {
        TRACE(0, "SflowAccelMultiCollectorSm::handleCollectorInfo No Udp Session for Udp Port {}", collector.port);
        // Without a session no tunnel key can be built, so nothing is asked for and the collector
        // is not recorded as a holder.
        return;
      }
      sessionHolders_.insert(collector);
    }
    for (const Fru::SlotId slot : sflowPPConfig_->sflowAccelPPEnable.keys()) {
      for (const FapId fapId : slotFaps(slot)) {
        requestOutLifForCollector(collector, fapId);
      }
    }
    return;
  }
  // Every FAP that had a flood port may hold a request, whatever its slot: each is released before the session.
  for (const auto& [fapId, intf] : l3FloodPortIntfId_) {
    deleteOutLifRequestForCollector(collector, fapId);
  }
  // A collector that was refused a session holds no reference; without this test, its removal
  // would take one from another collector on the same port.
  if (sessionHolders_.erase(collector) != 0) {
    ahsUdpSessionDel(collector.port);
  }
}

std::optional<Vorin::IntfId> SflowAccelMultiCollectorSm::l3FloodPortIntfId(FapId fapId) const {
  const auto intf = l3FloodPortIntfId_.find(fapId);
  return intf == l3FloodPortIntfId_.end() ? std::nullopt : std::optional(intf->second);
}

bool SflowAccelMultiCollectorSm::verifyCollector(FapId fapId) const {
  TRACE(8, "SflowAccelMultiCollectorSm::verifyCollector On fapId: {}", fapId);
  if (l3FloodPortIntfId_.contains(fapId) && smcd_->activeFapIdHas(fapId)) {
    return true;
  }
  TRACE(0, "SflowAccelMultiCollectorSm::verifyCollector This Fap: {} doesn't have a L3 FloodPort Port", fapId);
  return false;
}

bool SflowAccelMultiCollectorSm::verifyCollectorAndUdpSession(FapId fapId, U16 udpPort) const {
  TRACE(8, "SflowAccelMultiCollectorSm::verifyCollectorAndUdpSession On fapId: {} Udp Port: {}", fapId, udpPort);
  return verifyCollector(fapId) && sflowPPMapping_->ahsUdpSessionsMappingHas(udpPort);
}

// Callers check the session first with verifyCollectorAndUdpSession. Each field is part of the
// request's identity, so a collector that differs in any of them gets a request of its own.
TunnelAttrKey SflowAccelMultiCollectorSm::getTunnelAttrKey(const CollectorInfo& collector, Vorin::IntfId intf) const {
  const auto session = sflowPPMapping_->ahsUdpSessionsMapping.get(collector.port);
  QEL_ASSERT_AS(session, "sflowPPMapping()->ahsUdpSessionsMappingHas( collectorInfo.port() )");
  return {.dstIp = collector.dstIp,
          .srcIp = collector.srcIp,
          .nexthopEthAddr = collector.ethAddr,
          .intf = intf,
          .vlanId = collector.vlanId,
          .tunnelType = tunnelTypeUdp,
          .ahsUdpSession = *session,
          .sessionTag = tunnelSessionTag,
          .ipProtocol = tunnelIpProtocolUdp,
          .ttlMode = tunnelTtlMode};
}

void SflowAccelMultiCollectorSm::requestOutLifForCollector(const CollectorInfo& collector, FapId fapId) {
  TRACE(8, "SflowAccelMultiCollectorSm::requestOutLifForCollector");
  if (!verifyCollectorAndUdpSession(fapId, collector.port)) {
    return;
  }
  TRACE(8, "SflowAccelMultiCollectorSm::requestOutLifForCollector On fapId: {} Host: {} Src Ip: {} VlanId: {}", fapId,
        collector.dstIp, collector.srcIp, collector.vlanId);
  const TunnelAttrKey key = getTunnelAttrKey(collector, *l3FloodPortIntfId(fapId));
  // Read before the request is written, since afterwards the key would be found in either case.
  const bool asked = sflowAccelTunnelConfig_->tunnelOutlifRequestHas(key);
  sflowAccelTunnelConfig_->tunnelOutlifRequestIs(key);
  // A request given up and made again before the service saw either keeps its answer, and no change of the answer
  // comes: the FAP's group takes that answer at once, as a start does.
  if (!asked && sflowAccelTunnelStatus_ && sflowAccelTunnelStatus_->tunnelOutlif.has(key)) {
    handleTunnelOutlif(key);
  }
}

// Must fill the key exactly as getTunnelAttrKey does, or the request would not be found. The
// port's session has to be mapped still, which is why handleCollectorInfo deletes the requests
// before it gives up the session. A FAP without a flood port gets a default interface id instead
// of an assertion.
void SflowAccelMultiCollectorSm::deleteOutLifRequestForCollector(const CollectorInfo& collector, FapId fapId) {
  TRACE(8,
        "SflowAccelMultiCollectorSm::deleteOutLifRequestForCollector On fapId: {} Collector: {} source ip: {} "
        "UdpPort: {} vlanId:{}",
        fapId, collector.dstIp, collector.srcIp, collector.port, collector.vlanId);
  TunnelAttrKey key{.dstIp = collector.dstIp,
                    .srcIp = collector.srcIp,
                    .nexthopEthAddr = collector.ethAddr,
                    .intf = l3FloodPortIntfId(fapId).value_or(Vorin::IntfId()),
                    .vlanId = collector.vlanId,
                    .tunnelType = tunnelTypeUdp,
                    .ahsUdpSession = sflowPPMapping_->ahsUdpSessionsMapping(collector.port),
                    .sessionTag = tunnelSessionTag,
                    .ipProtocol = tunnelIpProtocolUdp,
                    .ttlMode = tunnelTtlMode};
  ZTRACE(0, "Deleting outlif request for {} vlan={} fap={}", collector.dstIp, collector.vlanId, fapId);
  sflowAccelTunnelConfig_->tunnelOutlifRequestDel(key);
}

// Other clients of the same status are ignored. Answers already present are replayed, as the new
// watch reports later changes.
void SflowAccelMultiCollectorSm::handleClientStatus(const Pelto::String& name) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleClientStatus client: {}", name);
  if (name != sflowAccelClientName()) {
    return;
  }
  sflowAccelTunnelStatusIs(eedbSflowAccelStatus_->client(name));
  handleTunnelOutlif();
}

void SflowAccelMultiCollectorSm::sflowAccelTunnelStatusIs(Pelto::Ptr<const ClientStatus> status) {
  // Nothing to do when the same status is already watched, or when there is none before or after.
  if (status == sflowAccelTunnelStatus_ && (tunnelOutlifReactor_ || !status)) {
    return;
  }
  // The old watch ends before the status is replaced, so its handler does not run against the new
  // one.
  tunnelOutlifReactor_.reset();
  sflowAccelTunnelStatus_ = std::move(status);
  if (sflowAccelTunnelStatus_) {
    tunnelOutlifReactor_ = std::make_shared<Qel::Reactor>();
    tunnelOutlifReactor_->follow(*this);
    tunnelOutlifReactor_->watch(sflowAccelTunnelStatus_->tunnelOutlif,
                                [this](const TunnelAttrKey& key) { handleTunnelOutlif(key); });
  }
}

// Found through the present port map, so an answer whose interface has gone belongs to no FAP.
std::optional<FapId> SflowAccelMultiCollectorSm::outlifFap(const TunnelAttrKey& key) const {
  const auto portMap = smcd_->intfIdToFapPort.get(key.intf);
  return portMap ? std::optional(portMap->fapId) : std::nullopt;
}

// Serves an answer that comes, changes or goes alike: the FAP's group is built again from all the
// answers, so what changed need not be known.
void SflowAccelMultiCollectorSm::handleTunnelOutlif(const TunnelAttrKey& key) {
  const auto fapId = outlifFap(key);
  if (!fapId) {
    return;
  }
  TRACE(8, "SflowAccelMultiCollectorSm::handleTunnelOutlif Collector : {} on Fap: {}", key.dstIp, *fapId);
  ZTRACE(0, "SflowAccelMulticollectorSm::Received outlif for {} Fap={}", key.dstIp, *fapId);
  doRequestMcastGroup(*fapId);
}

// First settles the groups that no answer would reach: the request of an inactive FAP is deleted,
// and that of a FAP without answers is rebuilt, which leaves it empty and removes it. The answers
// then rebuild the rest, once for each: three answers on one FAP build the same group three times
// and raise its request id by 3.
void SflowAccelMultiCollectorSm::handleTunnelOutlif() {
  TRACE(8, "SflowAccelMultiCollectorSm::handleTunnelOutlif");
  for (const GroupKey& key : mcastConfig_->request.keys()) {
    // Requests of another kind, or with an index that is not a usable FAP id, are left alone; the
    // check also has to come before the FapId is made.
    if (key.kind != collectorGroupKind || !FapId::inRange(key.index) || key.index == FapId::null) {
      continue;
    }
    const FapId fapId(key.index);
    if (!smcd_->activeFapIdHas(fapId)) {
      mcastConfig_->requestDel(key);
      continue;
    }
    bool answered = false;
    if (sflowAccelTunnelStatus_) {
      for (const auto& [tunnel, outlif] : sflowAccelTunnelStatus_->tunnelOutlif) {
        answered = answered || outlifFap(tunnel) == fapId;
      }
    }
    if (!answered) {
      doRequestMcastGroup(fapId);
    }
  }
  if (sflowAccelTunnelStatus_) {
    for (const TunnelAttrKey& key : sflowAccelTunnelStatus_->tunnelOutlif.keys()) {
      handleTunnelOutlif(key);
    }
  }
}

// The collector groups.

void SflowAccelMultiCollectorSm::doRequestMcastGroup(FapId fapId) {
  TRACE(8, "SflowAccelMultiCollectorSm::doRequestMcastGroup FapId: {}", fapId);
  const GroupKey key = collectorGroupKey(fapId);
  Pelto::Ptr<Multicast::Group::Request> request = mcastConfig_->request(key);
  if (request) {
    TRACE(5,
          "SflowAccelMultiCollectorSm::doRequestMcastGroup: Found an existing request for Fap {} with key={}, and "
          "request ID {}",
          fapId, key, request->requestId());
    // The old members go first, so that outlifs whose answers were withdrawn do not stay in the
    // group.
    request->portVlanDelAll();
  } else {
    TRACE(5, "SflowAccelMultiCollectorSm::doRequestMcastGroup: Making a new request for Fap {} with key={}", fapId,
          key);
    request = mcastConfig_->requestIs(key);
  }
  // A FAP without a flood port has no member.
  if (const auto floodPort = l3FloodPortIntfId(fapId); floodPort && sflowAccelTunnelStatus_) {
    for (const auto& [tunnel, outlif] : sflowAccelTunnelStatus_->tunnelOutlif) {
      if (outlifFap(tunnel) == fapId) {
        // Each member pairs the FAP's flood port with one outlif, which is carried in the vlan
        // field.
        request->portVlanIs(MrouteLib::PortVlan{.intf = *floodPort, .vlan = outlif}, true);
      }
    }
  }
  // A group without members is not kept: its request goes, even if it was made just above.
  if (request->portVlan.empty()) {
    ZTRACE(0, "Deleting Mcast group req for FAP={}", fapId);
    mcastConfig_->requestDel(key);
  } else {
    ZTRACE(0, "Updating Mcast group req for FAP={}", fapId);
    // Raised after the members are complete. The response handler compares this id with the
    // response's to tell whether the latest request has been answered.
    request->requestIdInc(1);
  }
}

// The trap profile and the FAP's status are removed together, as they are set together on a
// successful response.
void SflowAccelMultiCollectorSm::collectorGroupDel(FapId fapId) {
  sflowAccelResourceMgrConfig_->sflowTrapProfileDel(fapId);
  sflowAccelPPStatus_->sflowAccelPPStatusDel(fapId);
}

// Called both when a response completes and when it goes, so the response is looked up again here.
// A missing or failed response takes the FAP's profile and status away; a successful one sets
// them.
void SflowAccelMultiCollectorSm::handleMcastGroupResponse(const GroupKey& key) {
  TRACE(8, "SflowAccelMultiCollectorSm::handleMcastGroupResponse: kind: {}, index: {}", key.kind, key.index);
  if (key.kind != collectorGroupKind) {
    return;
  }
  // Tested before the FapId is made, since the index comes from outside this class.
  if (!FapId::inRange(key.index)) {
    TRACE(0, "SflowAccelMultiCollectorSm::handleMcastGroupResponse: no FAP {}", key.index);
    return;
  }
  const FapId fapId(key.index);
  const auto response = mcastStatus_->response(key);
  if (!response) {
    ZTRACE(0, "Mcast Response deleted for FAP={}", fapId);
    return collectorGroupDel(fapId);
  }
  const auto request = mcastConfig_->request(key);
  // With the request already deleted, the response is not acted on; the profile is withdrawn when
  // the response itself goes.
  if (!request) {
    TRACE(5,
          "SflowAccelMultiCollectorSm::handleMcastGroupResponse The original request for the response with ID {} "
          "is not there. ",
          response->requestId());
    return;
  }
  if (response->requestId() != request->requestId()) {
    // The service has not answered the latest request yet; what it answered stands meanwhile.
    TRACE(5, "SflowAccelMultiCollectorSm::handleMcastGroupResponse response to request {}, the request is at {}",
          response->requestId(), request->requestId());
  }
  if (!response->success()) {
    TRACE(1,
          "SflowAccelMultiCollectorSm::handleMcastGroupResponse Mcast request failed for fapId {}, request ID: {}, "
          "response ID: {}",
          fapId, response->requestId(), response->responseId());
    ZTRACE(0, "Mcast response with no success for FAP={}", fapId);
    return collectorGroupDel(fapId);
  }
  if (!MulticastId::inRange(response->multicastId()) || response->multicastId() == MulticastId::null) {
    TRACE(0, "SflowAccelMultiCollectorSm::handleMcastGroupResponse: no multicast id {}", response->multicastId());
    return;
  }
  ZTRACE(0, "Successful Mcast response for FAP={}", fapId);
  // The profile is written before the status, so that a FAP is listed only once its profile is in
  // place.
  sflowAccelResourceMgrConfig_->sflowTrapProfileIs(
      fapId, SflowTrapProfile{.mcastId = MulticastId(response->multicastId()), .ipVersion = ipVersionInUse()});
  sflowAccelPPStatus_->sflowAccelPPStatusIs(fapId);
}

// Used at the start. Profiles left without a response are removed first, since no notification
// would come for them; then each response that has a request is handled as if it had just arrived.
void SflowAccelMultiCollectorSm::handleMcastGroupResponse() {
  TRACE(8, "SflowAccelMultiCollectorSm::handleMcastGroupResponse");
  for (const FapId fapId : sflowAccelResourceMgrConfig_->sflowTrapProfile.keys()) {
    if (!mcastStatus_->responseHas(collectorGroupKey(fapId))) {
      collectorGroupDel(fapId);
    }
  }
  for (const GroupKey& key : mcastStatus_->response.keys()) {
    if (mcastConfig_->requestHas(key)) {
      handleMcastGroupResponse(key);
    }
  }
}

// The result is fixed and does not depend on the collectors, so every trap profile is written with
// IPv4.
IpVersion SflowAccelMultiCollectorSm::ipVersionInUse() const {
  TRACE(8, "SflowAccelMultiCollectorSm::ipVersionInUse");
  return IPv4;
}

}  // namespace Hardware::Duve::Mivo
