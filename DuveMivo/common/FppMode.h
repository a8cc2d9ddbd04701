#pragma once

#include "platform/duve/FapRevision.h"

namespace Hardware::Duve {
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

/// The FAP revision whose packet processors take accelerated sFlow's egress encapsulations from the agent's own
/// resource table, and crop sampled copies themselves.
inline constexpr FapRevMajor fppRevMajor = 11;
/// The chip resource manager's ordered table that holds those encapsulations.
inline constexpr const char* fppResourceTableName = "AsicResourceMgrDuve";

/// Whether the system runs accelerated sFlow in that mode: the toggle is on and a FAP of that revision is present.
bool jericho3FppSflowAccel(const Status& duveStatus);

}  // namespace Hardware::Duve::Mivo
