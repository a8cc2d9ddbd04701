/*
 * Keeps every profile either free in `availSnifProfile_` or owned by one FAP, and files each owned
 * one in `profileSetByRefCount_` under the number of LAGs that use it. FAP and LAG changes arrive
 * through `handleFap` and `handleLag`; a LAG takes a profile from the lowest count at once, or
 * waits in `unassignedLag_`. FAP changes arm `clock_`, whose handler assigns the waiting LAGs and
 * then evens out the counts. The count sets, the two owner maps and `lagMapping_` must change
 * together, since the asserts and the balancing rely on their agreement.
 */
#include "DuveMivo/sflow/SflowAccelPPLagSm.h"

#include <optional>

#include "platform/framework/Assert.h"
#include "platform/framework/EventLoop.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("SflowAccelPPLagSm");

namespace Hardware::Duve::Mivo {

namespace {

/// The statistics codes and commands of the LAG profiles.
constexpr U16 firstLagProfile = 3;
constexpr U16 lastLagProfile = 18;

}  // namespace

SflowAccelPPLagSm::SflowAccelPPLagSm(Pelto::Ptr<SnifProfileToFapMapping> snifProfileMapping,
                                     Pelto::Ptr<LagMapping> lagMapping,
                                     Pelto::Ptr<const SflowAccelPPStatus> sflowAccelPPStatus,
                                     Pelto::Ptr<const LagConfig> lagConfig)
    : snifProfileMapping_(std::move(snifProfileMapping)),
      lagMapping_(std::move(lagMapping)),
      sflowAccelPPStatus_(std::move(sflowAccelPPStatus)),
      lagConfig_(std::move(lagConfig)),
      clock_(callback(&SflowAccelPPLagSm::handleClock)) {
  watch(sflowAccelPPStatus_->eventorStatus, &SflowAccelPPLagSm::handleFap);
  watch(lagConfig_->lag, &SflowAccelPPLagSm::handleLag);
  handleInitialized();
}

void SflowAccelPPLagSm::handleInitialized() {
  TRACE(0, "SflowAccelPPLagSm::handleInitialized");
  // Both bounds are included: 18 - 3 + 1 = 16 profiles, so at most sixteen FAPs own one at a time.
  for (U16 code = firstLagProfile; code <= lastLagProfile; ++code) {
    availSnifProfile_.insert(SnifProfile{.code = code, .cmd = static_cast<U8>(code)});
  }
  // FAPs first, so that the LAGs already there are assigned at once.
  for (const FapId fap : sflowAccelPPStatus_->eventorStatus.keys()) {
    handleFap(fap);
  }
  for (const Vorin::IntfId lag : lagConfig_->lag.keys()) {
    handleLag(lag);
  }
}

// The handler gets just the key, so its presence in the collection tells an arrival from a
// departure.
void SflowAccelPPLagSm::handleFap(FapId fap) {
  if (sflowAccelPPStatus_->eventorStatusHas(fap)) {
    addFap(fap);
  } else {
    delFap(fap);
  }
}

void SflowAccelPPLagSm::handleLag(Vorin::IntfId lag) {
  if (lagConfig_->lagHas(lag)) {
    addLag(lag);
  } else {
    delLag(lag);
  }
}

void SflowAccelPPLagSm::handleClock() {
  TRACE(1, "SflowAccelPPLagSm::handleClock");
  // Waiting LAGs go to the least used profiles first, which can already level the counts and leave
  // fewer assigned LAGs to move.
  doAssignUnassignedLags();
  spreadLags();
}

void SflowAccelPPLagSm::assignLater() { clock_.timeMinIs(Qel::System::currentTime() + assignDelay); }

void SflowAccelPPLagSm::addFap(FapId fap) {
  TRACE(2, "SflowAccelPPLagSm::addFap {}", fap);
  // A FAP that already owns a profile keeps it. One that finds none free is not recorded here:
  // `delFap` finds it later by looking through `eventorStatus`.
  if (fapToSnifProfile_.contains(fap) || availSnifProfile_.empty()) {
    return;
  }
  // Extracting takes the profile out of the free set as it is read, so no second FAP can get it.
  const SnifProfile profile = availSnifProfile_.extract(availSnifProfile_.begin()).value();
  TRACE(2, "SflowAccelPPLagSm::addFap Assigning {} = {}", fap, profile);
  addProfileMapping(fap, profile);
  addProfileToProfileSet(0, profile);
  assignLater();
}

void SflowAccelPPLagSm::delFap(FapId fap) {
  TRACE(2, "SflowAccelPPLagSm::delFap {}", fap);
  const auto owned = fapToSnifProfile_.find(fap);
  if (owned == fapToSnifProfile_.end()) {
    return;
  }
  const SnifProfile profile = owned->second;
  // The LAGs are collected first because deleting their mappings changes the collection that this
  // loop walks.
  std::vector<Vorin::IntfId> orphans;
  for (const auto& [lag, lagProfile] : lagMapping_->lagToProfile()) {
    if (lagProfile == profile) {
      orphans.push_back(lag);
    }
  }
  for (const Vorin::IntfId lag : orphans) {
    lagMapping_->lagToProfileDel(lag);
    unassignedLag_.insert(lag);
  }
  assignLater();
  // The profile leaves the set of its full count in one step: with three LAGs it goes from set 3,
  // without passing through 2 and 1. The lookup has to come before the removal, as it searches
  // these same sets.
  delProfileFromProfileSet(refCountOfProfile(profile), profile);
  delProfileMapping(profile);
  snifProfileMapping_->snifProfileToFapDel(profile);
  // A FAP that waits for a profile takes this one.
  for (const FapId waiting : sflowAccelPPStatus_->eventorStatus) {
    if (!fapToSnifProfile_.contains(waiting)) {
      TRACE(2, "SflowAccelPPLagSm::delFap Assigning {} = {}", waiting, profile);
      addProfileMapping(waiting, profile);
      addProfileToProfileSet(0, profile);
      return;
    }
  }
  availSnifProfile_.insert(profile);
}

bool SflowAccelPPLagSm::addLag(Vorin::IntfId lag) {
  TRACE(1, "SflowAccelPPLagSm::addLag {}", lag);
  // No count set means that no FAP owns a profile. The LAG is then put back among the waiting
  // ones, and false tells the caller so.
  if (profileSetByRefCount_.empty()) {
    unassignedLag_.insert(lag);
    return false;
  }
  const auto& [count, profiles] = *profileSetByRefCount_.begin();
  // Count and profile are copied because the removal below may erase the map node that the
  // bindings refer to. With two profiles and three LAGs, the counts go 0,0 to 1,0 to 1,1 to 2,1.
  const U32 refCount = count;
  const SnifProfile profile = *profiles.begin();
  delProfileFromProfileSet(refCount, profile);
  addProfileToProfileSet(refCount + 1, profile);
  const FapId fap = snifProfileToFap(profile);
  QEL_ASSERT_AS(fap.valid(), "!!fapId");
  // An owner is published once a LAG uses its profile, not when the FAP gets it; later LAGs write
  // the same owner again.
  snifProfileMapping_->snifProfileToFapIs(profile, fap);
  TRACE(1, "SflowAccelPPLagSm::addLag lag = {} profileId = {}", lag, profile);
  lagMapping_->lagToProfileIs(lag, profile);
  return true;
}

void SflowAccelPPLagSm::delLag(Vorin::IntfId lag) {
  TRACE(1, "SflowAccelPPLagSm::delLag {}", lag);
  // A waiting LAG holds no profile and is in no count, so nothing else has to be undone.
  if (unassignedLag_.erase(lag) != 0) {
    return;
  }
  const auto profile = lagMapping_->lagToProfile.get(lag);
  if (!profile) {
    return;
  }
  const U32 refCount = refCountOfProfile(*profile);
  delProfileFromProfileSet(refCount, *profile);
  addProfileToProfileSet(refCount - 1, *profile);
  lagMapping_->lagToProfileDel(lag);
  // The last LAG has gone: the published owner is withdrawn, but the FAP still owns the profile,
  // now filed under count 0.
  if (refCount - 1 == 0) {
    snifProfileMapping_->snifProfileToFapDel(*profile);
  }
  // Later, so that a LAG that comes back in the same change takes the place that this one left.
  if (!spread()) {
    assignLater();
  }
}

void SflowAccelPPLagSm::addProfileToProfileSet(U32 refCount, const SnifProfile& profile) {
  TRACE(1, "SflowAccelPPLagSm::addProfileToProfileSet {} {}", refCount, profile);
  profileSetByRefCount_[refCount].insert(profile);
}

void SflowAccelPPLagSm::delProfileFromProfileSet(U32 refCount, const SnifProfile& profile) {
  TRACE(1, "SflowAccelPPLagSm::delProfileFromProfileSet {} {}", refCount, profile);
  const auto profileSet = profileSetByRefCount_.find(refCount);
  QEL_ASSERT_AS(profileSet != profileSetByRefCount_.end(), "!!profileSet");
  profileSet->second.erase(profile);
  // An empty set must not stay: `addLag`, `spread` and `spreadLags` take the first and last keys
  // as real counts and read the first profile of those sets.
  if (profileSet->second.empty()) {
    profileSetByRefCount_.erase(profileSet);
  }
}

// The count is stored only as the map key, so it is found by searching the sets. An owned profile
// without LAGs gives 0, which differs from the value for a free one.
U32 SflowAccelPPLagSm::refCountOfProfile(const SnifProfile& profile) const {
  for (const auto& [refCount, profiles] : profileSetByRefCount_) {
    if (profiles.contains(profile)) {
      return refCount;
    }
  }
  return invalidRefCount;
}

void SflowAccelPPLagSm::doAssignUnassignedLags() {
  TRACE(1, "SflowAccelPPLagSm::doAssignUnassignedLags {} waiting", unassignedLag_.size());
  // Walks a copy, since the loop erases from the set and a failing `addLag` inserts the LAG again.
  // The first failure ends the pass: without an owned profile the rest would fail too.
  for (const Vorin::IntfId lag : std::vector(unassignedLag_.begin(), unassignedLag_.end())) {
    unassignedLag_.erase(lag);
    if (!addLag(lag)) {
      return;
    }
  }
}

bool SflowAccelPPLagSm::spread() const {
  // The map is ordered, so the unsigned difference cannot wrap; a single key gives 0. Counts 2 and
  // 1 are spread, 2 and 0 are not.
  return profileSetByRefCount_.empty() ||
         profileSetByRefCount_.rbegin()->first - profileSetByRefCount_.begin()->first < 2;
}

void SflowAccelPPLagSm::spreadLags() {
  while (!spread()) {
    const auto& [most, mostUsed] = *profileSetByRefCount_.rbegin();
    const auto& [least, leastUsed] = *profileSetByRefCount_.begin();
    // Copied before the sets change, as in `addLag`. Counts 3 and 0 become 2 and 1 after one move,
    // which ends the loop.
    const U32 fromCount = most, toCount = least;
    const SnifProfile from = *mostUsed.begin(), to = *leastUsed.begin();
    // Its last LAG: a start, which takes the LAGs in order, puts the first of them on the first profiles.
    std::optional<Vorin::IntfId> moved;
    for (const auto& [lag, profile] : lagMapping_->lagToProfile()) {
      if (profile == from) {
        moved = lag;
      }
    }
    QEL_ASSERT_AS(moved, "!!lag");
    delProfileFromProfileSet(fromCount, from);
    // The source had at least two LAGs, or the loop would have ended, so it keeps one or more and
    // its published owner stays.
    addProfileToProfileSet(fromCount - 1, from);
    delProfileFromProfileSet(toCount, to);
    addProfileToProfileSet(toCount + 1, to);
    TRACE(1, "SflowAccelPPLagSm::spreadLags lag = {} profileId = {} from {}", *moved, to, from);
    // The owner first, as for a LAG that arrives: the LAG's members take the new code only with its profile there.
    snifProfileMapping_->snifProfileToFapIs(to, snifProfileToFap(to));
    lagMapping_->lagToProfileIs(*moved, to);
  }
}

void SflowAccelPPLagSm::addProfileMapping(FapId fap, const SnifProfile& profile) {
  // The two maps mirror each other, one profile to one FAP, and are changed together.
  snifProfileToFap_.insert_or_assign(profile, fap);
  fapToSnifProfile_.insert_or_assign(fap, profile);
}

void SflowAccelPPLagSm::delProfileMapping(const SnifProfile& profile) {
  const auto owner = snifProfileToFap_.find(profile);
  QEL_ASSERT_AS(owner != snifProfileToFap_.end(), "snifProfileToFapHas( profileId )");
  // The FAP is read through the iterator, so this erase must come before the one that invalidates
  // it.
  fapToSnifProfile_.erase(owner->second);
  snifProfileToFap_.erase(owner);
}

FapId SflowAccelPPLagSm::snifProfileToFap(const SnifProfile& profile) const {
  const auto owner = snifProfileToFap_.find(profile);
  return owner == snifProfileToFap_.end() ? FapId() : owner->second;
}

}  // namespace Hardware::Duve::Mivo
