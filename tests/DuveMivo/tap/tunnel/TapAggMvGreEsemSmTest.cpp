#include <gtest/gtest.h>

#include "DuveMivo/tap/tunnel/TapAggMvGreEsemSm.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

// Each child's output is looked at once when it is first watched, and that look applies nothing; the mappings then
// come from the children's first scans, switch ports before policies.
TEST(TapAggMvGreEsemSm, EachOutputIsLookedAtOnceWhenWatchedThenTheMappingsArrive) {
  const auto cliConfig = std::make_shared<TapAgg::CliConfig>();
  cliConfig->mvGreSwitchIdPortIdToVlanMapIs(TapAgg::SwitchIdPortId{16, 32},
                                            TapAgg::MvGreSwitchIdPortIdToVlan{Bridging::VlanIdOrNone(100)});
  const auto entries = mvGreEsemEntriesFactory();
  TraceCapture traces("TapAggMvGreEsemSm/3");
  const auto sm = std::make_shared<TapAggMvGreEsemSm>(cliConfig, entries);

  const std::vector<std::string> expected{
      "handleInitialized",
      "handleMvGreSwitchIdPortIdEsemSmInput",
      "handleMvGrePolicyIdEsemSmInput",
      "handleMvGreSwitchIdPortIdEsemSmInput",
  };
  ASSERT_GE(traces.records.size(), expected.size() + 1);
  EXPECT_EQ(std::vector(traces.records.begin(), traces.records.begin() + expected.size()), expected);
  EXPECT_EQ(traces.count("handlePublicStreamOutput"), 1U);
  EXPECT_EQ(entries->mvGreEsem.size(), 1U);
  EXPECT_EQ(entries->mvGreEsem(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(16, 32)).vlanId(), 100U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
