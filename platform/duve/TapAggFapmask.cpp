#include "platform/duve/TapAggFapmask.h"

#include "platform/duve/StatusQueries.h"
#include "platform/entities/TapAgg.h"

namespace Hardware::Duve {

SchanAccel::Fapmask getTapAggFapmask(const Status& status, const TapAgg::CliConfig& config) {
  using enum TapAgg::TapAggMode;
  SchanAccel::Fapmask faps;
  for (const auto& [fap, revision] : status.fapRevision) {
    faps.fapIdIs(fap, config.mode() == exclusive ||
                          (config.mode() == mixed && config.sliceProfileConfigHas(fapIdToSliceId(fap, status))));
  }
  return faps;
}

SchanAccel::Fapmask getNormalFapmask(const Status& status, const TapAgg::CliConfig& config) {
  return getSystemFapmask(status) - getTapAggFapmask(status, config);
}

}  // namespace Hardware::Duve
