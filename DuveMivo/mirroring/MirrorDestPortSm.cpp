#include "DuveMivo/mirroring/MirrorDestPortSm.h"

#include <algorithm>

#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/Interface.h"
#include "platform/entities/Mirroring.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MirrorDestPortSm");

namespace Hardware::Duve::Mivo {
namespace {

using Item = FwdCodePortProfile::Item;
using Vorin::IntfId;

/// The port whose entry a destination sets: a sub-interface sets its parent's.
IntfId portOf(IntfId intf) { return Vorin::SubIntfId::parentIntfId(intf); }

}  // namespace

/// Watches one session of the configuration, and holds it, so that its targets are known once it has gone.
struct MirrorDestPortSm::SessionReactor : Qel::KeyedReactor<Pelto::String> {
  using KeyedReactor::KeyedReactor;
  Pelto::Ptr<const Mirroring::Session> session;
};

MirrorLagDestSm::MirrorLagDestSm(Pelto::Ptr<const LagStatus> lagStatus,
                                 Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileList,
                                 std::function<void(IntfId)> deleted)
    : lagStatus_(std::move(lagStatus)),
      fwdCodePortProfileList_(std::move(fwdCodePortProfileList)),
      deleted_(std::move(deleted)) {
  watch(lagStatus_->memberId, &MirrorLagDestSm::handleMember);
  handleInitialized();
}

MirrorLagDestSm::~MirrorLagDestSm() = default;

IntfId MirrorLagDestSm::lagId() const { return lagStatus_ ? lagStatus_->intfId() : IntfId(); }

void MirrorLagDestSm::handleInitialized() {
  TRACE(0, "{} LagId: {}", __PRETTY_FUNCTION__, lagId());
  for (const IntfId member : lagStatus_->memberId.keys()) {
    fwdCodePortProfileList_->intfIs(member, Item::raw_);
  }
}

// A member that leaves, but is a destination itself, gets the entry of its own destinations back, as a start gives it:
// normal where a session that sends there removes headers.
void MirrorLagDestSm::handleMember(IntfId member) {
  TRACE(0, "{} IntfId: {}", __PRETTY_FUNCTION__, member);
  if (lagStatus_->memberIdHas(member)) {
    fwdCodePortProfileList_->intfIs(member, Item::raw_);
  } else if (fwdCodePortProfileList_->intfDel(member)) {
    deleted_(member);
  }
}

void MirrorLagDestSm::onDelete() {
  TRACE(0, "{} LagId: {}", __PRETTY_FUNCTION__, lagId());
  unwatchAll();
  for (const IntfId member : lagStatus_->memberId.keys()) {
    if (fwdCodePortProfileList_->intfDel(member)) {
      deleted_(member);
    }
  }
}

MirrorDestPortSm::MirrorDestPortSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.mirrorDstIntfDir->intfForwardingModel, &MirrorDestPortSm::handleMirrorDestIntf);
  watch(in_.duveLagStatus->lagStatus, &MirrorDestPortSm::handleLagStatus);
  handleInitialized();

  // The start-up pass has evaluated every destination, so the reactors made for the entries there now evaluate
  // nothing. A session without a status never removes headers: a status that comes or goes evaluates its session.
  using Statuses = Qel::ReactorPerEntry<Pelto::String, Mirroring::SessionStatus, Qel::KeyedReactor<Pelto::String>>;
  const auto statusChanged = [this](const Pelto::String& name, auto&&...) {
    handleHeaderRemovalMultiDestSession(name);
  };
  sessionStatus_ = std::make_shared<Statuses>(*this);
  sessionStatus_->track(in_.mirroringStatus->sessionStatus,
                        {.create =
                             [statusChanged](const Pelto::String& name, const Statuses::Entry& status) {
                               auto reactor = std::make_shared<Qel::KeyedReactor<Pelto::String>>(name);
                               reactor->watch(status->multiDestActive, [statusChanged, name] { statusChanged(name); });
                               return reactor;
                             },
                         .started =
                             [this, statusChanged](const Pelto::String& name, auto&) {
                               if (tracking_) {
                                 statusChanged(name);
                               }
                             },
                         .retire = statusChanged});

  // A target that a session gains or loses is evaluated; a session that goes, or is replaced, evaluates the targets
  // that it had, and a new entry in its place those that it has.
  using Sessions = Qel::ReactorPerEntry<Pelto::String, Mirroring::Session, SessionReactor>;
  const auto watchSession = [this](SessionReactor& reactor, const Sessions::Entry& session) {
    reactor.session = session;
    reactor.watch(session->headerRemovalSize, [this, name = reactor.key] { handleHeaderRemovalPerSession(name); });
    reactor.watch(session->targetIntf, [this](IntfId target) { handleMirrorDestIntf(target); });
  };
  session_ = std::make_shared<Sessions>(*this);
  session_->track(
      in_.mirroringHwConfig->session,
      {.create =
           [watchSession](const Pelto::String& name, const Sessions::Entry& session) {
             auto reactor = std::make_shared<SessionReactor>(name);
             watchSession(*reactor, session);
             return reactor;
           },
       .repoint =
           [this, watchSession](SessionReactor& reactor, const Sessions::Entry& session) {
             const Pelto::Ptr<const Mirroring::Session> replaced = reactor.session;
             reactor.unwatchAll();
             watchSession(reactor, session);
             handleSessionTargets(*replaced);
             handleHeaderRemovalPerSession(reactor.key);
           },
       .retire = [this](const Pelto::String&, SessionReactor& reactor) { handleSessionTargets(*reactor.session); }});
  tracking_ = true;
}

