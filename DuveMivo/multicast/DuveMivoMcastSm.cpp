/*
 * Carries group requests from multicast components to a service and brings the answers back, while
 * flags on the component decide what may be sent and when. A request passes through
 * updateCompDestination, which filters, and requestMcastGroup, which sends or defers it; the
 * answer returns through a reactor to handleMcastGroupResponse, which finds the component by key
 * and has the group id stored in it. The audit timer and its set of component ids link the two
 * directions. The rebuild path runs the other way and recovers components from stored requests and
 * answers. Requesting and rebuilding both need hwInit to have finished, and rebuilding also needs
 * utilsIs to have been called.
 */
#include "DuveMivo/multicast/DuveMivoMcastSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/MirrorGroupComponent.h"
#include "DuveMivo/multicast/NexthopGroupComponent.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggTranslationHelper.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoMcastSm");

namespace Hardware::Duve::Mivo {
namespace {

/// The state dumps and the hitful wipe.
const Qel::TraceHandle advanced("DuveMivoMcastAdvanced");

using Multicast::Group::Config;
using Multicast::Group::GroupKey;
using Multicast::Group::McastGroupKind;
using Multicast::Group::Response;

// Keeps the low 16 bits of the index, so 5 and 0x10005 give the same id. createCompFromMcastReq
// asserts that the index is below 0x10000 before it uses the result.
McastComponentId componentIdOf(GroupKey key) { return McastComponentId(static_cast<U16>(key.index)); }

void dumpMcastConfig(const Config& config) {
  for (const auto& [key, request] : config.request) {
    TRACE_TO(advanced, 8, "  key: {}", key);
    TRACE_TO(advanced, 8, "    ports:");
    for (const auto& [member, flag] : request->portVlan) {
      TRACE_TO(advanced, 8, "      {}", member);
    }
    TRACE_TO(advanced, 8, "    requestId: {}", request->requestId());
    TRACE_TO(advanced, 8, "    featureFlag: {}", request->featureFlag());
  }
}

}  // namespace

/// Watches one answer of the service. It does not act on the answer that it finds when it is made: only on a new one,
/// and once when the answer goes, which confirms a release.
class DuveMivoMcastSm::McastResponseReactor : public Qel::Reactor {
 public:
  McastResponseReactor(DuveMivoMcastSm& owner, GroupKey key, Pelto::Ptr<const Response> response)
      : owner_(owner), key_(key) {
    watchResponse(std::move(response));
  }

  /// The service replaced the answer's object: the new one is an answer too.
  void notifierIs(Pelto::Ptr<const Response> response) {
    // The watch on the old object has to go first, or a later change of its responseId would still
    // call the owner for an answer that is no longer current.
    unwatchAll();
    watchResponse(std::move(response));
    owner_.handleMcastGroupResponse(key_);
  }

  const Pelto::Ptr<const Response>& response() const { return response_; }

 private:
  void watchResponse(Pelto::Ptr<const Response> response) {
    // Holding the pointer keeps the watched object alive for as long as its responseId is watched.
    // The callback passes just the key; the owner reads the answer itself from the status
    // directory.
    response_ = std::move(response);
    watch(response_->responseId, [this] { owner_.handleMcastGroupResponse(key_); });
  }

