/*
 * Supplies the framework definitions for sFlow's configuration, its status per VRF and its sampled
 * interfaces.
 */
#include "platform/entities/Sflow.h"

#include "platform/framework/Reflection.h"

namespace Sflow {

QEL_DEFINE(HwConfig);
QEL_DEFINE(Config);
QEL_DEFINE(SflowVrfStatus);
QEL_DEFINE(Status);
QEL_DEFINE(VrfVlanSelectorStatus);
QEL_DEFINE(HwStatus);
QEL_DEFINE(IntfSet);
QEL_DEFINE(SflowRequestorIntfs);

}  // namespace Sflow
