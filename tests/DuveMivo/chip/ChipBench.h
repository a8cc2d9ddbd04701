#pragma once

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoCmdRingSm.h"
#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/ScsdHelperSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/MivoStatus.h"
#include "sim/Coprocessor.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {

/// A switch whose process runs the command rings and no feature, so that the chips hold only what a test writes.
class ChipBench : public TestSwitch {
 public:
  /// `state` is a patch that is applied before the process starts.
  explicit ChipBench(const std::string& faps, const std::string& state = "{}") : TestSwitch(faps) {
    patch(state);
    startAgent("");
    const SchanAccel::Fapmask allFaps = getSystemFapmask(*status);
    const auto coprocessors = std::make_shared<SchanAccel::CoprocessorStatus>();
    coprocessors->coprocessorIs("coprocessor0", {allFaps.firstFapId(), allFaps});
    coprocessors->fapmaskIs(allFaps);

    smcd = std::make_shared<DuveMivoCommonData>("smcd", status, nullptr);
    smcdHelper_ = std::make_shared<CsdHelper::ScsdHelperSm>(status, entity<DuveLag::Status>(DuveLag::statusPath), smcd);
    helper = std::make_shared<DuveMivoCmdRingHelper>();
    ringSm = std::make_shared<DuveMivoCmdRingSm>(
        "bench", DuveMivoCmdRingSm::Inputs{.smcd = smcd,
                                           .coprocessorStatus = coprocessors,
                                           .attachedCoprocessor = std::make_shared<SchanAccel::CoprocessorStatus>(),
                                           .cmdRingHelper = helper,
                                           .mivoStatus = entity<MivoStatus>(mivoStatusPath)});
  }

  const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeRing() const { return helper->writeCmdRingConfig(); }
  const Pelto::Ptr<SchanAccel::CmdRingStatus>& writeRingStatus() const { return helper->writeCmdRingStatus(); }
  void settle() { loop().settle(); }

  /// The coprocessor fails the next `count` commands that it runs, tries made again included, with `errorState`: a
  /// failure that persists, where `failNext` fails one.
  void failNext(U8 errorState, U32 count) {
    Sim::CoprocessorKnobs& knobs = *entity<Sim::CoprocessorKnobs>(Sim::coprocessorKnobsPath);
    failuresLeft_ = count;
    failAgain_ = knobs.failNext.onChange([this, &knobs, errorState] {
      if (knobs.failNext() == SchanAccel::accelErrorNone && failuresLeft_ > 0 && --failuresLeft_ > 0) {
        knobs.failNextIs(errorState);
      }
    });
    knobs.failNextIs(errorState);
  }

  const Pelto::Ptr<Status> status = entity<Status>(statusPath);
  Pelto::Ptr<DuveMivoCommonData> smcd;
  Pelto::Ptr<DuveMivoCmdRingHelper> helper;
  Pelto::Ptr<DuveMivoCmdRingSm> ringSm;

 private:
  Pelto::Ptr<CsdHelper::ScsdHelperSm> smcdHelper_;
  Pelto::Subscription failAgain_;
  U32 failuresLeft_ = 0;
};

}  // namespace Hardware::Duve::Mivo