  // A plain reference: the reactor must not outlive its owner, which is why the owner's destructor
  // clears the reactors.
  DuveMivoMcastSm& owner_;
  const GroupKey key_;
  Pelto::Ptr<const Response> response_;
};

DuveMivoMcastSm::DuveMivoMcastSm(Inputs inputs)
    : in_(std::move(inputs)),
      mcastAuditTimer_(in_.timerWheel, callback(&DuveMivoMcastSm::handleMcastAuditTimerExpiration)) {
  // Without a status directory there are no reactors, and mcastResponse() then gives null for any
  // key.
  if (in_.mcastStatus) {
    mcastResponse_ = std::make_shared<ResponseReactors>(*this);
    mcastResponse_->track(
        in_.mcastStatus->response,
        {.create =
             [this](const GroupKey& key, const ResponseReactors::Entry& response) {
               return std::make_shared<McastResponseReactor>(*this, key, response);
             },
         .repoint = [](McastResponseReactor& reactor,
                       const ResponseReactors::Entry& response) { reactor.notifierIs(response); },
         .retire = [this](const GroupKey& key, McastResponseReactor&) { handleMcastGroupResponse(key); }});
  }
  // The common data learns of a hitful restart only once TAP aggregation marks its replay.
  watch(in_.smcd->hitfulRestart, &DuveMivoMcastSm::handleHitfulRestart);
  // Comes last because it makes the managers that answers are routed to. Setting up the reactors
  // earlier is harmless, since a new reactor does not report the answer that it starts with.
  handleInitialized();
}

DuveMivoMcastSm::~DuveMivoMcastSm() {
  // The reactors and their callbacks refer to this object, so they are dropped at the start of
  // destruction, while all its members still exist.
  if (mcastResponse_) {
    mcastResponse_->clear();
  }
  // The components go with their manager: the tool groups, which outlive this, let go of them too. A component holds
  // the common data, which holds the tool groups.
  for (const auto& [id, group] : in_.helperStatus->toolGroup) {
    group->componentDelAll();
  }
}

void DuveMivoMcastSm::handleInitialized() {
  TRACE(0, "DuveMivoMcastSm::handleInitialized");
  // The constructor has already made this call, so a second one trips the assertion instead of
  // replacing managers whose components are in use.
  QEL_ASSERT(!initialized(), "DuveMivoMcastSm can not be initialized again!");
  tapAggCompManager_ = std::make_shared<TapAggComponentManager>(in_.smcd, in_.helperStatus, this);
  mirrorCompManager_ = std::make_shared<MirrorComponentManager>(in_.smcd, in_.helperStatus, this);
  nhgCompManager_ = std::make_shared<NexthopGroupComponentManager>(in_.smcd, in_.helperStatus, this, in_.nhgStatus);
  initialized_ = true;
  mcastAuditTimerCancel();
  hwInit();
}

void DuveMivoMcastSm::hwInit() {
  TRACE(0, "DuveMivoMcastSm::hwInit");
  // A repeated call must stop here: with hitfulRestart still set, it would otherwise delete
  // requests that components have written since the first call.
  if (hwInited_) {
    TRACE(5, "*** Already initialized");
    return;
  }
  dumpMcastState();
  if (in_.smcd->hitfulRestart()) {
    TRACE_TO(advanced, 8, "hwInit Delete all requests from mcastConfigs (hitfulRestart)");
    for (const auto* config : {&in_.tapAggMcastConfig, &in_.tapAggNhgMcastConfig, &in_.mirroringMcastConfig}) {
      (*config)->requestDelAll();
    }
    dumpMcastState();
  }
  // Set after the wipe. requestMcastGroup and the rebuild assert this flag, so neither can add or
  // read requests that the wipe is about to remove.
  hwInited_ = true;
}

void DuveMivoMcastSm::handleHitfulRestart() {
  // The watch reports a change in either direction; clearing the flag must not delete anything.
  if (!in_.smcd->hitfulRestart()) {
    return;
  }
  // TAP aggregation rebuilds from nothing, so nothing will claim the requests of the run before; the mirroring and
  // nexthop-group machines keep theirs.
  TRACE_TO(advanced, 8, "handleHitfulRestart Delete all requests of the TAP aggregation client (hitfulRestart)");
  in_.tapAggMcastConfig->requestDelAll();
}

// The pointers are borrowed from this object's members. Before handleInitialized the managers are
// null, and handleMcastGroupResponse then ignores the answer just as it does for an unknown kind.
DuveMivoMcastSm::Client DuveMivoMcastSm::client(McastGroupKind kind) const {
  switch (kind) {
    case McastGroupKind::tapAgg: return {tapAggCompManager_.get(), in_.tapAggMcastConfig.get()};
    case McastGroupKind::mirroring: return {mirrorCompManager_.get(), in_.mirroringMcastConfig.get()};
    case McastGroupKind::tapAggNexthopGroup: return {nhgCompManager_.get(), in_.tapAggNhgMcastConfig.get()};
    default: return {nullptr, nullptr};
  }
}

// Example: a request sent at t=0 puts the id in the audit set and the timer at t=10. A change at
// t=4 only raises mcastProgrammingRequired. An answer at t=5 clears the pending flag, but the id
// is still in the set, so the change keeps waiting. The audit at t=10 empties the set and sends
// it. Had another component sent a request at t=8, that audit would run at t=18 instead.
void DuveMivoMcastSm::requestMcastGroup(const Pelto::Ptr<McastComponent>& comp) {
  QEL_ASSERT(comp);
  TRACE(9, "DuveMivoMcastSm::requestMcastGroup compId: {}", comp->componentId());
  QEL_ASSERT(hwInited());
  // Raised before the check below, so that the early return leaves a record of the change for the
  // next answer or audit to pick up.
  comp->mcastProgrammingRequiredIs(true);
  if (mcastAuditTimerActiveForComponentHas(comp->componentId()) || comp->mcastGroupRequestPending()) {
    TRACE(9,
          "DuveMivoMcastSm::requestMcastGroup: mcast programming is pending. Not making a new request for component {}",
          comp->componentId());
    return;
  }
  // The flags are settled before the component writes its request. If pending were raised after
  // doRequestMcastGroup, an answer handled during that call would be forgotten and the component
  // would look unanswered.
  comp->mcastProgrammingRequiredIs(false);
  mcastAuditTimerReschedule(mcastProgrammingAuditPeriod, comp->componentId());
  comp->mcastGroupRequestPendingIs(true);
  comp->doRequestMcastGroup();
}

void DuveMivoMcastSm::updateCompDestination(const Pelto::Ptr<McastComponent>& comp) {
  TRACE(5, "DuveMivoMcastSm::updateCompDestination");
  if (!comp) {
    return;
  }
  TRACE(9, "DuveMivoMcastSm::updateCompDestination compId: {}", comp->componentId());
  // Members and use are the caller's duty and are asserted, while a null component or one whose
  // member ports do not verify is skipped quietly.
  QEL_ASSERT(comp->numMemberPorts() != 0);
  QEL_ASSERT(comp->compInUse());
  if (!comp->verifyMemberPorts()) {
    return;
  }
  // The mark is made after verifyMemberPorts has passed, so a component that was not ready can be
  // tried again in the same batch. It is made even if requestMcastGroup then defers the request,
  // because the deferred change is remembered on the component. The marks stay until a caller
  // deletes them.
  if (checkAlreadyRequestedComponent()) {
    if (alreadyRequestedComponent(comp->componentId())) {
      return;
    }
    alreadyRequestedComponentIs(comp->componentId(), true);
  }
  requestMcastGroup(comp);
}

// An entry stored as false counts as not requested, like a missing one;
// alreadyRequestedComponentHas() returns true for such an entry.
bool DuveMivoMcastSm::alreadyRequestedComponent(McastComponentId id) const {
  const auto entry = alreadyRequestedComponent_.find(id);
  return entry != alreadyRequestedComponent_.end() && entry->second;
}

void DuveMivoMcastSm::mcastAuditTimerSchedule(Qel::Seconds delay) {
  TRACE(5, "DuveMivoMcastSm::mcastAuditTimerSchedule delay={} seconds.", delay);
  // The timer takes an absolute time: at 100 s, a delay of 10 s sets it to 110 s.
  mcastAuditTimer_.timeMinIs(Qel::System::currentTime() + delay);
}

void DuveMivoMcastSm::mcastAuditTimerCancel() {
  TRACE(5, "DuveMivoMcastSm::mcastAuditTimerCancel");
  // The end of time stands for "off". The set of active components is left as it is, so their
  // requests remain held back until that set is emptied.
  mcastAuditTimer_.timeMinIs(Qel::endOfTime);
}

// All components share one deadline. If A sends at t=0 and B at t=6, the timer moves from 10 to
// 16, and A's later changes are held until 16 as well.
void DuveMivoMcastSm::mcastAuditTimerReschedule(Qel::Seconds delay, McastComponentId compId) {
  mcastAuditTimerCancel();
  mcastAuditTimerSchedule(delay);
  mcastAuditTimerActiveForComponentIs(compId);
}

void DuveMivoMcastSm::handleMcastAuditTimerExpiration() {
  TRACE(5, "DuveMivoMcastSm::handleMcastAuditTimerExpiration");
  TRACE(3, "McastProgrammer audit begins ...");
  // Must precede the walk: requestMcastGroup refuses a component that is still in this set, so
  // nothing would be resent. Requests sent during the walk fill the set again and rearm the timer.
  mcastAuditTimerActiveForComponentDelAll();
  U32 audited = 0;
  U32 resent = 0;
  // A copy: sending a request changes no map, but the walk must not depend on it.
  const ComponentManager::Components components = tapAggCompManager_->component();
  for (const auto& [id, comp] : components) {
    ++audited;
    // Covers two cases: a request without an answer, and a change deferred after an earlier
    // request, whose answer may well have arrived.
    if (comp->mcastGroupRequestPending() || comp->mcastProgrammingRequired()) {
      TRACE(3,
            "Component {} still waiting for reply from McastProgrammer when audit timer expired. Resending requests...",
            id);
      // Cleared because requestMcastGroup would otherwise take the old request as outstanding and
      // return; it raises the flag again when it sends.
      comp->mcastGroupRequestPendingIs(false);
      requestMcastGroup(comp);
      ++resent;
    }
  }
  TRACE(3, "McastProgrammer audit completed. {} components audited; {} components had requests pending and resent.",
        audited, resent);
}

// Reads the pointer held by the reactor, not the status directory, so a missing directory or an
// unwatched key both give null.
Pelto::Ptr<const Response> DuveMivoMcastSm::mcastResponse(GroupKey key) const {
  const Pelto::Ptr<McastResponseReactor> reactor = mcastResponse_ ? (*mcastResponse_)(key) : nullptr;
  return reactor ? reactor->response() : nullptr;
}

// Reached when a responseId changes, when the answer object is replaced and when the answer is
// removed. The three are not told apart here; doProcessMcastGroupResponse looks the key up and
// treats absence as a release.
void DuveMivoMcastSm::handleMcastGroupResponse(GroupKey key) {
  TRACE(5, "DuveMivoMcastSm::handleMcastGroupResponse: kind: {}, index: {}", key.kind, key.index);
  const Client owner = client(key.kind);
  if (!owner.manager) {
    return;
  }
  const McastComponentId id = componentIdOf(key);
  // A live component takes precedence over one with the same id that awaits deletion. The second
  // lookup is needed because a released component stays in the pending-delete list until its
  // answer goes.
  Pelto::Ptr<McastComponent> comp = owner.manager->component(id);
  if (!comp) {
    comp = owner.manager->componentPendingDelete(id);
  }
  if (!comp) {
    TRACE(3, "Received a reply from McastProgrammer for component {}, but the component seems to have been deleted.",
          id);
    return;
  }
  doProcessMcastGroupResponse(key, comp, *owner.config);
  // Checked after processing, since that clears the pending flag which would block a new request.
  // If the audit period is still running, the change is deferred once more.
  if (comp->mcastProgrammingRequired()) {
    updateCompDestination(comp);
  }
}

void DuveMivoMcastSm::doProcessMcastGroupResponse(GroupKey key, const Pelto::Ptr<McastComponent>& comp,
                                                  const Config& config) {
  const McastComponentId id = comp->componentId();
  const Pelto::Ptr<const Response> response = in_.mcastStatus->response(key);
  if (!response) {
    TRACE(5, "Received a reply from McastProgrammer for component {} for mcast group deletion, key: {}", id, key);
    handleMcastReleaseResp(key);
    return;
  }
  TRACE(5,
        "Received a reply from McastProgrammer for component {}, request ID: {}, response ID: {}, multicast ID: {}, "
        "success: {}",
        id, response->requestId(), response->responseId(), response->multicastId(), response->success());
  // Any answer ends the wait, even one that is dropped further down, so the audit does not resend
  // on account of the pending flag.
  comp->mcastGroupRequestPendingIs(false);
  const Pelto::Ptr<const Multicast::Group::Request> request = config.request(key);
  if (!request) {
    TRACE(5, "The original request for the response with ID {} is not there. Did we delete this component?",
          response->requestId());
    return;
  }
  // A mismatch is logged and the answer is still applied. The rebuild is stricter and discards a
  // request whose answer carries another id.
  if (request->requestId() != response->requestId()) {
    TRACE(5,
          "Interesting.. The request ID of the response ({}) does not match that of our request ({}). Is "
          "McastProgrammer falling behind?",
          response->requestId(), request->requestId());
  }
  // No group id of the chip is that wide: the answer is dropped rather than thrown out of the reaction.
  if (!MulticastId::inRange(response->multicastId())) {
    TRACE(1, "Dropping the reply for component {}: multicast ID {} is out of range", id, response->multicastId());
    return;
  }
  if (!response->success()) {
    TRACE(1, "Mcast request failed for component {}, request ID: {}, response ID: {}", id, response->requestId(),
          response->responseId());
    // The first failure has already cleared the group id and updated the destination, so repeated
    // failures have nothing to add.
    if (comp->mcastProgrammingFailed()) {
      TRACE(8, "Ignored. Already received the response about failed request and set mcastGroupId to null.");
      return;
    }
    comp->mcastProgrammingFailedIs(true);
    comp->mcastGroupIdIs(MulticastId());
    comp->updateDestination();
    return;
  }
  if (comp->mcastProgrammingFailed()) {
    TRACE(1, "Previously failed mcast request succeeded for component {}, request ID: {}, response ID: {}", id,
          response->requestId(), response->responseId());
    comp->mcastProgrammingFailedIs(false);
  }
  // updateDestination takes no argument, so the new id has to be in the component before the call.
  comp->mcastGroupIdIs(MulticastId(response->multicastId()));
  comp->updateDestination();
}

// Finishes a deletion that was waiting for the service. Only a component in the pending-delete
// list is removed; a live one with the same id is left untouched. Nexthop-group keys end here
// without any action.
void DuveMivoMcastSm::handleMcastReleaseResp(GroupKey key) {
  TRACE(7, "DuveMivoMcastSm::handleMcastReleaseResp: kind: {} , index:{}", key.kind, key.index);
  if (key.kind != McastGroupKind::tapAgg && key.kind != McastGroupKind::mirroring) {
    return;
  }
  ComponentManager& manager = *client(key.kind).manager;
  const McastComponentId id = componentIdOf(key);
  if (const Pelto::Ptr<McastComponent> comp = manager.componentPendingDelete(id)) {
    comp->mcastGroupIdIs(MulticastId());
    manager.deleteComponent(id);
  } else {
    TRACE(5, "Component {} not found when handling Mcast group deletion.", key.index);
  }
}

void DuveMivoMcastSm::updateTapAggGroupDestination(U32 groupId) {
  TRACE(5, "DuveMivoMcastSm::updateTapAggGroupDestination group: {}", groupId);
  const Pelto::Ptr<ToolGroup> tg = in_.helperStatus->toolGroup(VaveZirUze::GroupId(groupId));
  QEL_ASSERT(tg, "Tool Group is missing.");
  const bool jericho2 = isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho2);
  // On Jericho2 the profile is written at once, before the components' requests and whether or not
  // they have group ids. Elsewhere it is written after them, under the condition at the end.
  if (jericho2) {
    QEL_ASSERT(translationHelper_);
    translationHelper_->writeOutDestinationProfile(tg);
  }
  for (const auto& [type, comp] : tg->component()) {
    updateCompDestination(comp);
  }
  // Otherwise only an answer publishes a group. One that has taken components whose answers are in gets none while
  // their requests wait for the audit, and its tap ports would meanwhile send to the multicast groups that it left.
  const auto answered = [](const auto& entry) { return entry.second->mcastGroupId().valid(); };
  // The test for an empty group is needed because all_of is true for an empty range. With three
  // components, two of them holding valid ids, nothing is written here and the third one's answer
  // has to publish the group.
  if (!jericho2 && translationHelper_ && !tg->component().empty() && std::ranges::all_of(tg->component(), answered)) {
    translationHelper_->writeOutDestinationProfile(tg);
  }
}

