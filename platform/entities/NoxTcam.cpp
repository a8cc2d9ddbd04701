#include "platform/entities/NoxTcam.h"

#include "platform/framework/Reflection.h"

namespace NoxTcam {

QEL_DEFINE(TcamProfileInputDir);
QEL_DEFINE(TcamProfileTapAggInputDir);

}  // namespace NoxTcam
