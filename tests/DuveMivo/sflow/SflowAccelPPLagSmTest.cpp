/*
 * Checks how SflowAccelPPLagSm gives each ready FAP a profile from a pool of 16 and spreads the
 * sampled LAGs over the profiles in use. Tests add and remove FAPs and LAGs, then compare the two
 * published maps, LAG to profile and profile to FAP, as lines of text. A LAG that arrives while a
 * FAP owns a profile is assigned at once, but LAGs left waiting, and moves that even out the load,
 * come 0.5 s after the change.
 */
#include "DuveMivo/sflow/SflowAccelPPLagSm.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Lines = std::vector<std::string>;

class SflowAccelPPLagSmTest : public testing::Test {
 protected:
  // FAPs and LAGs added before this call are found by the machine when it is built; later ones
  // reach it as changes.
  void start() { sm = std::make_shared<SflowAccelPPLagSm>(profileToFap, lagMapping, ppStatus, lagConfig); }

  void faps(std::initializer_list<U16> ids, bool ready = true) {
    for (const U16 id : ids) {
      if (ready) {
        ppStatus->eventorStatusIs(FapId(id));
      } else {
        ppStatus->eventorStatusDel(FapId(id));
      }
    }
  }
  void lags(std::initializer_list<const char*> names, bool sampled = true) {
    for (const char* name : names) {
      if (sampled) {
        lagConfig->lagIs(Vorin::IntfId(name));
      } else {
        lagConfig->lagDel(Vorin::IntfId(name));
      }
    }
  }

  /// "LAG code/cmd" for each assigned LAG, then "code/cmd -> FAP" for each profile in use.
  Lines published() const {
    // LAGs come out in name order, whatever the order they were added in, followed by the profiles
    // in code order. Tests that pick a line by index rely on this.
    Lines result;
    for (const auto& [lag, profile] : lagMapping->lagToProfile) {
      result.push_back(Qel::format("{} {}/{}", lag, profile.code, profile.cmd));
    }
    for (const auto& [profile, fap] : profileToFap->snifProfileToFap) {
      result.push_back(Qel::format("{}/{} -> {}", profile.code, profile.cmd, fap));
    }
    return result;
  }
  static SnifProfile profile(U16 code) { return {.code = code, .cmd = static_cast<U8>(code)}; }

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<SnifProfileToFapMapping> profileToFap = std::make_shared<SnifProfileToFapMapping>();
  Pelto::Ptr<LagMapping> lagMapping = std::make_shared<LagMapping>();
  Pelto::Ptr<SflowAccelPPStatus> ppStatus = std::make_shared<SflowAccelPPStatus>("sflowAccelPPStatus");
  Pelto::Ptr<LagConfig> lagConfig = std::make_shared<LagConfig>();
  Pelto::Ptr<SflowAccelPPLagSm> sm;
};

TEST_F(SflowAccelPPLagSmTest, SpreadsTheLagsOverTheFapsProfiles) {
  // Profiles start at code 3 and go out in order, so FAPs 0, 1 and 2 own codes 3, 4 and 5. Code 6
  // has no owner and therefore no valid count, which is different from an owned profile with a
  // count of 0.
  faps({0, 1, 2});
  start();
  EXPECT_EQ(sm->snifProfileToFap(profile(3)), FapId(0));
  EXPECT_EQ(sm->snifProfileToFap(profile(5)), FapId(2));
  EXPECT_EQ(sm->refCountOfProfile(profile(6)), SflowAccelPPLagSm::invalidRefCount);
  EXPECT_EQ(published(), Lines{});

  lags({"Port-Channel1", "Port-Channel2", "Port-Channel3", "Port-Channel4"});
  // A LAG takes the least-used profile, and the lowest code on a tie: the first three take 3, 4
  // and 5, and the fourth finds one LAG on each and takes 3.
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 4/4", "Port-Channel3 5/5", "Port-Channel4 3/3",
                                "3/3 -> 0", "4/4 -> 1", "5/5 -> 2"}));
  EXPECT_EQ(sm->refCountOfProfile(profile(3)), 2U);

  // The last LAG of a profile takes it out of the published owners, not out of its FAP's hands.
  lags({"Port-Channel2"}, false);
  EXPECT_EQ(published(),
            (Lines{"Port-Channel1 3/3", "Port-Channel3 5/5", "Port-Channel4 3/3", "3/3 -> 0", "5/5 -> 2"}));
  EXPECT_EQ(sm->refCountOfProfile(profile(4)), 0U);
  // The counts are now 2, 0 and 1 for codes 3, 4 and 5, so the new LAG takes code 4.
  lags({"Port-Channel5"});
  EXPECT_EQ(published().at(3), "Port-Channel5 4/4");
}