void DuveMivoMcastSm::rebuildComponentsFromAllMcastRequests() {
  TRACE(5, "DuveMivoMcastSm::rebuildComponentsFromAllMcastRequests");
  QEL_ASSERT(hwInited());
  rebuildComponentsFromMcastRequests(*in_.tapAggMcastConfig);
  const Status& system = *in_.smcd->duveSystemStatus();
  if (isFapTypeSupported(system, fapTypeJericho2) || isFapTypeSupported(system, fapTypeJericho3)) {
    // The nexthop-group machine claims these requests itself; they are none of the TAP destinations'.
    TRACE(5, "Leaving the nexthop-group requests to their machine");
  } else {
    // Nothing claims them on a system that has no nexthop-group machine.
    in_.tapAggNhgMcastConfig->requestDelAll();
  }
  rebuildComponentsFromMcastRequests(*in_.mirroringMcastConfig);
}

void DuveMivoMcastSm::rebuildComponentsFromMcastRequests(Config& config) {
  TRACE(5, "DuveMivoMcastSm::rebuildComponentsFromMcastRequests");
  QEL_ASSERT(hwInited());
  // Walks the keys and not the entries, because the body deletes requests from the map.
  for (const GroupKey& key : config.request.keys()) {
    const Pelto::Ptr<const Response> response = in_.mcastStatus->response(key);
    // Example: request id 12 with an answer to id 11 is discarded, since that answer belongs to an
    // earlier request. This check also guarantees the non-null response that
    // createCompFromMcastReq dereferences.
    if (!response || response->requestId() != config.request(key)->requestId()) {
      config.requestDel(key);
      TRACE(3, "No answer or answer doesn't match request: {}, discarding request", key);
    } else if (!response->success()) {
      // The group that the id names is none of this request's.
      config.requestDel(key);
      TRACE(3, "Failed answer to mcast request {}, discarding request", key);
    } else if (!createCompFromMcastReq(key, config)) {
      config.requestDel(key);
      TRACE(3, "Component rebuild failed for mcast request {}, discarding request", key);
    }
  }
}

