#pragma once

#include <functional>
#include <map>

#include "platform/duve/Ids.h"
#include "platform/framework/Attribute.h"

namespace Hardware::Duve::Mivo {

/// A set of FAPs. Every writer stores true.
struct FapIdList : Pelto::Node {
  QEL_MAP(FapId, bool, fap);
};

/// Hands out the snoop profiles of each FAP, from a pool of its own per FAP. Profile 0 (`noSnoop`) is never handed out:
/// it is the answer when no profile can be had.
class SnoopProfileAllocator : public Pelto::Node {
 public:
  /// Told of every profile that goes back to its pool.
  using ReleaseNotification = std::function<void(FapId, SnoopProfile)>;

  /// The profiles that the traffic manager can crop copies with: 1 to this.
  static constexpr SnoopProfile defaultLastProfile = 7;

  explicit SnoopProfileAllocator(SnoopProfile lastProfile = defaultLastProfile);

  SnoopProfile lastProfile() const { return lastProfile_; }

  /// The lowest profile that is free on every FAP of the list, now taken on all of them; `noSnoop` if there is none,
  /// or if the list is empty.
  SnoopProfile requestSnoopProfile(const FapIdList& faps);
  /// Takes `profile` on every FAP of the list, or on none of them: answers whether it was free on all.
  bool maybeAllocateSnoopProfile(const FapIdList& faps, SnoopProfile profile);
  /// Gives a profile back and raises `snoopProfileReleased`. One that is not taken, or `noSnoop`, changes nothing.
  void releaseSnoopProfile(FapId fap, SnoopProfile profile);
  /// Marks a profile as taken, as it was before a restart. Taking one that is taken already changes nothing.
  void forceSnoopProfileUsed(FapId fap, SnoopProfile profile);

  bool isUsed(FapId fap, SnoopProfile profile) const;
  /// How many profiles of the FAP are taken.
  U32 usedCount(FapId fap) const;

  void releaseNotificationIs(ReleaseNotification notification) { releaseNotification_ = std::move(notification); }

  /// Raised by every release; the user lowers it when it has looked.
  U8 snoopProfileReleased() const { return snoopProfileReleased_; }
  void snoopProfileReleasedIs(U8 released) { snoopProfileReleased_ = released; }

 private:
  bool isValidProfile(SnoopProfile profile) const { return profile != noSnoop && profile <= lastProfile_; }

  const SnoopProfile lastProfile_;
  /// The taken profiles of each FAP, bit N for profile N.
  std::map<FapId, U64> used_;
  ReleaseNotification releaseNotification_;
  U8 snoopProfileReleased_ = 0;
};

}  // namespace Hardware::Duve::Mivo
