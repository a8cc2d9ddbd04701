/*
 * Supplies the framework definition behind the per-feature hardware timestamping setting.
 */
#include "platform/entities/PtpTimeSync.h"

#include "platform/framework/Reflection.h"

namespace PtpTimeSync {

QEL_DEFINE(TimestampFeatureConfig);

}  // namespace PtpTimeSync