// Expects a successful, matching answer under the key. The request itself does not hold the tag
// and strip settings that a component needs, so they are taken from the TAP destination whose port
// bindings lead to the same multicast id. On false the caller deletes the request.
bool DuveMivoMcastSm::createCompFromMcastReq(GroupKey key, const Config& config) {
  TRACE(5, "DuveMivoMcastSm::createCompFromMcastReq key: {}", key);
  const Pelto::Ptr<const Response> response = in_.mcastStatus->response(key);
  QEL_ASSERT_AS(key.index < 0x10000, "gk.index() < 0x10000");
  const U32 mcastId = response->multicastId();
  TRACE(5, "groupAttributesFromMcastId mcastId: {}", mcastId);
  if (!MulticastId::inRange(mcastId)) {
    TRACE(3, "Multicast ID {} of mcast request {} is out of range", mcastId, key);
    return false;
  }

  // The TAP destination that uses the group, directly or through a snoop destination.
  const MivoStatus& status = *in_.smcd->status();
  const Destination* found = nullptr;
  VaveZirUze::GroupId groupId;
  for (const auto& [id, destination] : status.destination) {
    const Pelto::Ptr<PortBindingList> bindings = status.portBindingList(id);
    if (!bindings) {
      TRACE(8, "No port binding list found, ignoring groupId: {}", id);
      continue;
    }
    for (const auto& [sppid, binding] : bindings->portBinding) {
      // The first match wins. A direct match also yields the group id, which later selects the
      // members by outlif.
      if (binding.destination.destination() == mcastId) {
        found = destination.get();
        groupId = id;
        break;
      }
      TRACE(8, "mcastId not found in portBinding, looking in snoop profile's destination");
      if (binding.snoopProfile == noSnoop) {
        TRACE(8, "No snoop profile, ignoring");
        continue;
      }
      // Snoop destinations are kept per FAP, so the port of the binding decides which map to
      // search. A gap in this chain skips just this binding.
      const FapId fap = in_.smcd->duveSystemStatus()->portMap(sppid).fapId;
      if (!fap.valid()) {
        TRACE(8, "Couldn't find fapId for snoop profile {}, ignoring", binding.snoopProfile);
        continue;
      }
      const Pelto::Ptr<SnoopDestinationMap> snoopMap = status.snoopDestinationMap(fap);
      if (!snoopMap) {
        TRACE(8, "Snoop dest map not found for fap {}, ignoring", fap);
        continue;
      }
      const DestinationInfo* info = snoopMap->destinationInfo.find(binding.snoopProfile);
      if (!info) {
        TRACE(8, "Dest info not found for snoop profile {}, ignoring", binding.snoopProfile);
        continue;
      }
      if (info->destination.destination() == mcastId) {
        found = destination.get();
        // A group found through a snoop destination has no tool group id, so the member list is
        // built with the default one.
        groupId = VaveZirUze::GroupId();
        break;
      }
    }
    // The break above leaves just the loop over the bindings; this one ends the search over the
    // destinations.
    if (found) {
      break;
    }
  }
  if (!found) {
    TRACE(3, "Can't find the vlanId for mcast request {}", key);
    return false;
  }

  // Ensures that the manager dereferenced below is one of the two handled kinds.
  if (key.kind != McastGroupKind::tapAgg && key.kind != McastGroupKind::mirroring) {
    TRACE(3, "No component of mcast request {} can be rebuilt", key);
    return false;
  }
  ComponentManager& manager = *client(key.kind).manager;
  const Pelto::Ptr<IntfIdList> members = buildIntfListFromMcastReq(key, groupId, config);
  const Pelto::Ptr<McastComponent> comp =
      manager.forceCreateComponent(componentIdOf(key), *members, found->identityTag(), found->dot1qStrip());
  if (!comp) {
    TRACE(3,
          "We already have a component with this Id but different set of members, or we have another component with "
          "the same set of ports.");
    return false;
  }
  // The answer already names the group, so the id is stored directly and no new request is sent.
  comp->mcastGroupIdIs(MulticastId(mcastId));
  TRACE(8, "Set mcastId {} for comp {}", mcastId, comp->componentId());
  return true;
}

