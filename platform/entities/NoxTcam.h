#pragma once

#include "platform/framework/Entity.h"

namespace NoxTcam {

struct TcamProfileInputDir : Qel::Entity {
  QEL_ENTITY(TcamProfileInputDir);
  QEL_ATTR(U32, priority);
};

struct TcamProfileTapAggInputDir : TcamProfileInputDir {
  QEL_ENTITY(TcamProfileTapAggInputDir, TcamProfileInputDir);
};

}  // namespace NoxTcam
