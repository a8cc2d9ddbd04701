/*
 * Defines both directions of the egress mirroring exchange: requests and resulting profiles.
 */
#include "platform/entities/DuveMirroring.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(MirrorAclConfig);
QEL_DEFINE(MirrorEgressAclStatus);

}  // namespace Hardware::Duve
