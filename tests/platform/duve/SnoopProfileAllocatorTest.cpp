/*
 * Exercises the allocator that hands out snoop profile numbers per FAP. A request looks for the
 * lowest number free on all the listed FAPs and takes it on each of them, or takes nothing and
 * returns noSnoop. Releases free a number on one FAP, call the registered callback and raise a
 * flag, but only if the number was taken.
 */
#include <gtest/gtest.h>

#include "platform/duve/SnoopProfileAllocator.h"

namespace Hardware::Duve::Mivo {
namespace {

// The static vector owns the lists, so the returned reference lasts until the program ends; growth
// moves the pointers, not the lists.
const FapIdList& faps(std::initializer_list<U16> ids) {
  static std::vector<Pelto::Ptr<FapIdList>> lists;
  const auto& list = lists.emplace_back(std::make_shared<FapIdList>());
  for (const U16 id : ids) {
    list->fapIs(FapId(id), true);
  }
  return *list;
}

TEST(SnoopProfileAllocatorTest, AProfileIsFreeOnEveryListedFapOrNotGivenAtAll) {
  SnoopProfileAllocator allocator(3);
  EXPECT_EQ(allocator.requestSnoopProfile(faps({0})), 1);
  EXPECT_EQ(allocator.requestSnoopProfile(faps({1})), 1);
  // Profile 1 is taken on both FAPs by the requests above, so 2 is the lowest they still share.
  EXPECT_EQ(allocator.requestSnoopProfile(faps({0, 1})), 2);
  EXPECT_EQ(allocator.requestSnoopProfile(faps({})), noSnoop);

  // All or nothing: 2 is taken on FAP 1, so FAP 2 does not get it either.
  EXPECT_FALSE(allocator.maybeAllocateSnoopProfile(faps({1, 2}), 2));
  EXPECT_FALSE(allocator.isUsed(FapId(2), 2));
  EXPECT_TRUE(allocator.maybeAllocateSnoopProfile(faps({2}), 2));
  EXPECT_FALSE(allocator.maybeAllocateSnoopProfile(faps({3}), noSnoop));
  // With a limit of 3 the usable numbers are 1 to 3.
  EXPECT_FALSE(allocator.maybeAllocateSnoopProfile(faps({3}), 4));

  EXPECT_EQ(allocator.requestSnoopProfile(faps({0})), 3);
  EXPECT_EQ(allocator.requestSnoopProfile(faps({0})), noSnoop);
  EXPECT_EQ(allocator.usedCount(FapId(0)), 3U);
}

TEST(SnoopProfileAllocatorTest, AReleaseIsToldAndRaisesTheFlagOnlyForATakenProfile) {
  SnoopProfileAllocator allocator(3);
  std::vector<std::pair<U16, SnoopProfile>> released;
  allocator.releaseNotificationIs([&](FapId fap, SnoopProfile profile) { released.emplace_back(fap, profile); });
  allocator.forceSnoopProfileUsed(FapId(4), 2);
  // Forcing twice counts once: the single release below makes the profile free again.
  allocator.forceSnoopProfileUsed(FapId(4), 2);
  EXPECT_EQ(allocator.requestSnoopProfile(faps({4})), 1);

  allocator.releaseSnoopProfile(FapId(4), 3);
  allocator.releaseSnoopProfile(FapId(4), noSnoop);
  EXPECT_EQ(allocator.snoopProfileReleased(), 0);
  allocator.releaseSnoopProfile(FapId(4), 2);
  EXPECT_EQ(allocator.snoopProfileReleased(), 1);
  // The profile is free by now, so the callback does not run a second time.
  allocator.releaseSnoopProfile(FapId(4), 2);
  EXPECT_EQ(released, (std::vector<std::pair<U16, SnoopProfile>>{{4, 2}}));
  EXPECT_EQ(allocator.requestSnoopProfile(faps({4})), 2);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
