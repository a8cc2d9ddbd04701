#pragma once

#include "platform/framework/Entity.h"

namespace NoxTcam {

/// The key of the system-wide profile in the command line's directory.
inline constexpr const char* globalProfileKey = "global";

/// The TCAM profiles that one party asks for. The directory with the highest priority decides.
struct TcamProfileInputDir : Qel::Entity {
  QEL_ENTITY(TcamProfileInputDir);
  QEL_ATTR(U32, priority);
  /// Slice -> the name of its profile.
  QEL_MAP(Pelto::String, Pelto::String, sliceProfileConfig);
};

struct TcamProfileTapAggInputDir : TcamProfileInputDir {
  QEL_ENTITY(TcamProfileTapAggInputDir, TcamProfileInputDir);
};

}  // namespace NoxTcam
