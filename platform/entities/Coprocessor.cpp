/*
 * Defines the coprocessor entities in the two namespaces that declare them; `Coprocessor`, a plain
 * map value with QEL_FIELDS, has no QEL_DEFINE.
 */
#include "platform/entities/Coprocessor.h"

#include "platform/framework/Reflection.h"

namespace SchanAccel {

QEL_DEFINE(CoprocessorStatusAttrLog);
QEL_DEFINE(CoprocessorStatus);

}  // namespace SchanAccel

namespace Hardware::Duve::TcamSchan {

QEL_DEFINE(TcamCopReadyStatus);

}  // namespace Hardware::Duve::TcamSchan
