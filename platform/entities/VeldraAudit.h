/*
 * Declares two entities without attributes of their own; the second derives from the first, which
 * QEL_ENTITY is told.
 */
#pragma once

#include "platform/framework/Entity.h"

namespace Veldra {

struct AuditRequest : Qel::Entity {
  QEL_ENTITY(AuditRequest);
};

}  // namespace Veldra

namespace Hardware::Duve {

struct SharedTcamAudit : Veldra::AuditRequest {
  QEL_ENTITY(SharedTcamAudit, Veldra::AuditRequest);
};

}  // namespace Hardware::Duve
