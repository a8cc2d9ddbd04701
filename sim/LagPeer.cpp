/*
 * Publishes the LAGs of `sim/lag`, one at a time, when the member set of a LAG changes. The
 * handler settles the LAG number first, then drops ports that left, and gives ids to newcomers
 * last. Pinned numbers have no watch of their own: they are read while a member change is handled,
 * so a scenario has to write them before the members.
 */
#include "sim/LagPeer.h"

#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

/// Ports beyond this many stay out of the LAG.
constexpr U32 maxMembers = 256;

}  // namespace

QEL_DEFINE(LagKnobs);

LagPeer::LagPeer(Switch& sw)
    : knobs_(sw.entity<LagKnobs>("sim/lag")),
      status_(sw.entity<Hardware::DuveLag::Status>(Hardware::DuveLag::statusPath)) {
  watch(knobs_->member, &LagPeer::handleLag);
}

void LagPeer::handleLag(Vorin::IntfId lag) {
  const auto wanted = knobs_->member.get(lag);
  if (!wanted) {
    return removeLag(lag);
  }
  const auto status = lagIs(lag);
  // Rebuilt on each call from the published ids, so ports that stay keep theirs and those of ports
  // that left are free again.
  Ruk::NumAllocator memberIds(0, maxMembers - 1);
  for (const Vorin::IntfId port : status->memberId.keys()) {
    if (wanted->contains(port)) {
      memberIds.reserve(status->memberId(port));
    } else {
      status->memberIdDel(port);
    }
  }
  // The members that have a member id of their own take it first.
  std::vector<Vorin::IntfId> joining;
  for (const Vorin::IntfId port : *wanted) {
    if (!status->memberIdHas(port)) {
      joining.push_back(port);
    }
  }
  // If port A has no pin and port B pins 0, A served first could be given 0. With B in front, B
  // reserves 0 and A gets another id.
  std::ranges::stable_partition(joining, [this](Vorin::IntfId port) { return knobs_->memberNumber.has(port); });
  for (const Vorin::IntfId port : joining) {
    const auto pinned = knobs_->memberNumber.get(port);
    // A pin that is already taken falls back to a free id. With none left, the port is skipped and
    // also stays in the set of its old LAG.
    if (const auto memberId = pinned && memberIds.reserve(*pinned) ? pinned : memberIds.alloc()) {
      leaveOtherLag(port, lag);
      status->memberIdIs(port, static_cast<LagMemberId>(*memberId));
    }
  }
}

Pelto::Ptr<LagStatus> LagPeer::lagIs(Vorin::IntfId lag) {
  const auto status = status_->lagStatusIs(lag);
  const auto pinned = knobs_->number.get(lag);
  // A valid number is kept, so a pin that changes later has no effect while the LAG lives.
  if (const auto number = status->lagDestId().valid                ? std::nullopt
                          : pinned && lagNumbers_.reserve(*pinned) ? pinned
                                                                   : lagNumbers_.alloc()) {
    status->lagDestIdIs(
        {.valid = true, .isHwLag = true, .lagNumber = {LagPartition::partitionPortChannel_, LagNumber(*number)}});
  }
  return status;
}

void LagPeer::removeLag(Vorin::IntfId lag) {
  if (const auto status = status_->lagStatus(lag)) {
    status->memberIdDelAll();
    status_->lagStatusDel(lag);
    // The local pointer keeps the status readable after its deletion. The number is freed last, so
    // it cannot be given out while still published here.
    lagNumbers_.free(status->lagDestId().lagNumber.lagNumber);
  }
}

void LagPeer::leaveOtherLag(Vorin::IntfId port, Vorin::IntfId newLag) {
  const Vorin::IntfId oldLag = std::exchange(lastLag_[port], newLag);
  auto members = knobs_->member(oldLag);
  // Writing the shortened set back sets off the watch for the old LAG, which drops the port there.
  // If the scenario already took the port out, erase() returns 0 and nothing is written.
  if (oldLag != newLag && members.erase(port) > 0) {
    knobs_->memberIs(oldLag, std::move(members));
  }
}

}  // namespace Sim
