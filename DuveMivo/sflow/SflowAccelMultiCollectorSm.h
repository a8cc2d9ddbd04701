#pragma once

#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/entities/EgressResource.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/framework/ReactorPerEntry.h"

namespace Hardware::Duve {
struct SflowAccelPPConfig;
struct SflowAccelPPMapping;
}  // namespace Hardware::Duve
namespace Hardware::SflowAccel {
struct Status;
}  // namespace Hardware::SflowAccel

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class SflowAccelAllocator;

/// Lets every FAP copy each sFlow datagram that it builds to every collector. Each collector UDP port takes one of
/// the seven AHS UDP sessions; each collector gets a tunnel outlif on every FAP of an enabled slot, through the FAP's
/// L3 flood port; each FAP gets one multicast group with a member per outlif of its own, and once the group is in
/// place its trap profile and its entry in `sflowAccelPPStatus`.
///
/// Watches the active FAPs, the enabled slots, the collectors, the outlif answers and the multicast answers. Writes
/// the tunnel outlif requests of the client "sflowAccel", the collector groups (kind 23, index the FAP), the trap
/// profiles, `sflowAccelPPStatus`, the UDP sessions of the packet-processor mapping, and the state of a collector
/// refused a session.
class SflowAccelMultiCollectorSm : public Qel::Reactor {
 public:
  using ClientConfig = L3EgressResource::ClientConfig;
  using ClientStatus = L3EgressResource::ClientStatus;
  using GroupKey = Multicast::Group::GroupKey;

  /// The number of AHS UDP sessions; the first is never a collector port's.
  static constexpr U32 maxUdpPortSflow = 8;

  SflowAccelMultiCollectorSm(
      Pelto::Ptr<const DuveMivoCommonData> smcd, Pelto::Ptr<const SflowAccelPPConfig> sflowPPConfig,
      Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping, Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig,
      Pelto::Ptr<const L3EgressResource::Status> eedbSflowAccelStatus,
      Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResourceMgrConfig,
      Pelto::Ptr<Multicast::Group::Config> mcastConfig, Pelto::Ptr<const Multicast::Group::Status> mcastStatus,
      Pelto::Ptr<SflowAccelPPStatus> sflowAccelPPStatus, Pelto::Ptr<const SflowCollectorInfo> sflowCollectorInfo,
      Pelto::Ptr<const ClientStatus> tunnelErrmResourceReqStatus,
      Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus);
  ~SflowAccelMultiCollectorSm() override;

  /// The collector group of a FAP.
  static GroupKey collectorGroupKey(FapId fapId);

  /// Every active FAP again: its flood port, and its outlif requests if it is on an enabled slot. The agent calls it
  /// when the port map changes.
  void handlePortMapVersion();
  /// Requests the FAP's collector group anew, with a member for each of its outlifs.
  void doRequestMcastGroup(FapId fapId);

  IpVersion ipVersionInUse() const;
  /// The FAP can reach collectors: it is active and has a flood port.
  bool verifyCollector(FapId fapId) const;
  bool verifyCollectorAndUdpSession(FapId fapId, U16 udpPort) const;
  TunnelAttrKey getTunnelAttrKey(const CollectorInfo& collector, Vorin::IntfId intf) const;

  /// Null for a FAP that never was active with a flood port.
  std::optional<Vorin::IntfId> l3FloodPortIntfId(FapId fapId) const;
  const Pelto::Ptr<const ClientStatus>& sflowAccelTunnelStatus() const { return sflowAccelTunnelStatus_; }

 private:
  void handleInitialized();
  void handleActiveFap(FapId fapId);
  void handleSflowAccelSliceEnable();
  void handleSflowAccelSliceEnable(Fru::SlotId slot);
  void handleSflowAccelFapEnable(FapId fapId, bool enable);
  /// The FAPs of an enabled slot, or none when its linecard is absent.
  std::vector<FapId> slotFaps(Fru::SlotId slot) const;
  /// The FAP is one of an enabled slot's, by the same slot information as `slotFaps`.
  bool onEnabledSlot(FapId fapId) const;
  void cleanupResources();

  // The UDP sessions.
  void allocatorIs(U32 size);
  void reconcileUdpSessionsAllocation();
  bool allocateUdpSession(const CollectorInfo& collector);
  bool allocateAhsUdpSession(U16 udpPort);
  void ahsUdpSessionDel(U16 udpPort);

  // The tunnel outlifs.
  void handleCollectorInfo(const CollectorInfo& collector);
  void requestOutLifForCollector(const CollectorInfo& collector, FapId fapId);
  void deleteOutLifRequestForCollector(const CollectorInfo& collector, FapId fapId);
  void handleClientStatus(const Pelto::String& name);
  void sflowAccelTunnelStatusIs(Pelto::Ptr<const ClientStatus> status);
  void handleTunnelOutlif(const TunnelAttrKey& key);
  void handleTunnelOutlif();
  /// The FAP of the port through which an outlif leaves.
  std::optional<FapId> outlifFap(const TunnelAttrKey& key) const;

  // The multicast answers.
  void handleMcastGroupResponse(const GroupKey& key);
  void handleMcastGroupResponse();
  void collectorGroupDel(FapId fapId);

  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<const SflowAccelPPConfig> sflowPPConfig_;
  const Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping_;
  const Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig_;
  const Pelto::Ptr<const L3EgressResource::Status> eedbSflowAccelStatus_;
  const Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResourceMgrConfig_;
  const Pelto::Ptr<Multicast::Group::Config> mcastConfig_;
  const Pelto::Ptr<const Multicast::Group::Status> mcastStatus_;
  const Pelto::Ptr<SflowAccelPPStatus> sflowAccelPPStatus_;
  const Pelto::Ptr<const SflowCollectorInfo> sflowCollectorInfo_;
  const Pelto::Ptr<const ClientStatus> tunnelErrmResourceReqStatus_;
  const Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus_;

  Pelto::Ptr<ClientConfig> sflowAccelTunnelConfig_;
  Pelto::Ptr<const ClientStatus> sflowAccelTunnelStatus_;
  /// Watches the answers of `sflowAccelTunnelStatus_`.
  Pelto::Ptr<Qel::Reactor> tunnelOutlifReactor_;
  std::map<FapId, Vorin::IntfId> l3FloodPortIntfId_;
  Pelto::Ptr<SflowAccelAllocator> allocator_;
  std::map<U16, Pelto::Ptr<UdpPortsConfig>> udpPortsConfig_;
  /// The collectors that hold a reference on their UDP port's session: each holds at most one.
  std::set<CollectorInfo> sessionHolders_;
  Qel::ReactorPerEntry<GroupKey, Multicast::Group::Response> mcastResponse_{*this};
};

}  // namespace Hardware::Duve::Mivo
