#pragma once

#include "platform/framework/Entity.h"

namespace TapAgg {

/// Which linecards run TAP aggregation: none, all, or those that `CliConfig::sliceProfileConfig` lists.
enum class TapAggMode : U8 { normal = 0, exclusive = 1, mixed = 2 };

struct PmapGroupConfig : Qel::Entity {
  QEL_ENTITY(PmapGroupConfig);
};

struct CliConfig : Qel::Entity {
  QEL_ENTITY(CliConfig);
  QEL_ATTR(TapAggMode, mode);
  /// Slice -> its TCAM profile; empty for the system's.
  QEL_MAP(Pelto::String, Pelto::String, sliceProfileConfig);
};

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
  QEL_ATTR(bool, greTerminationSupported);
};

struct PmapGroupStatus : Qel::Entity {
  QEL_ENTITY(PmapGroupStatus);
};

struct PmapConfig : Qel::Entity {
  QEL_ENTITY(PmapConfig);
};

}  // namespace TapAgg
