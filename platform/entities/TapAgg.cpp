/*
 * Supplies the framework definitions for TAP aggregation's settings, hardware status, policy maps
 * and the groups they steer to.
 */
#include "platform/entities/TapAgg.h"

#include "platform/framework/Reflection.h"

namespace TapAgg {

QEL_DEFINE(CliConfig);
QEL_DEFINE(HwConfig);
QEL_DEFINE(HwStatus);
QEL_DEFINE(PmapConfig);
QEL_DEFINE(TapAggInternalGroupMap);
QEL_DEFINE(TapAggInternalNexthopGroupMap);
QEL_DEFINE(PmapGroupConfig);
QEL_DEFINE(PmapGroupStatus);

}  // namespace TapAgg
