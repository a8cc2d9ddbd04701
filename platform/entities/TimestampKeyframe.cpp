/*
 * Applies QEL_DEFINE once to each of the four entities that the header declares.
 */
#include "platform/entities/TimestampKeyframe.h"

#include "platform/framework/Reflection.h"

namespace TimestampKeyframe {

QEL_DEFINE(Profile);
QEL_DEFINE(CliConfig);
QEL_DEFINE(ProfileIntfs);
QEL_DEFINE(Status);

}  // namespace TimestampKeyframe
