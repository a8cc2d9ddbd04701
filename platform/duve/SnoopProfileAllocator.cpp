#include "platform/duve/SnoopProfileAllocator.h"

#include <bit>

#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

constexpr U64 bitOf(SnoopProfile profile) { return U64{1} << profile; }

}  // namespace

SnoopProfileAllocator::SnoopProfileAllocator(SnoopProfile lastProfile) : lastProfile_(lastProfile) {
  QEL_ASSERT(lastProfile_ != noSnoop && lastProfile_ < 64, "snoop profiles 1 to " << +lastProfile_);
}

SnoopProfile SnoopProfileAllocator::requestSnoopProfile(const FapIdList& faps) {
  if (faps.fap.empty()) {
    return noSnoop;
  }
  U64 taken = 0;
  for (const auto& [fap, listed] : faps.fap) {
    taken |= used_[fap];
  }
  for (SnoopProfile profile = 1; profile <= lastProfile_; ++profile) {
    if ((taken & bitOf(profile)) == 0) {
      for (const auto& [fap, listed] : faps.fap) {
        used_[fap] |= bitOf(profile);
      }
      return profile;
    }
  }
  return noSnoop;
}

bool SnoopProfileAllocator::maybeAllocateSnoopProfile(const FapIdList& faps, SnoopProfile profile) {
  if (!isValidProfile(profile)) {
    return false;
  }
  for (const auto& [fap, listed] : faps.fap) {
    if (isUsed(fap, profile)) {
      return false;
    }
  }
  for (const auto& [fap, listed] : faps.fap) {
    used_[fap] |= bitOf(profile);
  }
  return true;
}

void SnoopProfileAllocator::releaseSnoopProfile(FapId fap, SnoopProfile profile) {
  if (!isUsed(fap, profile)) {
    return;
  }
  used_[fap] &= ~bitOf(profile);
  snoopProfileReleased_ = 1;
  if (releaseNotification_) {
    releaseNotification_(fap, profile);
  }
}

void SnoopProfileAllocator::forceSnoopProfileUsed(FapId fap, SnoopProfile profile) {
  if (isValidProfile(profile)) {
    used_[fap] |= bitOf(profile);
  }
}

bool SnoopProfileAllocator::isUsed(FapId fap, SnoopProfile profile) const {
  const auto entry = used_.find(fap);
  return isValidProfile(profile) && entry != used_.end() && (entry->second & bitOf(profile)) != 0;
}

U32 SnoopProfileAllocator::usedCount(FapId fap) const {
  const auto entry = used_.find(fap);
  return entry == used_.end() ? 0 : static_cast<U32>(std::popcount(entry->second));
}

}  // namespace Hardware::Duve::Mivo