// The entries of Ethernet destinations stay in the list; those of LAG members go.
MirrorDestPortSm::~MirrorDestPortSm() {
  destroying_ = true;
  unwatchAll();
  session_->clear();
  sessionStatus_->clear();
  for (const auto& [lag, child] : std::exchange(mirrorLagDestSm_, {})) {
    child->onDelete();
  }
}

void MirrorDestPortSm::handleInitialized() {
  TRACE(0, "{}", __PRETTY_FUNCTION__);
  for (const IntfId intf : in_.mirrorDstIntfDir->intfForwardingModel.keys()) {
    handleMirrorDestIntf(intf);
  }
}

void MirrorDestPortSm::handleMirrorDestIntf(IntfId intf) {
  TRACE(0, "{} IntfId: {}", __PRETTY_FUNCTION__, intf);
  const bool headerRemoval = headerRemovalConfigured(intf);
  const bool present = in_.mirrorDstIntfDir->intfForwardingModelHas(intf);
  const IntfId port = portOf(intf);
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(port)) {
    // A sub-interface of a LAG sends through the LAG's members, as the LAG does.
    const auto lagStatus = in_.duveLagStatus->lagStatus(port);
    if (present && lagStatus && !headerRemoval) {
      mirrorLagDestSmIs(lagStatus);
    } else if (mirrorLagDestSm_.contains(port)) {
      mirrorLagDestSmDel(port);
      handlePortDeleted(port, intf);
    }
  } else if (Vorin::EthIntfId::isEthIntfId(port)) {
    if (present) {
      // A member of a LAG destination sends that LAG's copies raw, as its LAG's child gives it at a start.
      in_.fwdCodePortProfileList->intfIs(port, headerRemoval && !inLagDestination(port) ? Item::normal_ : Item::raw_);
    } else if (in_.fwdCodePortProfileList->intfDel(port)) {
      handlePortDeleted(port, intf);
    }
  } else {
    TRACE(8, "{} Unhandled IntfId type: {}", __PRETTY_FUNCTION__, intf);
  }
}

bool MirrorDestPortSm::headerRemovalConfigured(IntfId intf) const {
  for (const auto& [name, session] : in_.mirroringHwConfig->session) {
    const auto status = in_.mirroringStatus->sessionStatus(name);
    if (status && session->targetIntfHas(intf) && !status->multiDestActive() &&
        MirroringResourceMgrSm::removesHeaders(session->headerRemovalSize())) {
      return true;
    }
  }
  return false;
}

