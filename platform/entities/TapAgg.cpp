#include "platform/entities/TapAgg.h"

#include "platform/framework/Reflection.h"

namespace TapAgg {

QEL_DEFINE(PmapGroupConfig);
QEL_DEFINE(CliConfig);
QEL_DEFINE(HwConfig);
QEL_DEFINE(HwStatus);
QEL_DEFINE(PmapGroupStatus);
QEL_DEFINE(PmapConfig);

}  // namespace TapAgg
