#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/mirroring/MirrorOnDropCmdTypes.h"
#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/DropExport.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/FlowTracking.h"
#include "platform/entities/HwFlowTracking.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// A manager alone, whose batches stay in its write ring.
class MirrorOnDropTest : public ProcessTest {
 protected:
  MirrorOnDropTest() {
    const std::pair<const char*, ChipType> faps[] = {
        {"Fap0", BCM88690_B0}, {"Fap1", BCM88850_A0}, {"Fap2", BCM88800_A0}};
    for (U16 id = 0; id < std::size(faps); ++id) {
      const FapRevision revision(faps[id].second);
      status->fapRevisionIs(FapId(id), revision);
      status->fapTypeIs(FapId(id), revision.fapType());
      status->fapRevMajorIs(revision.revMajor(), revision.fapType());
      SchanAccel::Fapmask fap;
      fap.fapIdIs(id, true);
      status->fapRevisionFapmaskIs(revision, fap);
      status->coreClockFreqKhzIs(FapId(id), 1000000);
      status->fapIdIs(faps[id].first, FapId(id));
    }
    // Fap2 has no coprocessor.
    SchanAccel::Fapmask attached;
    attached.fapIdIs(0, true);
    attached.fapIdIs(1, true);
    coprocessor->fapmaskIs(attached);
    tmMapping->validIs(true);
    tmMapping->portTmMapIs(SystemPhyPortId(54), {.voq = 1000, .inPpPort = 20});
    hwConfig->shaperRateIs(1000);
    config->enabledIs(true);
    helper->writeCmdRingConfigIs(ring);
  }

  Pelto::Ptr<MirrorOnDropResourceMgrSm> make() {
    return std::make_shared<MirrorOnDropResourceMgrSm>(MirrorOnDropResourceMgrSm::Inputs{
        .duveStatus = status,
        .tmMapping = tmMapping,
        .mirrorOnDropConfig = config,
        .mirrorOnDropHwConfig = hwConfig,
        .mirrorOnDropHwAgentStatus = agentStatus,
        .cmdRingHelper = helper,
        .attachedCoprocessor = coprocessor,
    });
  }

  std::vector<std::size_t> batchSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& batch : ring->cmdBatch()) {
      sizes.push_back(batch->cmd().size());
    }
    return sizes;
  }

  const Pelto::Ptr<Status> status = std::make_shared<Status>();
  const Pelto::Ptr<DuveTm::TmMapping> tmMapping = std::make_shared<DuveTm::TmMapping>();
  const Pelto::Ptr<FlowTracking::Config> config = std::make_shared<FlowTracking::Config>();
  const Pelto::Ptr<HwFlowTracking::Config> hwConfig = std::make_shared<HwFlowTracking::Config>();
  const Pelto::Ptr<DropExport::DropExportHwAgentStatus> agentStatus =
      std::make_shared<DropExport::DropExportHwAgentStatus>();
  const Pelto::Ptr<DuveMivoCmdRingHelper> helper = std::make_shared<DuveMivoCmdRingHelper>();
  const Pelto::Ptr<SchanAccel::CoprocessorStatus> coprocessor = std::make_shared<SchanAccel::CoprocessorStatus>();
  const Pelto::Ptr<SchanAccel::CmdRingConfig> ring = std::make_shared<SchanAccel::CmdRingConfig>();
};

// Two coprocessor FAPs: two settings, the register, eight table entries and two masks in one batch; the sniff entry
// is a batch of its own. The FAP without a coprocessor is passed over, enabled or not.
TEST_F(MirrorOnDropTest, OneReprogrammingIsOneBatchOfEveryFap) {
  const auto manager = make();
  ASSERT_EQ(batchSizes().size(), 2U);
  const std::size_t sniff = batchSizes()[1];
  EXPECT_GT(sniff, 0U);
  EXPECT_EQ(batchSizes()[0], 2 * 2 + 9);
  hwConfig->shaperBurstIs(4);
  EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{13, sniff, 13}));
  config->enabledIs(false);
  EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{13, sniff, 13, 13, sniff}));
  EXPECT_EQ(agentStatus->pbShaperRate(), std::nullopt);
  manager->programActionCmdMirrorOnDropInfo();
  EXPECT_EQ(batchSizes().size(), 6U);
}

// A FAP that the status gives no clock is not shaped while enabled, and it does not count as programmed.
TEST_F(MirrorOnDropTest, FapWithoutClockIsPassedOver) {
  status->coreClockFreqKhzDel(FapId(0));
  status->coreClockFreqKhzDel(FapId(1));
  const auto manager = make();
  EXPECT_EQ(batchSizes()[0], 9U);
  EXPECT_EQ(agentStatus->pbStatus(), std::nullopt);
  config->enabledIs(false);
  EXPECT_EQ(batchSizes()[2], 13U);
}

TEST(DropReasonGroupsTest, MasksOfEachChip) {
  struct Case {
    ChipType chip;
    std::array<U64, 8> masks;
  };
  const Case cases[] = {
      {BCM88690_B0, {0x1c, 0x1c01e03, 0xd6000000, 0x120000000, 0x100, 0x2eee0007e000, 0x111000000000, 0x300000}},
      // Bit 8 is not counted there.
      {BCM88800_A0, {0x1c, 0x1c01e03, 0xd6000000, 0x120000000, 0, 0x2eee0007e000, 0x111000000000, 0x300000}},
      {BCM88859_A2, {0x1c, 0x1c01e03, 0xd6000000, 0x120000000, 0x100, 0x6eee0007e000, 0x111000000000, 0x300000}},
      {BCM88860_A0, {}},
  };
  for (const Case& test : cases) {
    const CgmMirrorRjctDropReasonGroups groups = CgmMirrorRjctDropReasonGroups::generateMapping(FapRevision(test.chip));
    ASSERT_EQ(groups.dropReason.size(), 8U) << test.chip;
    for (U8 group = 0; group < 8; ++group) {
      EXPECT_EQ(groups.dropReason.at(group).mask(), test.masks[group]) << test.chip << " group " << U32{group};
    }
  }
}

TEST(DropReasonGroupsTest, ValueOperations) {
  CgmMirrorRjctDropReason reason;
  reason.maskBitIs(0);
  reason.maskBitIs(45);
  reason.maskBitIs(45);
  EXPECT_EQ(reason.mask(), (U64{1} << 45) | 1);
  CgmMirrorRjctDropReasonGroups groups;
  groups.dropReasonIs(3, reason);
  EXPECT_FALSE(groups.dropReasonDel(5));
  EXPECT_EQ(groups.dropReasonDel(3), reason);
  EXPECT_FALSE(groups);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
