#pragma once

#include <functional>

#include "DuveMivo/multicast/IntfIdList.h"
#include "platform/duve/DestinationId.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/VaveZirUze.h"

namespace Qel {
struct Dir;
}

namespace VazaVivo {
class TcamDbStatusInterface;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class ToolGroup;

using TapAgg::isActionSetGroupName;

inline Bridging::Dot1qStrip computeDot1qStrippingMode(PolicyMap::StripHeaderInfo info) { return info.dot1qStrip(); }

/// The lookups that the TAP components share: what a policy's group asks for, where a port lives in the chips, and what
/// the TCAMs can do. It only reads, apart from remembering where ports were last seen.
class TapAggUtils : public Pelto::Node {
 public:
  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIntfConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIvrelIntfConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> tapAggPmapTypeConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> tapAggIvrelPmapTypeConfig;
    Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir;

    QEL_FIELDS(smcd, tapAggCliConfig, tapAggIntfConfig, tapAggIvrelIntfConfig, tapAggPmapTypeConfig,
               tapAggIvrelPmapTypeConfig, tapAggPmapGroupConfigDir);
  };
  using PortToLag = std::function<Vorin::IntfId(Vorin::IntfId)>;

  explicit TapAggUtils(Inputs inputs) : in_(std::move(inputs)) {}

  const Inputs& inputs() const { return in_; }

  // Policy groups, by the names of TapAggNames.h. What is not configured is null or zero.
  static bool isPmapCmapGroupName(const Pelto::String& name) { return TapAgg::isPolicyClass(name); }
  Pelto::Ptr<const PolicyMap::ClassAction> getPmapGroupClassAction(const Pelto::String& groupName) const;
  static Pelto::Ptr<const PolicyMap::NamedActionSet> getNamedActionSet(
      const Pelto::String& groupName, const Pelto::Ptr<const PolicyMap::ClassAction>& classAction);
  Bridging::IdentityTuple getPmapGroupVlanId(const Pelto::String& groupName) const;
  Bridging::Dot1qStrip getPmapGroupDot1qStripMode(const Pelto::String& groupName) const;
  Vorin::EthAddrTuple getPmapGroupMacAddress(const Pelto::String& groupName) const;
  /// Only a class has one; an action set does not inherit it.
  Bridging::Input::TapHeaderRemove getPmapGroupHeaderRemove(const Pelto::String& groupName) const;
  Pelto::Ptr<const TapAgg::PmapGroupConfig> getPmapGroupConfig(TapAgg::PolicyFeatureType feature) const;
  /// The policy from whose interfaces a group sends, read from the group's name alone: a class's group and the groups
  /// of its action sets are the class's policy's, whether that holds the class or not. Another group's is empty.
  struct GroupPolicy {
    TapAgg::PolicyFeatureType feature;
    Pelto::String policy;
    bool operator==(const GroupPolicy&) const = default;
  };
  static GroupPolicy policyOfGroup(const Pelto::String& groupName);

  // Ports. One that has left the port map is answered for as it was last seen, until the cache is taken anew.
  SystemPhyPortId sppidForIntf(Vorin::IntfId intf) const;
  FapId fapIdForIntf(Vorin::IntfId intf) const;
  /// Takes the system port of every port that it has answered for anew, forgetting those that have gone.
  void updateToolIntfCache();
  /// The same for one port that has just become a tool port: what was remembered of it from before, while it was
  /// something else, may be of a FAP that has gone since.
  void updateToolIntfCache(Vorin::IntfId intf);

  // Tool groups.
  /// The settings of a member of the group; a LAG's are those of its designated member. Null for a LAG without one.
  Pelto::Ptr<const VaveZirUze::ToolPortConfig> getToolPortCfg(const ToolGroup& group, Vorin::IntfId intf) const;
  /// The tap ports whose traffic reaches the group: those whose default group it is, else those of the policy that
  /// it is a group of, with a LAG's members for the LAG. A new list, the caller's.
  Pelto::Ptr<IntfIdList> getTapPortsForGroup(const ToolGroup& group) const;
  /// Whether the group serves a TAP tunnel.
  bool isForTapTunnel(const ToolGroup& group) const;
  /// Where the group's one member is: its LAG or its system port.
  DestinationId singleDestinationForGroup(const ToolGroup& group) const;

  void portToLagDelegateIs(PortToLag delegate) { portToLagDelegate_ = std::move(delegate); }
  Vorin::IntfId portToLag(Vorin::IntfId intf) const;

  // The system.
  static Pelto::String mcastClientName() { return "DuveMivo-TapAgg-Mcast-Client"; }
  static constexpr U32 getMaxExternalFrameSizeTapAgg() { return 10240; }
  static constexpr bool isTapTruncationEnabled(U32 size) {
    return size != 0 && size != getMaxExternalFrameSizeTapAgg();
  }
  /// Whether the TCAM of every TAP FAP can forward to one port through an outlif, without a multicast group.
  bool tcamSupportsSinglePortDest() const;
  static Pelto::Ptr<VazaVivo::TcamDbStatusInterface> tcamDbStatusInterface();

 private:
  template <class T>
  T groupAttribute(const Pelto::String& groupName,
                   T (PolicyMap::ClassAction::*attribute)(const PolicyMap::NamedActionSet*) const) const;

  const Inputs in_;
  PortToLag portToLagDelegate_;
  mutable std::map<Vorin::IntfId, FapId> fapIdCache_;
  mutable std::map<Vorin::IntfId, SystemPhyPortId> sppidCache_;
};

}  // namespace Hardware::Duve::Mivo