Pelto::Ptr<IntfIdList> DuveMivoMcastSm::buildIntfListFromMcastReq(GroupKey key, VaveZirUze::GroupId groupId,
                                                                  const Config& config) const {
  TRACE(5, "DuveMivoMcastSm::buildIntfListFromMcastReq key: {}", key);
  const Pelto::Ptr<const Multicast::Group::Request> request = config.request(key);
  const Pelto::Ptr<IntfIdList> list = intfIdListFactory();
  // Without a Jericho FAP each member carries the outlif of the group it serves.
  const bool filter = !isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho);
  Outlif wanted;
  // Without an entry for the group, the wanted outlif keeps its default value and the filter
  // compares the members with that.
  if (const GroupIdOutlifMap* entry = in_.smcd->tunnelStatus()->groupIdOutlifMap.find(groupId)) {
    wanted = entry->outlif;
  }
  for (const auto& [member, flag] : request->portVlan) {
    // Example: if the wanted value is 5, a member with vlan 5 is kept and the same interface with
    // vlan 9 is skipped. With a Jericho FAP the vlan is not looked at.
    if (filter && member.vlan != wanted.value()) {
      continue;
    }
    // A port that belongs to a LAG is replaced by the LAG, so two ports of one LAG set the same
    // entry; other ports stand for themselves. utils_ must be set by now.
    const Vorin::IntfId lag = utils_->portToLag(member.intf);
    list->intfIs(lag ? lag : member.intf, true);
  }
  return list;
}

