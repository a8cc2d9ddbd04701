/*
 * Answers the lookups that TAP components need: attributes of a policy's group, the system port
 * and FAP of an interface, the tap ports that feed a group, and the destination of a one-member
 * group. Attributes are found by taking the group's name apart to reach a class action and, within
 * it, a named action set; a missing class yields a default value. Port lookups read the system
 * status and fall back on two caches, so a port that has left the map keeps its last answer.
 * updateToolIntfCache replaces remembered system ports with the present ones. portToLag needs its
 * delegate set first.
 */
#include "DuveMivo/multicast/TapAggUtils.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/ToolGroup.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggUtils");

namespace Hardware::Duve::Mivo {
namespace {

using PolicyMap::ClassAction;
using PolicyMap::NamedActionSet;

/// Remembers and answers `current` if it is valid; otherwise answers what is remembered.
template <class Id>
Id lastKnown(std::map<Vorin::IntfId, Id>& cache, Vorin::IntfId intf, Id current) {
  // Example: after a reading of 7, an invalid reading still answers 7, and a reading of 9 replaces
  // it. An invalid reading stores nothing, so an interface that has not been seen yet gets no
  // entry here.
  if (current.valid()) {
    return cache[intf] = current;
  }
  const auto cached = cache.find(intf);
  return cached == cache.end() ? Id() : cached->second;
}

}  // namespace

// Null if the name holds fewer than two '%' signs, such as "a%b", since it cannot then enclose a
// policy name and end in a class name. The feature type read from the name picks which of the two
// policy configurations is searched.
Pelto::Ptr<const ClassAction> TapAggUtils::getPmapGroupClassAction(const Pelto::String& groupName) const {
  if (std::ranges::count(groupName, '%') < 2) {
    return nullptr;
  }
  const bool trafficPolicy = TapAgg::featureTypeOf(groupName) == TapAgg::PolicyFeatureType::trafficPolicy;
  const auto& policies = trafficPolicy ? in_.tapAggIvrelPmapTypeConfig : in_.tapAggPmapTypeConfig;
  return policies->classAction(TapAgg::enclosedPolicyName(groupName), TapAgg::lastName(groupName));
}

// The class action must not be null, as it is dereferenced at once; groupAttribute checks that
// beforehand. The result is null if the class has no action sets.
Pelto::Ptr<const NamedActionSet> TapAggUtils::getNamedActionSet(const Pelto::String& groupName,
                                                                const Pelto::Ptr<const ClassAction>& classAction) {
  const auto sets = classAction->action<PolicyMap::ActionSet>();
  return sets ? sets->namedActionSet(isActionSetGroupName(groupName) ? TapAgg::lastName(groupName) : "") : nullptr;
}

// Serves the three getters below, each of which passes the ClassAction method to call. The name is
// first reduced to its class, so an action set's group finds the class that holds it. The method
// receives a null action set if there is none and has to cope with that. The raw pointer is good
// for the call, because the temporary that owns it lives until the expression ends.
template <class T>
T TapAggUtils::groupAttribute(const Pelto::String& groupName,
                              T (ClassAction::*attribute)(const NamedActionSet*) const) const {
  const auto classAction = getPmapGroupClassAction(TapAgg::getPmapCmapName(groupName));
  return classAction ? ((*classAction).*attribute)(getNamedActionSet(groupName, classAction).get()) : T{};
}

Bridging::IdentityTuple TapAggUtils::getPmapGroupVlanId(const Pelto::String& groupName) const {
  return groupAttribute(groupName, &ClassAction::identityTag);
}

Bridging::Dot1qStrip TapAggUtils::getPmapGroupDot1qStripMode(const Pelto::String& groupName) const {
  return groupAttribute(groupName, &ClassAction::dot1qStrip);
}

Vorin::EthAddrTuple TapAggUtils::getPmapGroupMacAddress(const Pelto::String& groupName) const {
  return groupAttribute(groupName, &ClassAction::macAddress);
}

// Looks the name up as it stands, without reducing it to its class as groupAttribute does.
Bridging::Input::TapHeaderRemove TapAggUtils::getPmapGroupHeaderRemove(const Pelto::String& groupName) const {
  const auto classAction = getPmapGroupClassAction(groupName);
  return classAction ? classAction->headerRemove() : Bridging::Input::TapHeaderRemove{};
}

// The directory can hold entities of other types, which the cast turns into null and the loop
// passes over. The first entry with the wanted feature wins.
Pelto::Ptr<const TapAgg::PmapGroupConfig> TapAggUtils::getPmapGroupConfig(TapAgg::PolicyFeatureType feature) const {
  for (const auto& [name, entity] : in_.tapAggPmapGroupConfigDir->entityPtr) {
    const auto config = std::dynamic_pointer_cast<const TapAgg::PmapGroupConfig>(entity);
    if (config && config->featureType() == feature) {
      return config;
    }
  }
  return nullptr;
}

// The answer can be older than the port map, so a valid result does not prove that the port is
// still present. It is invalid if the port has not been seen, or if a cache update found it gone.
SystemPhyPortId TapAggUtils::sppidForIntf(Vorin::IntfId intf) const {
  const SystemPhyPortId port = lastKnown(sppidCache_, intf, in_.smcd->duveSystemStatus()->systemPhyPortId(intf));
  if (!port.valid()) {
    TRACE(3, "Cannot find SystemPhyPortId for {}", intf);
  }
  return port;
}

FapId TapAggUtils::fapIdForIntf(Vorin::IntfId intf) const {
  // Goes through sppidForIntf, so the port map is asked with the remembered system port if the
  // current one is missing. The FAP found is then remembered in a cache of its own.
  const FapId fap = lastKnown(fapIdCache_, intf, in_.smcd->duveSystemStatus()->portMap(sppidForIntf(intf)).fapId);
  if (!fap.valid()) {
    TRACE(3, "Cannot find FapId for {}", intf);
  }
  return fap;
}

// The cache holds the ports that the groups have asked for (tool ports, tap ports, the ports of a policy and its LAGs'
// members, the tap members of TAP tunnels), and all of them are taken anew: one whose FAP has left is bound nowhere, as
// at a start, which never saw its system port.
void TapAggUtils::updateToolIntfCache() {
  // Assigns directly instead of through lastKnown, so an invalid reading overwrites the old one.
  // Only values change, not keys, which keeps the iteration valid.
  for (auto& [intf, sppid] : sppidCache_) {
    sppid = in_.smcd->duveSystemStatus()->systemPhyPortId(intf);
  }
}

void TapAggUtils::updateToolIntfCache(Vorin::IntfId intf) {
  // Creates the entry if there is none, even with an invalid port, so that later runs of the
  // overload above take it in.
  sppidCache_[intf] = in_.smcd->duveSystemStatus()->systemPhyPortId(intf);
}

// The delegate comes from portToLagDelegateIs. Before that call the answer is the empty interface,
// with a trace.
Vorin::IntfId TapAggUtils::portToLag(Vorin::IntfId intf) const {
  if (!portToLagDelegate_) {
    TRACE(0, "Internal error: portToLag of {} without a delegate", intf);
    return {};
  }
  return portToLagDelegate_(intf);
}

bool TapAggUtils::tcamSupportsSinglePortDest() const {
  TRACE(7, "tcamSupportsSinglePortDest");
  const Status& status = *in_.smcd->duveSystemStatus();
  if (!isFapTypeSupported(status, fapTypeJericho2)) {
    return false;
  }
  // One FAP without the action is enough for a no, since the answer has to hold for the whole TAP
  // mask.
  const SchanAccel::Fapmask faps = getTapAggFapmask(status, *in_.tapAggCliConfig);
  for (const FapId fap : faps.fapIds()) {
    if (!ZavaRureraLib::tcamAllTapAggSupportsOutlifAction(fap)) {
      TRACE(5, "FAP {} doesn't have outlif action, using mcast for single port destinations", fap);
      return false;
    }
  }
  // An empty mask passes the loop without a single check, so it is turned into false here: with no
  // TAP FAP, nothing has shown that the action exists.
  return !faps.empty();
}

Pelto::Ptr<VazaVivo::TcamDbStatusInterface> TapAggUtils::tcamDbStatusInterface() {
  return VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface();
}

}  // namespace Hardware::Duve::Mivo

