/*
 * Keeps in-LIF requests for sub-interfaces that have an sFlow stat code, one for each TCAM that
 * carries the sub-interface. Changes of codes, interfaces, LAG membership and TCAM profile all end
 * in setPolicyIdToIntfInlifFeature, the one place that writes or deletes requests. For a port's
 * sub-interface, `subIntfToTcamId` remembers where the request was made, so that it can be
 * withdrawn after a move. For a LAG, `lagToTcamIdIntfMap` groups the members by TCAM: the first
 * member on a TCAM brings the requests, the last one takes them away.
 */
#include "DuveMivo/sflow/SflowInlifRequestSm.h"

#include <algorithm>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/sflow/SflowFilteredSamplingSmHelpers.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveTunnel.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoSflowSm");

namespace Hardware::Duve::Mivo {
namespace {

using DuveTunnel::InLifFeatureKey;
using DuveTunnel::InLifFeatureRequest;
using VazaVivo::lifSflowSubIntfSampling;

// This file's occurrences do not silence those of the other raisers.
const Qel::LogHandle featureNotSupported = TCAM_FEATURE_NOT_SUPPORTED;

/// The policy names the sub-interface's code.
constexpr U32 policyIdOf(U32 statCode) { return 2 * statCode + 1; }

}  // namespace

SflowInlifRequestSm::SflowInlifRequestSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.smcd->intf, &SflowInlifRequestSm::handleIntfStatusChange);
  watch(in_.smcd->portToLag, &SflowInlifRequestSm::handlePortToLag);
  watch(in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode, &SflowInlifRequestSm::handleSubIntfStatCode);
  // The status is optional. Without it requests are made just the same, and only the tracing of
  // responses is lost.
  if (in_.intfLifFeatureStatus) {
    watch(in_.intfLifFeatureStatus->response, &SflowInlifRequestSm::handleInLifFeatureStatus);
  }
  watch(in_.smcd->duveSystemStatus()->tcamKeyVersion, &SflowInlifRequestSm::handleTcamKeyVersion);
  handleInitialized();
  // Attaching to the Duve status is a change of its own.
  handleTcamKeyVersion();
}

SflowInlifRequestSm::~SflowInlifRequestSm() = default;

void SflowInlifRequestSm::handleInitialized() {
  TRACE(8, "SflowInlifRequestSm: handleInitialized");
  // Collected first and deleted afterwards, since deleting a request inside the loop would change
  // the collection being walked.
  std::vector<InLifFeatureKey> stale;
  // The requests of LAG sub-interfaces are always made again.
  for (const auto& [key, request] : in_.intfLifFeatureConfig->request) {
    // Requests of other features live in the same collection and are passed over.
    if (key.featureType == lifSflowSubIntfSampling &&
        (!in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeHas(key.intf) || onPortChannel(key.intf))) {
      stale.push_back(key);
    } else if (key.featureType == lifSflowSubIntfSampling) {
      // What an earlier run asked stays recorded, so that it goes when the parent turns out to be on another TCAM.
      subIntfToTcamIdIs(key.intf, key.tcamId);
    }
  }
  for (const InLifFeatureKey& key : stale) {
    TRACE(8, "SflowInlifRequestSm: handleInitialized Removing inlif request with subintf {} and tcam id {}", key.intf,
          key.tcamId);
    setPolicyIdToIntfInlifFeature(0, key.intf, key.tcamId, false);
  }
  // Runs after the removals: a LAG sub-interface whose request was just deleted gets it back here
  // for each TCAM with a recorded member. The other way round it would end up without one.
  for (const Vorin::IntfId subIntf : in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode.keys()) {
    handleSubIntfStatCode(subIntf);
  }
}