void DuveMivoMcastSm::dumpMcastState() const {
  // Leaves early so that the maps are not walked when nothing would be traced.
  if (!advanced.enabled(8)) {
    return;
  }
  QEL_ASSERT_AS(tapAggMcastConfig() && tapAggNhgMcastConfig() && mirroringMcastConfig(),
                "tapAggMcastConfig() && tapAggNhgMcastConfig() && mirroringMcastConfig()", "mCastConfig() is missing.");
  dumpMcastConfig(*in_.tapAggMcastConfig);
  dumpMcastConfig(*in_.tapAggNhgMcastConfig);
  dumpMcastConfig(*in_.mirroringMcastConfig);
  TRACE_TO(advanced, 8, " Status: ");
  // The status directory is optional, unlike the three request directories asserted above.
  if (!in_.mcastStatus) {
    return;
  }
  for (const auto& [key, response] : in_.mcastStatus->response) {
    TRACE_TO(advanced, 8, "  key: {}", key);
    TRACE_TO(advanced, 8, "    success: {}", response->success());
    TRACE_TO(advanced, 8, "    multicastId: {}", response->multicastId());
    TRACE_TO(advanced, 8, "    requestId: {}", response->requestId());
    TRACE_TO(advanced, 8, "    responseId: {}", response->responseId());
  }
}

}  // namespace Hardware::Duve::Mivo
