/*
 * Defines the LAG entities, from single LAGs and tunnel clients up to the collections keyed by
 * interface or `LagIdFapmask`.
 */
#include "platform/entities/DuveLag.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(LagStatus);
QEL_DEFINE(InternalLagClient);
QEL_DEFINE(InternalLagClientStatus);
QEL_DEFINE(InternalLag);
QEL_DEFINE(DuveLagInternalLagConfig);

}  // namespace Hardware::Duve

namespace Hardware::DuveLag {

QEL_DEFINE(Status);

}  // namespace Hardware::DuveLag