void MirrorDestPortSm::handleHeaderRemovalPerSession(const Pelto::String& name) {
  if (const auto session = in_.mirroringHwConfig->session(name)) {
    for (const IntfId target : session->targetIntf.keys()) {
      handleMirrorDestIntf(target);
    }
  }
}

void MirrorDestPortSm::handleSessionTargets(const Mirroring::Session& session) {
  for (const IntfId target : session.targetIntf.keys()) {
    handleMirrorDestIntf(target);
  }
}

void MirrorDestPortSm::handleHeaderRemovalMultiDestSession(const Pelto::String& name) {
  const auto session = in_.mirroringHwConfig->session(name);
  if (session && MirroringResourceMgrSm::removesHeaders(session->headerRemovalSize())) {
    handleHeaderRemovalPerSession(name);
  }
}

// The LAG's own destination, and those of its sub-interfaces; the LAG alone when there is none, so that a child that
// is left goes.
void MirrorDestPortSm::handleLagStatus(IntfId lagIntf) {
  std::vector<IntfId> destinations;
  for (const IntfId intf : in_.mirrorDstIntfDir->intfForwardingModel.keys()) {
    if (portOf(intf) == lagIntf) {
      destinations.push_back(intf);
    }
  }
  if (destinations.empty()) {
    destinations.push_back(lagIntf);
  }
  for (const IntfId intf : destinations) {
    handleMirrorDestIntf(intf);
  }
}

// A port whose own destination went, but that is still a member of a LAG destination, sends that LAG's copies: it keeps
// `raw_`, as its LAG's child gives it at a start.
void MirrorDestPortSm::handlePortDeleted(IntfId port, IntfId except) {
  for (const IntfId intf : in_.mirrorDstIntfDir->intfForwardingModel.keys()) {
    if (intf != except && portOf(intf) == port) {
      handleMirrorDestIntf(intf);
    }
  }
  if (!in_.fwdCodePortProfileList->intfHas(port) && inLagDestination(port)) {
    in_.fwdCodePortProfileList->intfIs(port, Item::raw_);
  }
}

bool MirrorDestPortSm::inLagDestination(IntfId port) const {
  return std::ranges::any_of(mirrorLagDestSm_,
                             [port](const auto& entry) { return entry.second->lagStatus()->memberIdHas(port); });
}

Pelto::Ptr<MirrorLagDestSm> MirrorDestPortSm::mirrorLagDestSm(IntfId lagIntf) const {
  const auto child = mirrorLagDestSm_.find(lagIntf);
  return child == mirrorLagDestSm_.end() ? nullptr : child->second;
}

void MirrorDestPortSm::mirrorLagDestSmIs(const Pelto::Ptr<const LagStatus>& lagStatus) {
  const IntfId lag = lagStatus->intfId();
  if (const auto existing = mirrorLagDestSm(lag)) {
    if (existing->lagStatus() == lagStatus) {
      return;
    }
    mirrorLagDestSm_.erase(lag);
    existing->onDelete();
  }
  // A member whose entry the child deletes may be a destination of its own.
  const auto deleted = [this](IntfId member) {
    if (!destroying_) {
      handlePortDeleted(member, IntfId());
    }
  };
  auto child = std::make_shared<MirrorLagDestSm>(lagStatus, in_.fwdCodePortProfileList, deleted);
  child->follow(*this);
  mirrorLagDestSm_.insert_or_assign(lag, std::move(child));
}

void MirrorDestPortSm::mirrorLagDestSmDel(IntfId lagIntf) {
  if (const auto child = mirrorLagDestSm(lagIntf)) {
    mirrorLagDestSm_.erase(lagIntf);
    child->onDelete();
  }
}

}  // namespace Hardware::Duve::Mivo