void SflowInlifRequestSm::handleSubIntfStatCode(Vorin::IntfId subIntf) {
  TRACE(8, "SflowInlifRequestSm: handleSubIntfStatCode Interface: {}", subIntf);
  const auto code = in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode.get(subIntf);
  // A code of 0 neither adds nor removes, so an existing request stays as it is. A missing code is
  // an empty optional, which does not equal 0; it goes on and leads to removal.
  if (code == 0U) {
    TRACE(8, "SflowInlifRequestSm: handleSubIntfStatCode {} has invalid stat code", subIntf);
    return;
  }
  if (onPortChannel(subIntf)) {
    programPortChannelInlif(subIntf, code.value_or(0), code.has_value());
  } else {
    programInlif(subIntf, code.value_or(0), code.has_value(), Vorin::IntfId());
  }
}

void SflowInlifRequestSm::handleIntfStatusChange(Vorin::IntfId intf) {
  TRACE(8, "SflowInlifRequestSm: handleIntfStatusChange Interface: {}", intf);
  // Sub-interfaces are handled through their parent. An interface that is neither a parent of a
  // recorded sub-interface nor a recorded LAG member has no request that could change.
  if (Vorin::SubIntfId::isSubIntfId(intf) || (!intfToSubintfHas(intf) && !memberIntfToLagHas(intf))) {
    return;
  }
  // A change on a member port concerns the sub-interfaces of its LAG, so the LAG takes the port's
  // place.
  const Vorin::IntfId group = memberIntfToLag.get(intf).value_or(intf);
  if (const auto subIntfs = intfToSubintf(group)) {
    // Walks over the keys, because handling a sub-interface whose code is gone removes it from
    // this very set.
    for (const Vorin::IntfId subIntf : subIntfs->intf.keys()) {
      TRACE(8, "SflowInlifRequestSm: handleIntfStatusChange handling subinterface {}", subIntf);
      handleSubIntfStatCode(subIntf);
    }
  }
}

// A full pass is needed as the profile decides whether requests may exist: where the feature is
// gone the pass deletes them, where it has appeared it adds them.
void SflowInlifRequestSm::handleTcamKeyVersion() {
  TRACE(8, "SflowInlifRequestSm: handleTcamKeyVersion TCAM profile changed");
  handleInitialized();
}

void SflowInlifRequestSm::handlePortToLag(Vorin::IntfId port) {
  TRACE(8, "SflowInlifRequestSm: handlePortToLag Interface: {}", port);
  const Status& status = *in_.smcd->duveSystemStatus();
  if (const auto lag = in_.smcd->portToLag.get(port)) {
    TRACE(8, "SflowInlifRequestSm: handlePortToLag {} part of {}", port, *lag);
    const auto subIntfs = intfToSubintf(*lag);
    // The port need not be recorded now: when the LAG gets its first sub-interface with a code,
    // programPortChannelInlif records all members at once.
    if (!subIntfs) {
      TRACE(8,
            "SflowInlifRequestSm: handlePortToLag Requested intf {} is not part of any lagintf which has enabled "
            "sflow on any of its subintf.",
            port);
      return;
    }
    const SystemTcamId tcamId = status.intfIdToSystemTcamId(port);
    const auto lagTcams = lagToTcamIdIntfMap(*lag);
    const auto onTcam = lagTcams ? lagTcams->tcamIdToIntfMap(tcamId) : nullptr;
    // Has to be worked out before the port is recorded below, or the port itself would make its
    // TCAM look served. An entry emptied by forgetMember stays in the map, so an empty one counts
    // as new just like a missing one. If Ethernet1 and Ethernet2 share a TCAM, the first to join
    // finds it new and the second is merely recorded.
    const bool newTcam = !onTcam || onTcam->memberIntf.empty();
    // A port without a TCAM id requests nothing, and is recorded under the null id.
    if (tcamId.valid() && !subIntfs->intf.empty() && newTcam) {
      const auto code = in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode.get(*subIntfs->intf.begin());
      if (code && *code != 0) {
        for (const Vorin::IntfId subIntf : subIntfs->intf.keys()) {
          setPolicyIdToIntfInlifFeature(policyIdOf(*code), subIntf, tcamId, true);
        }
      }
    }
    // Recorded even if nothing was requested, so that forgetMember can find the port later.
    handleLagIdToTcamIdToMemberIntf(*lag, tcamId, true, port);
    return;
  }
  // The common data no longer tells which LAG the port was in; this machine's own record does.
  if (const auto lag = memberIntfToLag.get(port)) {
    forgetMember(port, *lag);
  }
}

