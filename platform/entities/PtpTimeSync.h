#pragma once

#include "platform/framework/Entity.h"

namespace PtpTimeSync {

inline constexpr const char* featureConfigPath = "ptpTimeSync/featureConfig";

/// A feature that takes part in hardware timestamping, under its name in the directory at `featureConfigPath`.
struct TimestampFeatureConfig : Qel::Entity {
  QEL_ENTITY(TimestampFeatureConfig);
  QEL_ATTR(bool, enabled);
};

}  // namespace PtpTimeSync
