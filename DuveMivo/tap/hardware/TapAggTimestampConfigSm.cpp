/*
 * Keeps one yes-or-no answer current: the constructor watches the TCAM key version, the TAP mode
 * and, where they are given, the coprocessors and the interfaces' timestamping, and
 * `isFeatureEnabled` works the answer out from the present state of those inputs. `duveStatus` and
 * `tapAggCliConfig` must be set, since they are used without a test; the other two statuses may be
 * null.
 */
#include "DuveMivo/tap/hardware/TapAggTimestampConfigSm.h"

#include "platform/duve/TapAggFapmask.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/Timestamping.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggTimestampConfigSm");

namespace Hardware::Duve::Mivo {
namespace {

/// The action that stamps a packet on its way out.
constexpr VazaVivo::TcamAction timestampAction = VazaVivo::actionTailEditing;
/// The tap-port database first, then the other databases of TAP profiles.
constexpr VazaVivo::Database tapAggDbs[] = {VazaVivo::dbTapPort, VazaVivo::Database{20}, VazaVivo::Database{21},
                                            VazaVivo::Database{82}, VazaVivo::Database{83}};

}  // namespace

TapAggTimestampConfigSm::TapAggTimestampConfigSm(const Inputs& inputs)
    : TimestampFeatureConfigSmBase(inputs.featureConfigDir), in_(inputs) {
  watch(in_.duveStatus->tcamKeyVersion, &TapAggTimestampConfigSm::evaluateFeatureConfig);
  watch(in_.tapAggCliConfig->mode, &TapAggTimestampConfigSm::evaluateFeatureConfig);
  if (in_.coprocessorStatus) {
    watch(in_.coprocessorStatus->coprocessor, [this] { evaluateFeatureConfig(); });
  }
  if (in_.timestampIntfStatus) {
    watch(in_.timestampIntfStatus->timestampingEnabled, &TapAggTimestampConfigSm::evaluateFeatureConfig);
  }
  // Comes after the watches: until it is set `isFeatureEnabled` answers false, whatever the inputs
  // hold.
  initializedIs(true);
}

bool TapAggTimestampConfigSm::isFeatureEnabled() const {
  if (!initialized() || in_.tapAggCliConfig->mode() == TapAgg::TapAggMode::normal) {
    return false;
  }
  // Either source is enough. The TCAM search runs first, and the interfaces' status is read when
  // that search finds nothing.
  return timestampActionFoundInTapAggDbs() ||
         (in_.timestampIntfStatus && in_.timestampIntfStatus->timestampingEnabled());
}

bool TapAggTimestampConfigSm::timestampActionFoundInTapAggDbs() const {
  // False here does not mean that stamping is off: on such a system the answer rests on the
  // interfaces' status alone.
  if (in_.duveStatus->oldestFapInSystem() == fapTypeJericho) {
    TRACE(8, "{} timestamping is implicitly supported in J1, without using any specific TCAM actions", __func__);
    return false;
  }
  const SchanAccel::Fapmask tapFaps = getTapAggFapmask(*in_.duveStatus, *in_.tapAggCliConfig);
  const auto dbStatus = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface();
  if (in_.coprocessorStatus) {
    for (const auto& [name, coprocessor] : in_.coprocessorStatus->coprocessor) {
      // A coprocessor whose FAPs are all outside the TAP-mode mask has no say, even if its
      // databases carry the action.
      if ((coprocessor.fapmask & tapFaps).empty()) {
        continue;
      }
      for (const VazaVivo::Database db : tapAggDbs) {
        const auto info = dbStatus->getDbInfo(db, coprocessor.fapId);
        // A profile need not hold all five databases, so an absent one is passed over. The first
        // match ends the search.
        if (info && info->actionHas(timestampAction)) {
          TRACE(8, "{} action: {} is found in TapAgg TCAM db: {} on fap: {}", __func__, timestampAction, db,
                coprocessor.fapId);
          return true;
        }
      }
    }
  }
  TRACE(8, "{} action: {} is not found in any TapAgg TCAM dbs in any TapAgg linecards", __func__, timestampAction);
  return false;
}

void TapAggTimestampConfigSm::doCleanup() {
  // The flag has to drop before the evaluation, which would otherwise still see the feature as
  // enabled.
  initializedIs(false);
  evaluateFeatureConfig();
}

void TapAggTimestampConfigSm::resume() { initializedIs(true); }

}  // namespace Hardware::Duve::Mivo
