// The stages that follow the ports behind the sources: system port ids, LAG members and policy bindings.

#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/PolicyMap.h"

namespace Hardware::Duve::Mivo {

namespace {

/// A port that is listed with this id has left its LAG.
constexpr LagMemberId noMember = 256;

bool hasLeft(std::optional<LagMemberId> memberId) { return memberId.value_or(noMember) == noMember; }

}  // namespace

void TapAggForwardingSm::eventToSystemPhyPortIdSourceStream(IntfId intfId, Maybe<SystemPhyPortId> sppid) {
  TRACE(7, "systemPhyPortIdSourceStream = from( duveStatus.systemPhyPortId[] ): intfId={} sppid={}", intfId, sppid);
  TRACE(5, "systemPhyPortIdSourceStream {}", intfId);
  const Maybe<SystemPhyPortId> oldSppid = local_.sppidCache.get(intfId);
  if (sppid) {
    into("sppidCache[ intfId ]", intfId).write(local_.sppidCache, sppid);
  }
  const String tapPort = intfId.stringValue();
  // A member of a tap LAG sends to the LAG's group: its id, which comes and goes with its FAP, is the group's too.
  if (const IntfId lag = helper_->getParentLag(intfId)) {
    const String lagName = lag.stringValue();
    if (const Maybe<ComponentKey> lagKey = fwdInfo_->componentSourceKeyMap.get(lagName)) {
      reconcileSourcePort(*lagKey, lagName, intfId, sppid, oldSppid);
    }
  }
  reconcilePolicyPort(intfId, sppid, oldSppid);
  const Maybe<ComponentKey> key = fwdInfo_->componentSourceKeyMap.get(tapPort);
  if (!filter(key.has_value(), "fwdInfo.componentSourceKeyMap[ tapPort ]")) {
    return;
  }
  reconcileSourcePort(*key, tapPort, intfId, sppid, oldSppid);
}

// A port bound to a policy sends to the groups of the policy's classes, whose records list its id while it has one:
// the id goes and comes with the port's FAP.
void TapAggForwardingSm::reconcilePolicyPort(IntfId intfId, Maybe<SystemPhyPortId> sppid,
                                             Maybe<SystemPhyPortId> oldSppid) {
  const Maybe<Policy> policy = policyOfPort_.peek(intfId);
  if (!policy) {
    return;
  }
  if (oldSppid && oldSppid != sppid) {
    const auto pmap = (policy->isIvrel ? ivrelConfig_ : pmapConfig_)->pmap(policy->name);
    const IntfId holder = duveStatus_->sppidToIntfId(*oldSppid);
    for (const String& className :
         pmap && pmap->currCfg() ? pmap->currCfg()->classAction.keys() : std::vector<String>{}) {
      const DestinationPtr record =
          mivoStatus_->destination(helper_->groupId(helper_->pmapGroupName(policy->name, className, policy->isIvrel)));
      // The id may have gone to another of the group's ports since.
      if (record && (!holder || holder == intfId || !sendsTo(*record, holder))) {
        writeSourcePort("destination.source[ orDefault( oldSppid ) ]", record, *oldSppid, false);
      }
    }
  }
  if (sppid) {
    joinPolicy(intfId, *policy);
  }
}

// `source` is the port itself or its LAG; the group allocator is given the port, as for a LAG member that comes.
void TapAggForwardingSm::reconcileSourcePort(const ComponentKey& key, const String& source, IntfId intfId,
                                             Maybe<SystemPhyPortId> sppid, Maybe<SystemPhyPortId> oldSppid) {
  const DestinationPtr record = mivoStatus_->destination(helper_->groupId(source));
  if (record && (!sppid || (oldSppid && oldSppid != sppid))) {
    const SystemPhyPortId stale = oldSppid.value_or(SystemPhyPortId());
    // The id may have gone to another of the group's ports since.
    if (const IntfId holder = duveStatus_->sppidToIntfId(stale); holder == intfId || !sendsTo(*record, holder)) {
      writeSourcePort("destination.source[ orDefault( oldSppid ) ]", record, stale, false);
    }
    into("destinationSourceUpdated").write(local_.destinationSourceUpdated, true);
  }
  eventToGroupAllocatorInputStream(key, intfId.stringValue(), false);
}

void TapAggForwardingSm::eventToLagMemberIdStream(IntfId lagIntfId, IntfId memberIntfId,
                                                  Maybe<LagMemberId> maybeLagMemberId) {
  TRACE(
      7,
      "lagMemberIdStream = from( lagStatus.lagStatus[].memberId[] ): lagIntfId={} memberIntfId={} maybeLagMemberId={}",
      lagIntfId, memberIntfId, maybeLagMemberId);
  eventToLagMemberUpdateDefaultForwardingStream(lagIntfId, memberIntfId, hasLeft(maybeLagMemberId));
}

void TapAggForwardingSm::eventToComponentSourceKeyMapStream(const String& source, const Maybe<ComponentKey>& maybeKey) {
  TRACE(7, "componentSourceKeyMapStream = from( fwdInfo.componentSourceKeyMap[] ): source={} maybeKey={}", source,
        maybeKey);
  if (filter(helper_->isLagIntfName(source), "helper.isLagIntfName( source )")) {
    eventToLagMemberUpdateDefaultForwardingStream(IntfId(source), IntfId(), !maybeKey || *maybeKey == ComponentKey());
  }
}

// Without a member it speaks of all that the LAG has.
void TapAggForwardingSm::eventToLagMemberUpdateDefaultForwardingStream(IntfId lagIntfId, IntfId maybeMemberIntfId,
                                                                       bool lagMemberDeleted) {
  TRACE(7,
        "lagMemberUpdateDefaultForwardingStream = merge( lagMemberIdStream, componentSourceKeyMapStream ): "
        "lagIntfId={} maybeMemberIntfId={} lagMemberDeleted={}",
        lagIntfId, maybeMemberIntfId, lagMemberDeleted);
  TRACE(5, "lagMemberUpdateDefaultForwardingStream {} {} {}", lagIntfId, maybeMemberIntfId, lagMemberDeleted);
  const Maybe<ComponentKey> key = fwdInfo_->componentSourceKeyMap.get(lagIntfId.stringValue());
  const auto lag = lagStatus_->lagStatus(lagIntfId);
  if (!filter(key.has_value(), "maybeKey") ||
      !filter(maybeMemberIntfId || lag, "( maybeMemberIntfId || lagStatus.lagStatus[ lagIntfId ] )")) {
    return;
  }
  const auto send = [&](IntfId member) {
    TRACE(7, "Line 413: merge( oyx_pipeline3, oyx_pipeline4 ): memberIntfId={} lagMemberDeleted={} maybeKey={}", member,
          lagMemberDeleted, key);
    TRACE(5, "lagMemberUpdateDefaultForwardingStream lag member {}", member);
    eventToGroupAllocatorInputStream(*key, member.stringValue(), lagMemberDeleted);
  };
  if (maybeMemberIntfId) {
    TRACE(7,
          "Line 413: merge( lagMemberUpdateDefaultForwardingStream ): maybeMemberIntfId={} lagMemberDeleted={} "
          "maybeKey={}",
          maybeMemberIntfId, lagMemberDeleted, key);
    send(maybeMemberIntfId);
  } else {
    TRACE(7, "Line 413: merge( lagMemberUpdateDefaultForwardingStream ): lagIntfId={} lagMemberDeleted={} maybeKey={}",
          lagIntfId, lagMemberDeleted, key);
    flatten("( *lagStatus.lagStatus[ lagIntfId ] ).memberId", lag->memberId, send);
  }
}

void TapAggForwardingSm::eventToLagMemberPolicyStream(IntfId lagIntfId, IntfId memberIntfId,
                                                      Maybe<LagMemberId> maybeLagMemberId) {
  TRACE(7,
        "lagMemberPolicyStream = from( lagStatus.lagStatus[].memberId[] ): lagIntfId={} memberIntfId={} "
        "maybeLagMemberId={}",
        lagIntfId, memberIntfId, maybeLagMemberId);
  TRACE(5, "lagMemberPolicyStream: {} {}", lagIntfId, memberIntfId);
  const Maybe<String> ivrel = ivrelTapAggIntfConfig_->intf.get(lagIntfId);
  const Maybe<String> pmap = pmapTapAggIntfConfig_->intf.get(lagIntfId);
  if (filter(ivrel || pmap, "( maybeIvrelPolicyName || maybePmapPolicyName )")) {
    TRACE(5, "lagMemberPolicyStream: deleted: {}", hasLeft(maybeLagMemberId));
    eventToTapAggIntfConfigStream(memberIntfId, ivrel ? ivrel : pmap, ivrel.has_value(), hasLeft(maybeLagMemberId));
  }
}

void TapAggForwardingSm::eventToTapAggIntfConfigPolicyMapStream(IntfId tapPort, const Maybe<String>& maybePolicyName) {
  TRACE(7, "tapAggIntfConfigPolicyMapStream = from( pmapTapAggIntfConfig.intf[] ): tapPort={} maybePolicyName={}",
        tapPort, maybePolicyName);
  handleBinding(tapPort, maybePolicyName, false);
}

void TapAggForwardingSm::eventToTapAggIntfConfigIvrelStream(IntfId tapPort, const Maybe<String>& maybePolicyName) {
  TRACE(7, "tapAggIntfConfigIvrelStream = from( ivrelTapAggIntfConfig.intf[] ): tapPort={} maybePolicyName={}", tapPort,
        maybePolicyName);
  handleBinding(tapPort, maybePolicyName, true);
}

void TapAggForwardingSm::handleBinding(IntfId intfId, const Maybe<String>& maybePolicyName, bool isIvrel) {
  auto& bindings = isIvrel ? ivrelBinding_ : pmapBinding_;
  if (maybePolicyName) {
    bindings[intfId] = *maybePolicyName;
  } else {
    bindings.erase(intfId);
  }
  eventToTapAggIntfConfigStream(intfId, maybePolicyName, isIvrel, false);

  // A LAG's traffic enters on its members.
  if (const auto lag = lagStatus_->lagStatus(intfId)) {
    const Maybe<Policy> policy = boundPolicy(intfId);
    for (const auto& [member, memberId] : lag->memberId) {
      eventToTapAggIntfConfigStream(member, policy ? Maybe<String>(policy->name) : std::nullopt,
                                    policy ? policy->isIvrel : isIvrel, hasLeft(memberId));
    }
  }
}

// A port follows one policy, whatever order its bindings came in: the element only says that it may have changed.
void TapAggForwardingSm::eventToTapAggIntfConfigStream(IntfId tapPort, const Maybe<String>& maybePolicyName,
                                                       bool isIvrel, bool lagMemberDeleted) {
  TRACE(7,
        "tapAggIntfConfigStream = merge( tapAggIntfConfigPolicyMapStream, tapAggIntfConfigIvrelStream, "
        "tapAggPolicyConfigPmapStream, tapAggPolicyConfigIvrelStream, lagMemberPolicyStream ): tapPort={} "
        "maybePolicyName={} isIvrel={} lagMemberDeleted={}",
        tapPort, maybePolicyName, isIvrel, lagMemberDeleted);
  TRACE(5, "tapAggIntfConfigStream {} {}", tapPort, maybePolicyName);
  const Maybe<Policy> policy = portPolicy(tapPort, lagMemberDeleted);
  if (const Maybe<Policy> lastPolicy = policyOfPort_.exchange(tapPort, policy)) {
    leavePolicy(tapPort, *lastPolicy, lagMemberDeleted);
  }
  if (filter(policy.has_value(), "maybePolicyName")) {
    joinPolicy(tapPort, *policy);
  }
}

// A traffic policy goes before a policy map.
std::optional<TapAggForwardingSm::Policy> TapAggForwardingSm::boundPolicy(IntfId intfId) const {
  for (const bool isIvrel : {true, false}) {
    const auto& bindings = isIvrel ? ivrelBinding_ : pmapBinding_;
    if (const auto binding = bindings.find(intfId); binding != bindings.end()) {
      return Policy{binding->second, isIvrel};
    }
  }
  return std::nullopt;
}

// A LAG's traffic enters on its members, so a member takes its LAG's policy; its own serves while the LAG has none.
std::optional<TapAggForwardingSm::Policy> TapAggForwardingSm::portPolicy(IntfId tapPort, bool lagMemberDeleted) const {
  if (const IntfId lag = lagMemberDeleted ? IntfId() : helper_->getParentLag(tapPort)) {
    if (const Maybe<Policy> ofLag = boundPolicy(lag)) {
      return ofLag;
    }
  }
  return boundPolicy(tapPort);
}

void TapAggForwardingSm::leavePolicy(IntfId tapPort, const Policy& policy, bool lagMemberDeleted) {
  if (const auto ports = groupComponentMap_->policySource(policy.name)) {
    policyTapPortOutput_.seenIs(policy.name, tapPort);
    into("groupComponentMap.policySource[ lastPolicyName ].tapPort[ tapPort ]", policy.name, tapPort)
        .write(ports->tapPort, false);
    if (ports->tapPort.empty()) {
      groupComponentMap_->policySourceDel(policy.name);
    }
  }
  const auto pmap = (policy.isIvrel ? ivrelConfig_ : pmapConfig_)->pmap(policy.name);
  if (!filter(pmap != nullptr, "maybeLastPmap") || !filter(pmap->currCfg() != nullptr, "lastPmap.currCfg")) {
    return;
  }
  flatten("( *lastPmap.currCfg ).classAction", pmap->currCfg()->classAction, [&](const String& className) {
    const String groupName = helper_->pmapGroupName(policy.name, className, policy.isIvrel);
    const DestinationPtr record = mivoStatus_->destination(helper_->groupId(groupName));
    // A member that leaves its LAG still sends to the record if it is a source in its own right.
    if (filter(record != nullptr, "maybeDestination") && !sendsTo(*record, tapPort, !lagMemberDeleted)) {
      writeSourcePort("lastDestination.source[ sppid ]", record, helper_->sppid(tapPort), false);
    }
  });
}

// A record that is made later finds the port in `policySource`.
void TapAggForwardingSm::joinPolicy(IntfId tapPort, const Policy& policy) {
  policyTapPortOutput_.seenIs(policy.name, tapPort);
  into("groupComponentMap.policySource[ orDefault( maybePolicyName ) ].tapPort[ tapPort ]", policy.name, tapPort)
      .write(groupComponentMap_->policySourceIs(policy.name)->tapPort, true);

  const auto pmap = (policy.isIvrel ? ivrelConfig_ : pmapConfig_)->pmap(policy.name);
  if (!filter(pmap != nullptr, "maybePmap") || !filter(pmap->currCfg() != nullptr, "pmap.currCfg")) {
    return;
  }
  const SystemPhyPortId sppid = helper_->sppid(tapPort);
  flatten("( *pmap.currCfg ).classAction", pmap->currCfg()->classAction, [&](const String& className) {
    const String groupName = helper_->pmapGroupName(policy.name, className, policy.isIvrel);
    const GroupId groupId = helper_->groupId(groupName);
    TRACE(5, "tapAggIntfConfigStream {} => group {}", groupName, groupId);
    const DestinationPtr record = mivoStatus_->destination(groupId);
    if (filter(record != nullptr, "maybeDestination")) {
      writeSourcePort("destination.source[ sppid ]", record, sppid, sppid.valid());
    }
  });
}

// The reverse of `getSourceIntfs`, so that the cost does not grow with the group.
bool TapAggForwardingSm::sendsTo(const Destination& record, IntfId intfId, bool viaLag) const {
  const IntfId lag = viaLag ? helper_->getParentLag(intfId) : IntfId();
  if (record.groupNameSetHas(intfId.stringValue()) || (lag && record.groupNameSetHas(lag.stringValue()))) {
    return true;
  }
  const Maybe<Policy> policy = policyOfPort_.peek(intfId);
  if (!policy) {
    return false;
  }
  const String classPrefix = helper_->pmapGroupName(policy->name, "", policy->isIvrel);
  return record.groupNameSet.keyFrom(classPrefix).value_or("").starts_with(classPrefix);
}

}  // namespace Hardware::Duve::Mivo