void SflowInlifRequestSm::forgetMember(Vorin::IntfId port, Vorin::IntfId lag) {
  // The port is looked for wherever it was recorded: its TCAM id may have gone with its FAP.
  const auto lagTcams = lagToTcamIdIntfMap(lag);
  std::optional<SystemTcamId> tcamId;
  for (const SystemTcamId tcam : lagTcams ? lagTcams->tcamIdToIntfMap.keys() : std::vector<SystemTcamId>()) {
    if (lagTcams->tcamIdToIntfMap(tcam)->memberIntfHas(port)) {
      tcamId = tcam;
    }
  }
  TRACE(8, "SflowInlifRequestSm: handlePortToLag Delete is requested for intf :{} {} on  tcam id: {}", port, lag,
        tcamId);
  // A port found under no TCAM brought no request, and nothing is changed.
  if (!tcamId) {
    return;
  }
  const auto onTcam = lagTcams->tcamIdToIntfMap(*tcamId);
  onTcam->memberIntfDel(port);
  memberIntfToLagDel(port);
  // Other members on the same TCAM still carry the LAG's sub-interfaces, so the requests stay
  // until the last one leaves.
  if (!onTcam->memberIntf.empty()) {
    TRACE(8,
          "SflowInlifRequestSm: handlePortToLag Ignoring the request, as removed member intf is part of same FAP "
          "where other member intfs are already exist {}",
          onTcam->memberIntf.size());
    return;
  }
  if (const auto subIntfs = intfToSubintf(lag)) {
    for (const Vorin::IntfId subIntf : subIntfs->intf.keys()) {
      setPolicyIdToIntfInlifFeature(0, subIntf, *tcamId, false);
    }
  }
}

void SflowInlifRequestSm::handlePortMapVersion() {
  TRACE(8, "SflowInlifRequestSm: handlePortMapVersion");
  const Status& status = *in_.smcd->duveSystemStatus();
  for (const Vorin::IntfId port : memberIntfToLag.keys()) {
    const Vorin::IntfId lag = memberIntfToLag(port);
    // A member whose FAP has gone stays where it was recorded.
    const SystemTcamId tcamId = status.intfIdToSystemTcamId(port);
    const auto lagTcams = lagToTcamIdIntfMap(lag);
    const auto onTcam = lagTcams ? lagTcams->tcamIdToIntfMap(tcamId) : nullptr;
    // Only a port that is still in the recorded LAG counts as moved. A change of LAG is left to
    // handlePortToLag.
    if (tcamId.valid() && (!onTcam || !onTcam->memberIntfHas(port)) && in_.smcd->portToLag(port) == lag) {
      TRACE(8, "SflowInlifRequestSm: handlePortMapVersion {} of {} has moved", port, lag);
      // Forgetting comes first, as it searches all TCAMs for the port: afterwards it could find
      // the new record and undo it. If the port was the last member on the old TCAM, the requests
      // there go, and handlePortToLag then treats the port as a fresh member.
      forgetMember(port, lag);
      handlePortToLag(port);
    }
  }
  for (const Vorin::IntfId parent : intfToSubintf.keys()) {
    const auto tcamId = portTcam(parent);
    // Without a recorded TCAM or a current one there is nothing to compare, and the sub-interface
    // does not count as moved.
    const auto moved = [&](Vorin::IntfId subIntf) {
      const auto recorded = subIntfToTcamId.get(subIntf);
      return recorded && tcamId && *recorded != *tcamId;
    };
    // LAG parents are left out since their requests follow the members, which the loop above has
    // dealt with.
    if (!onPortChannel(parent) && std::ranges::any_of(intfToSubintf(parent)->intf.keys(), moved)) {
      TRACE(8, "SflowInlifRequestSm: handlePortMapVersion {} has moved", parent);
      // Leads to programInlif for each sub-interface of the port, which withdraws the request on
      // the recorded TCAM and makes one on the current TCAM.
      handleIntfStatusChange(parent);
    }
  }
}