TEST_F(SflowAccelPPLagSmTest, LagsWaitForAFapAndFollowTheirFapsProfile) {
  start();
  lags({"Port-Channel1", "Port-Channel2", "Port-Channel3"});
  EXPECT_EQ(published(), Lines{});
  lags({"Port-Channel3"}, false);

  faps({0});
  // FAP 1 arrives 0.3 s after FAP 0 and restarts the 0.5 s delay. Nothing is assigned at 0.7 s,
  // and both LAGs are at 0.8 s, spread over two profiles instead of crowded on the first.
  sw.wait(0.3);
  faps({1});
  sw.wait(0.4);
  EXPECT_EQ(published(), Lines{});
  EXPECT_EQ(sm->unassignedLag().size(), 2U);
  sw.wait(0.1);
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 4/4", "3/3 -> 0", "4/4 -> 1"}));

  // FAP 1's LAG waits at once, and joins the least-used profile later.
  faps({1}, false);
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "3/3 -> 0"}));
  sw.wait(0.5);
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 3/3", "3/3 -> 0"}));

  // Without any FAP, every LAG waits, and goes on waiting.
  faps({0}, false);
  sw.wait(1);
  EXPECT_EQ(published(), Lines{});
  EXPECT_EQ(sm->unassignedLag().size(), 2U);
  EXPECT_EQ(sm->snifProfileToFap(profile(3)), FapId());
}

// LAGs move only when the counts differ by two or more. With 4 and 0, two LAGs move and leave 2
// and 2; with 0 and 2, one moves and leaves 1 and 1.
TEST_F(SflowAccelPPLagSmTest, LagsSpreadAgainWhenAProfileHasTwoFewerThanAnother) {
  faps({0, 1});
  start();
  lags({"Port-Channel1", "Port-Channel2", "Port-Channel3", "Port-Channel4"});
  faps({1}, false);
  sw.wait(0.5);
  EXPECT_EQ(published(),
            (Lines{"Port-Channel1 3/3", "Port-Channel2 3/3", "Port-Channel3 3/3", "Port-Channel4 3/3", "3/3 -> 0"}));

  // FAP 1 owns a profile again: 0.5 s later the last two LAGs of profile 3 move to it.
  faps({1});
  EXPECT_EQ(sm->snifProfileToFap(profile(4)), FapId(1));
  sw.wait(0.5);
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 3/3", "Port-Channel3 4/4", "Port-Channel4 4/4",
                                "3/3 -> 0", "4/4 -> 1"}));

  // Profile 3 loses its LAGs: one of profile 4 moves there 0.5 s later.
  lags({"Port-Channel1", "Port-Channel2"}, false);
  EXPECT_EQ(published(), (Lines{"Port-Channel3 4/4", "Port-Channel4 4/4", "4/4 -> 1"}));
  sw.wait(0.5);
  EXPECT_EQ(published(), (Lines{"Port-Channel3 4/4", "Port-Channel4 3/3", "3/3 -> 0", "4/4 -> 1"}));

  // A LAG that takes the place of one that goes, in the same change, moves no other.
  lags({"Port-Channel6"});
  lags({"Port-Channel3"}, false);
  lags({"Port-Channel5"});
  sw.wait(0.5);
  EXPECT_EQ(published(),
            (Lines{"Port-Channel4 3/3", "Port-Channel5 4/4", "Port-Channel6 3/3", "3/3 -> 0", "4/4 -> 1"}));
}

// The 16 profiles have codes 3 to 18, so FAP 15 gets the last one and FAP 16 gets none until
// another FAP leaves.
TEST_F(SflowAccelPPLagSmTest, ASeventeenthFapTakesTheProfileOfTheNextThatGoes) {
  for (U16 fap = 0; fap < 17; ++fap) {
    ppStatus->eventorStatusIs(FapId(fap));
  }
  lags({"Port-Channel1", "Port-Channel2"});
  start();
  EXPECT_EQ(sm->snifProfileToFap(profile(18)), FapId(15));
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 4/4", "3/3 -> 0", "4/4 -> 1"}));

  faps({0}, false);
  // The freed profile changes hands at once, but its LAG is unpublished first and comes back under
  // the new owner after the delay.
  EXPECT_EQ(sm->snifProfileToFap(profile(3)), FapId(16));
  EXPECT_EQ(published(), (Lines{"Port-Channel2 4/4", "4/4 -> 1"}));
  sw.wait(0.5);
  EXPECT_EQ(published(), (Lines{"Port-Channel1 3/3", "Port-Channel2 4/4", "3/3 -> 16", "4/4 -> 1"}));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
