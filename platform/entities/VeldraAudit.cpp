/*
 * Applies QEL_DEFINE to the base request and to the audit derived from it.
 */
#include "platform/entities/VeldraAudit.h"

#include "platform/framework/Reflection.h"

namespace Veldra {

QEL_DEFINE(AuditRequest);

}  // namespace Veldra

namespace Hardware::Duve {

QEL_DEFINE(SharedTcamAudit);

}  // namespace Hardware::Duve
