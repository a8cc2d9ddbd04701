#pragma once

#include "platform/entities/DuveStatus.h"

namespace TapAgg {
struct CliConfig;
}

namespace Hardware::Duve {

/// The FAPs that run TAP aggregation.
SchanAccel::Fapmask getTapAggFapmask(const Status& status, const TapAgg::CliConfig& config);
/// All the others.
SchanAccel::Fapmask getNormalFapmask(const Status& status, const TapAgg::CliConfig& config);

}  // namespace Hardware::Duve
