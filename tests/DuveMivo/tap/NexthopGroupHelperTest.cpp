#include "DuveMivo/tap/nexthop/TapAggNexthopGroupTypes.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Log.h"
#include "platform/nox/GroupAllocator.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Nox::NexthopGroupHwVia;
using Routing::NexthopGroup::NexthopGroupType;

class NexthopGroupHelperTest : public ProcessTest {
 protected:
  NexthopGroupHelperTest() {
    mivoStatus->sourceComponentIdMapIs("Ethernet1", 5);
    mivoStatus->sourceComponentIdMapIs("grpmap%P%C", 9);
  }

  NexthopGroupHelper& helper() {
    if (!helper_) {
      helper_ = std::make_shared<NexthopGroupHelper>(NexthopGroupHelper::Inputs{
          .tapAggPmapGroupConfigDir = std::make_shared<Qel::Dir>(),
          .mivoStatus = mivoStatus,
          .nhgStatus = nhgStatus,
          .allocator = allocator,
          .cliConfig = cliConfig,
      });
    }
    return *helper_;
  }

  const Pelto::Ptr<MivoStatus> mivoStatus = std::make_shared<MivoStatus>();
  const Pelto::Ptr<Nox::NexthopGroupStatus> nhgStatus = std::make_shared<Nox::NexthopGroupStatus>();
  const Pelto::Ptr<Nox::NoxTapAgg::GroupAllocator> allocator = std::make_shared<Nox::NoxTapAgg::GroupAllocator>();
  const Pelto::Ptr<TapAgg::CliConfig> cliConfig = std::make_shared<TapAgg::CliConfig>();
  Pelto::Ptr<NexthopGroupHelper> helper_;
};

TEST(NexthopGroupHelperNames, ThePolicyIsWhatStandsBetweenTheFirstAndTheLastPercentSign) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"grpmap%t1%web", "t1"}, {"graset%P%C%x", "P%C"}, {"grpmap%t1", ""}, {"%%", ""}, {"Ethernet1", ""}, {"", ""}};
  for (const auto& [name, policy] : cases) {
    EXPECT_EQ(NexthopGroupHelper::getPmapName(name), policy) << name;
  }
}

TEST_F(NexthopGroupHelperTest, TheIdsThatPublishedSourcesHoldAreNotOffered) {
  helper();
  EXPECT_FALSE(allocator->freeGroupBitmap(5));
  EXPECT_FALSE(allocator->freeGroupBitmap(9));
  EXPECT_TRUE(allocator->freeGroupBitmap(6));
}

// The first via by position that has a port and a valid outlif, whatever order they were written in.
TEST_F(NexthopGroupHelperTest, TheDesignatedViaIsTheFirstUsableOne) {
  const Vorin::IntfId none;
  const Vorin::IntfId e2("Ethernet2");
  const Vorin::IntfId e3("Ethernet3");
  const struct {
    std::vector<std::pair<U32, NexthopGroupHwVia>> vias;
    NexthopGroupHwVia designated;
  } cases[] = {
      {{}, {}},
      {{{1, {.l2Intf = none, .outlif = 7}}, {2, {.l2Intf = e2, .outlif = 0xFFFFFFFF}}}, {}},
      {{{7, {.l2Intf = e2, .outlif = 2}}, {3, {.l2Intf = e3, .outlif = 3}}}, {.l2Intf = e3, .outlif = 3}},
      {{{1, {.l2Intf = e2, .outlif = 0xFFFFFFFF}}, {4, {.l2Intf = e3, .outlif = 0}}}, {.l2Intf = e3, .outlif = 0}},
  };
  for (const auto& [vias, designated] : cases) {
    Nox::NexthopGroupHwAdj adjacency("G");
    for (const auto& [position, via] : vias) {
      adjacency.viaIs(position, via);
    }
    EXPECT_EQ(helper().findDesignatedHwVia(adjacency), designated) << Qel::valueToString(vias);
  }
}

TEST_F(NexthopGroupHelperTest, OnlyGreAndMvGreGroupsAreSupportedAndOnlyInATapMode) {
  nhgStatus->allNexthopGroupTypeIs("gre", NexthopGroupType::gre);
  nhgStatus->allNexthopGroupTypeIs("mvgre", NexthopGroupType::mvgre);
  nhgStatus->allNexthopGroupTypeIs("mpls", NexthopGroupType::mpls);
  nhgStatus->allNexthopGroupTypeIs("unset", NexthopGroupType::nexthopGroupTypeNone);
  std::vector<Qel::LogMessage> logged;
  const auto subscription = Qel::syslog().onEvent([&](const Qel::LogMessage& message) { logged.push_back(message); });

  EXPECT_EQ(helper().isSupportedNexthopGroupType("mpls", "grpmap%P%C"), "");
  cliConfig->modeIs(TapAgg::TapAggMode::exclusive);
  for (const char* accepted : {"gre", "mvgre", "unset", "unknown"}) {
    EXPECT_EQ(helper().isSupportedNexthopGroupType(accepted, "grpmap%P%C"), "") << accepted;
  }
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(helper().isSupportedNexthopGroupType("mpls", "grpmap%P%C"),
            "The Tap Aggregation policy-map only supports nexthop-group of type GRE and MVGRE.");
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_EQ(logged[0].text,
            "The Tap Aggregation policy-map P cannot be installed because it is configured to use an unsupported "
            "nexthop-group mpls of type nexthopGroupTypeMpls.");
}

TEST_F(NexthopGroupHelperTest, AnMvGreGroupMarksTheList) {
  nhgStatus->allNexthopGroupTypeIs("gre", NexthopGroupType::gre);
  nhgStatus->allNexthopGroupTypeIs("mvgre", NexthopGroupType::mvgre);
  NexthopGroupList list;
  EXPECT_FALSE(helper().hasMvGreNexthopGroup(list));
  list.nexthopGroupNameIs("gre");
  list.nexthopGroupNameIs("untyped");
  EXPECT_FALSE(helper().hasMvGreNexthopGroup(list));
  list.nexthopGroupNameIs("mvgre");
  EXPECT_TRUE(helper().hasMvGreNexthopGroup(list));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