// Only traces the outcome; no request is changed or retried here.
void SflowInlifRequestSm::handleInLifFeatureStatus(const InLifFeatureKey& key) {
  TRACE(8, "SflowInlifRequestSm: handleInLifFeatureStatus featureKey {}", key);
  if (key.featureType != lifSflowSubIntfSampling) {
    return;
  }
  const auto request = in_.intfLifFeatureConfig->request.get(key);
  if (!request) {
    TRACE(8, "SflowInlifRequestSm: handleInLifFeatureStatus no request found for intfId {} tcamId {}", key.intf,
          key.tcamId);
    return;
  }
  const DuveTunnel::InLifFeatureResponse response = in_.intfLifFeatureStatus->response(key);
  TRACE(8, "SflowInlifRequestSm: handleInLifFeatureStatus key {} request {} response {}", key, *request, response);
  // A response counts only for the policy now requested. If the request has policy 11 and the
  // response says programmed with policy 9, it is traced as a failure.
  const bool samePolicy = response.policyId == request->policyId;
  if (samePolicy && response.status == DuveTunnel::inLifResultProgrammed) {
    TRACE(8, "SflowInlifRequestSm: handleInLifFeatureStatus Inlif successfullly programmed for key {}", key);
  } else if (!samePolicy || response.status == DuveTunnel::inLifResultUnknown ||
             response.status == DuveTunnel::inLifResultFailed) {
    TRACE(8, "SflowInlifRequestSm: handleInLifFeatureStatus Inlif programming failed for intfId {} fapId {} tcamId {}",
          key.intf, systemTcamIdToFapId(*in_.smcd->duveSystemStatus(), key.tcamId), key.tcamId);
  }
}

void SflowInlifRequestSm::setPolicyIdToIntfInlifFeature(U32 policyId, Vorin::IntfId logicalIntf, SystemTcamId tcamId,
                                                        bool add) {
  TRACE(7, "SflowInlifRequestSm::setPolicyIdToIntfInlifFeature logicalIntf: {} tcamId: {} policyId: {}", logicalIntf,
        tcamId, policyId);
  const InLifFeatureKey key{logicalIntf, tcamId, lifSflowSubIntfSampling};
  // Checked before `add` is looked at, so even an addition clears a request that was left from a
  // profile with the feature.
  if (!isSubIntfSflowTcamEnabled(logicalIntf, tcamId)) {
    TRACE(8, " TCAM profile is unsupported, removing inLif request if present");
    in_.intfLifFeatureConfig->requestDel(key);
    return;
  }
  if (add) {
    const InLifFeatureRequest request{key, policyId};
    TRACE(7, "Adding new request {}", request);
    in_.intfLifFeatureConfig->requestIs(request);
  } else {
    TRACE(7, "Removing request {}", key);
    in_.intfLifFeatureConfig->requestDel(key);
  }
}

// Raised for removals too; the handle's rate limit absorbs the repeats.
bool SflowInlifRequestSm::isSubIntfSflowTcamEnabled(Vorin::IntfId intf, SystemTcamId tcamId) const {
  if (tcamIdWithSubIntfSamplingTcamSupport(tcamId)) {
    return true;
  }
  TRACE(5, "Ingress sFlow on subintf feature is not configured {}, intf:{}", static_cast<U32>(lifSflowSubIntfSampling),
        intf);
  Qel::log(featureNotSupported, "ingress sflow on subinterfaces", tcamIdToSlice(*in_.smcd, tcamId),
           Qel::format("Enabling sFlow on {}", intf), "failed to program");
  return false;
}

