#include "DuveMivo/agent/ChipGates.h"

#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/common/Simulation.h"
#include "platform/duve/StatusQueries.h"

namespace Hardware::Duve::Mivo {

ChipGates ChipGates::of(const Status& duveStatus) {
  const FapType mode = duveStatus.oldestFapInSystem();
  const bool hasJericho2 = isFapTypeSupported(duveStatus, fapTypeJericho2);
  const bool hasJericho3 = isFapTypeSupported(duveStatus, fapTypeJericho3);
  return {
      .jericho2 = hasJericho2,
      .jericho2OrJericho3 = hasJericho2 || hasJericho3,
      .commandRing = mode == fapTypeJericho || mode == fapTypeJericho2 || hasJericho2 || hasJericho3,
      .tapStreams = mode != fapTypeJericho && (mode == fapTypeJericho2 || hasJericho3),
      .tapAggSm = mode == fapTypeJericho || (inSimulation() && mode == fapTypeUnknown),
      .postcard = mode == fapTypeJericho || mode == fapTypeJericho2,
      .mode = mode,
      .managedFamily = hasJericho3 ? fapTypeJericho3 : fapTypeJericho2,
      .fppSflowAccel = jericho3FppSflowAccel(duveStatus),
  };
}

}  // namespace Hardware::Duve::Mivo