namespace Hardware::Duve::Mivo {

// Tries the interface's own settings first and then treats it as a LAG of the group, hardware LAGs
// before software ones. The LAG maps lead from the LAG to the member whose settings stand for it.
// The interface must be valid. The result can also be null if that member has no settings itself.
Pelto::Ptr<const VaveZirUze::ToolPortConfig> TapAggUtils::getToolPortCfg(const ToolGroup& group,
                                                                         Vorin::IntfId intf) const {
  QEL_ASSERT_AS(intf, "intfId && \"must be a valid interface\"");
  const MivoStatus& status = *in_.smcd->status();
  if (const Pelto::Ptr<VaveZirUze::ToolPortConfig> config = status.toolPort(intf)) {
    return config;
  }
  TRACE(9, "getToolPortCfg toolPortCfg not found for {}", intf);
  const Vorin::IntfId* member = group.hwLag.find(intf);
  if (!member) {
    member = group.swLag.find(intf);
  }
  if (!member) {
    TRACE(0, "Internal error: getToolPortCfg of {}, which is no member of group {}", intf, group.name());
    return nullptr;
  }
  // A LAG that maps to itself has no member to ask.
  if (*member == intf) {
    TRACE(9, "getToolPortCfg {} is a LAG with no member", intf);
    return nullptr;
  }
  return status.toolPort(*member);
}

// Reduces the name to its class first, so a class's group and its action sets' groups give equal
// results. No configuration is read, hence it can be static.
TapAggUtils::GroupPolicy TapAggUtils::policyOfGroup(const Pelto::String& groupName) {
  const Pelto::String classGroup = TapAgg::getPmapCmapName(groupName);
  return {.feature = TapAgg::featureTypeOf(classGroup), .policy = TapAgg::enclosedPolicyName(classGroup)};
}

Pelto::Ptr<IntfIdList> TapAggUtils::getTapPortsForGroup(const ToolGroup& group) const {
  const Pelto::Ptr<IntfIdList> ports = intfIdListFactory();
  for (const auto& [intf, config] : in_.smcd->status()->tapPort) {
    // Tap ports that name this group as their default come first. If there is even one, the policy
    // bindings below are not consulted.
    if (config->groupId() == group.groupId()) {
      ports->intfIs(intf, true);
    }
  }
  if (!ports->intf.empty()) {
    return ports;
  }
  const auto [feature, policy] = policyOfGroup(group.name());
  const bool trafficPolicy = feature == TapAgg::PolicyFeatureType::trafficPolicy;
  const PolicyMap::IntfConfig& bindings = trafficPolicy ? *in_.tapAggIvrelIntfConfig : *in_.tapAggIntfConfig;
  for (const auto& [intf, bound] : bindings.intf) {
    if (bound != policy) {
      continue;
    }
    if (Vorin::PortChannelIntfId::isPortChannelIntfId(intf)) {
      // A LAG is replaced by its members: a port channel with members A and B adds A and B, not
      // itself. One without a member list adds nothing. The list is keyed by interface, so a port
      // reached twice appears once.
      if (const Pelto::Ptr<Nox::NoxLagPortList> members = in_.smcd->lagToPort(intf)) {
        for (const Vorin::IntfId member : members->port) {
          ports->intfIs(member, true);
        }
      }
    } else {
      ports->intfIs(intf, true);
    }
  }
  return ports;
}

bool TapAggUtils::isForTapTunnel(const ToolGroup& group) const {
  // The presence of the group id decides, whatever interface is stored under it.
  // writeOutDestinationProfile reads that interface after a yes.
  return in_.smcd->helperStatus()->tapTunnelGroupId.has(group.groupId());
}

// Meant for a group with one member; with more, the first in the list's order is taken and the
// others are ignored. An empty group gives a default DestinationId and a trace.
DestinationId TapAggUtils::singleDestinationForGroup(const ToolGroup& group) const {
  const Pelto::Ptr<IntfIdList> members = group.memberListForComp(*this);
  if (members->intf.empty()) {
    TRACE(0, "Internal error: singleDestinationForGroup of group {}, which has no member", group.name());
    return DestinationId();
  }
  const Vorin::IntfId first = members->intf.begin()->first;
  // A LAG has a destination number of its own, so this lookup comes before the one for a system
  // port. The latter reads the status directly, without the cache, so a port that has left is not
  // answered from memory.
  if (const LagDestId* lag = in_.smcd->lagDestId.find(first)) {
    return DestinationId(lag->lagNumber);
  }
  return DestinationId(DestinationId::idTypeSysPort, in_.smcd->duveSystemStatus()->systemPhyPortId(first).value());
}

}  // namespace Hardware::Duve::Mivo