// Works the TCAM out from the port's FAP and the core of its system port instead of reading
// `intfIdToSystemTcamId`. If the FAP port, the system port or its core is unknown, the result is
// empty and callers treat the port as having no place.
std::optional<SystemTcamId> SflowInlifRequestSm::portTcam(Vorin::IntfId port) const {
  const Status& status = *in_.smcd->duveSystemStatus();
  const auto portMap = in_.smcd->intfIdToFapPort.get(port);
  const auto systemPort = status.systemPhyPortId.get(port);
  const auto core = systemPort ? status.coreMap.get(*systemPort) : std::nullopt;
  if (!portMap || !core) {
    return std::nullopt;
  }
  return getSystemTcamId(portMap->fapId, core->core);
}

// Serves two callers. For a port's sub-interface `parentIntf` is null, and the parent and all
// records are handled here. For a LAG's sub-interface it is a member port that merely points to
// the TCAM, and the records are left to programPortChannelInlif.
void SflowInlifRequestSm::programInlif(Vorin::IntfId intfId, U32 statCode, bool add, Vorin::IntfId parentIntf) {
  const Vorin::IntfId parent = parentIntf ? parentIntf : Vorin::SubIntfId::parentIntfId(intfId);
  if (!parentIntf) {
    if (add) {
      // Recorded before the TCAM is known, so that a later change of the parent finds the
      // sub-interface and tries again.
      intfToSubintfIs(parent)->intfIs(intfId);
    } else if (const auto siblings = intfToSubintf(parent); siblings && siblings->intfHas(intfId)) {
      siblings->intfDel(intfId);
      // An empty set is dropped so that handleIntfStatusChange ignores the parent again.
      if (siblings->intf.empty()) {
        intfToSubintfDel(parent);
      }
    }
  }
  const auto tcamId = portTcam(parent);
  if (!tcamId) {
    // A later change of the parent's state retries an addition. Meanwhile a request made while the parent was
    // somewhere (its FAP since gone) goes: no traffic of the sub-interface reaches that TCAM now.
    if (!parentIntf) {
      if (const auto recorded = subIntfToTcamId.get(intfId)) {
        setPolicyIdToIntfInlifFeature(0, intfId, *recorded, false);
        subIntfToTcamIdDel(intfId);
      }
    }
    return;
  }
  TRACE(5, "SflowInlifRequestSm: programInlif interface {} is getting {}", intfId, add ? "added" : "removed");
  // A parent that moved to another TCAM leaves no request behind on the old one.
  if (const auto recorded = subIntfToTcamId.get(intfId); !parentIntf && recorded && *recorded != *tcamId) {
    setPolicyIdToIntfInlifFeature(0, intfId, *recorded, false);
  }
  // A stat code of 5 gives policy 2 * 5 + 1 = 11. The result is odd for every code, so it cannot
  // be mistaken for the 0 that goes with removals.
  setPolicyIdToIntfInlifFeature(add ? policyIdOf(statCode) : 0, intfId, *tcamId, add);
  if (parentIntf) {
    return;
  }
  // The record changes only now because the comparison above needs the old TCAM.
  if (add) {
    subIntfToTcamIdIs(intfId, *tcamId);
  } else {
    subIntfToTcamIdDel(intfId);
  }
}

