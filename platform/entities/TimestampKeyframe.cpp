#include "platform/entities/TimestampKeyframe.h"

#include "platform/framework/Reflection.h"

namespace TimestampKeyframe {

QEL_DEFINE(CliConfig);
QEL_DEFINE(Status);

}  // namespace TimestampKeyframe
