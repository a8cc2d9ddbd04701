#pragma once

#include <map>
#include <optional>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/ReactorPerEntry.h"

namespace Hardware::Duve::Mivo {

/// Turns the collectors that the sFlow service has per VRF into those that the chips send datagrams to, and says of
/// each configured collector why it is or is not served. One sFlow agent address is chosen among the VRFs; only
/// collectors of its family are served, and none that no datagram could reach: one on UDP port 0, or with an address
/// of the other family than its list's.
///
/// Watches the VRFs of the sFlow status (one reactor each) and the VLAN of each VRF. Writes `SflowCollectorInfo`
/// (collectors and agent address), `collectorVrf` of the packet-processor mapping (the VRF that supplies the agent
/// address, kept across restarts of the agent) and `collectorStatus` of the acceleration status.
class SflowAccelCollectorSm : public Qel::Reactor {
 public:
  using Reason = Hardware::SflowAccel::CollecterStateReason;

  SflowAccelCollectorSm(Pelto::Ptr<const Sflow::Status> sflowStatus,
                        Pelto::Ptr<const Sflow::VrfVlanSelectorStatus> vrfVlanStatus,
                        Pelto::Ptr<SflowCollectorInfo> sflowCollectorInfo,
                        Pelto::Ptr<Hardware::Duve::SflowAccelPPMapping> sflowPPMapping,
                        Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus);
  /// Takes every VRF out of service: its collectors leave `SflowCollectorInfo` and its status goes.
  ~SflowAccelCollectorSm() override;

  /// The agent address is IPv6, and so are the collectors served.
  bool ip6CollectorInUse() const { return ip6CollectorInUse_; }
  /// An agent address is chosen.
  bool sflowAccelEnabled() const { return sflowAccelEnabled_; }
  /// Empty when no VRF supplies the agent address, or when there is no packet-processor mapping to record it in.
  L3::VrfName collectorVrf() const;

  void handleV4HostName(const L3::VrfName& vrf, const Pelto::String& hostName, bool enable);
  void handleV6HostName(const L3::VrfName& vrf, const Pelto::String& hostName, bool enable);
  void handleVrfForV4(const L3::VrfName& vrf, bool enable);
  void handleVrfForV6(const L3::VrfName& vrf, bool enable);
  void enableAllIPv4Collector();
  void deleteAllIPv4Collector();
  /// Gives every collector of one family of the VRF the same state.
  void publishVrfStatus(const L3::VrfName& vrf, bool ipv4, Reason reason);
  void handleCollectorVlan(const L3::VrfName& vrf);
  void handleCollectorV6Vlan(const L3::VrfName& vrf);

  /// Chooses the agent address over all VRFs; none may supply it when this is called.
  void handleAgentIp();
  void setAgentIp(const Sflow::SflowVrfStatus& vrfStatus);
  void setAgentIp6(const Sflow::SflowVrfStatus& vrfStatus);
  /// Takes the collectors of the given families of a VRF out of service, and the agent address if it was the VRF's.
  void disableVrf(const L3::VrfName& vrf, bool ipv4, bool ipv6);

 private:
  class NestedSm_SflowVrfStatus;

  /// What tells the handling of one family's collectors from the other's.
  struct Family {
    bool ipv4;
    const char* suffix;
    Qel::Map<Pelto::String, Vorin::IpAndPort> Sflow::SflowVrfStatus::*collectors;
    Qel::Attr<Vorin::IpGenAddr> Sflow::SflowVrfStatus::*srcIp;
    Qel::Map<Vorin::IpAndPort, Reason> Hardware::SflowAccel::SflowAccelCollectorStatus::*states;
    Qel::Map<L3::VrfName, Sflow::VlanEthAddr> Sflow::VrfVlanSelectorStatus::*vrfVlan;
    std::map<L3::VrfName, Sflow::VlanEthAddr> SflowAccelCollectorSm::*collectorVlan;
  };
  static const Family v4;
  static const Family v6;

  void handleInitialized();
  /// The agent address that an earlier run recorded, taken up again if its VRF can still supply it.
  void restoreAgentIp();
  void handleHostName(const Family& family, const L3::VrfName& vrf, const Pelto::String& hostName, bool enable);
  void handleVrf(const Family& family, const L3::VrfName& vrf, bool enable);
  void handleVlan(const Family& family, const L3::VrfName& vrf);
  /// A collector of the VRF changed, came or went under `hostName`.
  void handleCollector(const Family& family, const L3::VrfName& vrf, const Pelto::String& hostName);
  /// Another VRF than `vrf` that hands `info` over still, if any: collectors of two VRFs that give one `CollectorInfo`
  /// share its entry.
  std::optional<L3::VrfName> otherHolder(const Family& family, const L3::VrfName& vrf, const CollectorInfo& info) const;

  void collectorVrfIs(const L3::VrfName& vrf);
  void agentIpAddrDel();
  void stateIs(const Family& family, const L3::VrfName& vrf, const Vorin::IpAndPort& collector, Reason reason);
  Reason state(const Family& family, const L3::VrfName& vrf, const Vorin::IpAndPort& collector) const;
  Pelto::Ptr<Sflow::SflowVrfStatus> localSflowVrfStatus(const L3::VrfName& vrf) const;
  Pelto::Ptr<Sflow::SflowVrfStatus> localSflowVrfStatusIs(const L3::VrfName& vrf);

  const Pelto::Ptr<const Sflow::Status> sflowStatus_;
  const Pelto::Ptr<const Sflow::VrfVlanSelectorStatus> vrfVlanStatus_;
  const Pelto::Ptr<SflowCollectorInfo> sflowCollectorInfo_;
  const Pelto::Ptr<Hardware::Duve::SflowAccelPPMapping> sflowPPMapping_;
  const Pelto::Ptr<Hardware::SflowAccel::Status> sflowAccelStatus_;

  /// Per VRF, its collectors as they were taken into account, and the source addresses they were handed over with.
  std::map<L3::VrfName, Pelto::Ptr<Sflow::SflowVrfStatus>> localSflowVrfStatus_;
  /// The VLAN entry with which each VRF's collectors of a family were handed over, so that their removal names the
  /// same collectors.
  std::map<L3::VrfName, Sflow::VlanEthAddr> collectorVlan_;
  std::map<L3::VrfName, Sflow::VlanEthAddr> collectorV6Vlan_;
  bool ip6CollectorInUse_ = false;
  bool sflowAccelEnabled_ = false;
  /// Set while the machine goes: no new agent address is chosen then.
  bool retired_ = false;
  Qel::ReactorPerEntry<L3::VrfName, Sflow::SflowVrfStatus, NestedSm_SflowVrfStatus> sflowVrfStatus_{*this};
};

}  // namespace Hardware::Duve::Mivo