void SflowInlifRequestSm::programPortChannelInlif(Vorin::IntfId intf, U32 statCode, bool add) {
  TRACE(8, "SflowInlifRequestSm: programPortChannelInlif intf: {}, add:{}", intf, add);
  const Vorin::IntfId lag = Vorin::SubIntfId::parentIntfId(intf);
  // The LAG's first sub-interface collects the members that are already there. Later ones find
  // them recorded, and handlePortToLag adds members that join afterwards.
  if (!intfToSubintfHas(lag)) {
    const auto members = in_.smcd->lagToPort(lag);
    if (add && members) {
      for (const Vorin::IntfId port : members->port.keys()) {
        // A member without a TCAM id is recorded under the null id; its FAP and core still resolve its TCAM.
        handleLagIdToTcamIdToMemberIntf(lag, in_.smcd->duveSystemStatus()->intfIdToSystemTcamId(port), true, port);
      }
    }
    // Made even if the LAG has no members yet, as handlePortToLag ignores ports of a LAG without
    // this entry. A removal makes it too, and the end of the method drops it again if it is empty.
    intfToSubintfIs(lag);
  }
  // A TCAM's first member resolves it through its FAP and core; the request names the sub-interface.
  if (const auto lagTcams = lagToTcamIdIntfMap(lag)) {
    for (const auto& [tcamId, members] : lagTcams->tcamIdToIntfMap()) {
      // One member for each TCAM is enough: with two members on one TCAM and a third on another,
      // two requests are made. TCAMs whose members have all left are skipped.
      if (!members->memberIntf.empty()) {
        programInlif(intf, statCode, add, *members->memberIntf.begin());
      }
    }
  }
  const auto subIntfs = intfToSubintf(lag);
  if (add) {
    subIntfs->intfIs(intf);
    return;
  }
  // Has to precede the clean-up, which does nothing while the LAG still has a sub-interface in
  // this set.
  subIntfs->intfDel(intf);
  if (lagToTcamIdIntfMapHas(lag)) {
    handleLagIdToTcamIdToMemberIntf(lag, SystemTcamId(), false, Vorin::IntfId());
  } else if (subIntfs->intf.empty()) {
    intfToSubintfDel(lag);
  }
}

// The two directions differ in scope. An addition records one port under one TCAM; a removal uses
// neither the TCAM nor the member, but clears all records of the LAG once its last sub-interface
// is gone. Requests are not touched here, as the callers deal with them.
void SflowInlifRequestSm::handleLagIdToTcamIdToMemberIntf(Vorin::IntfId lagIntf, SystemTcamId tcamId, bool add,
                                                          Vorin::IntfId memberIntf) {
  TRACE(5, "SflowInlifRequestSm: handleLagIdToTcamIdToMemberIntf Request {} for {} member intf:{}", add, lagIntf,
        memberIntf);
  if (add) {
    memberIntfToLagIs(memberIntf, lagIntf);
    const auto lagTcams = lagToTcamIdIntfMapIs(lagIntf);
    const auto onTcam = lagTcams->tcamIdToIntfMapIs(tcamId);
    onTcam->memberIntfIs(memberIntf);
    TRACE(8, "Request add #memberIntfs: {} tcamd = {} #tcamIds: {}", onTcam->memberIntf.size(), tcamId,
          lagTcams->tcamIdToIntfMap.size());
    return;
  }
  const auto subIntfs = intfToSubintf(lagIntf);
  if (!subIntfs || !subIntfs->intf.empty()) {
    return;
  }
  if (const auto lagTcams = lagToTcamIdIntfMap(lagIntf)) {
    for (const SystemTcamId tcam : lagTcams->tcamIdToIntfMap.keys()) {
      const auto members = lagTcams->tcamIdToIntfMap(tcam);
      for (const Vorin::IntfId member : members->memberIntf.keys()) {
        // Without this record, status changes of the port are no longer passed on to the LAG, and
        // leaving the LAG has nothing to withdraw.
        memberIntfToLagDel(member);
        members->memberIntfDel(member);
      }
      lagTcams->tcamIdToIntfMapDel(tcam);
    }
  }
  // With both entries gone the LAG is unknown again, so the next sub-interface that gets a code
  // collects the members anew.
  lagToTcamIdIntfMapDel(lagIntf);
  intfToSubintfDel(lagIntf);
  TRACE(8, "Last subintf for lag:{} is deleted Deleting mapping for LAG: {} memberIntf{}", lagIntf, lagIntf,
        memberIntf);
}

}  // namespace Hardware::Duve::Mivo
