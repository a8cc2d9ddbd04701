/*
 * Defines the sFlow entities: sampling state, accelerator mappings, and the per-TCAM member sets
 * that `LagToTcamIdIntfMap` nests.
 */
#include "platform/entities/DuveSflow.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(SflowIntfStatus);
QEL_DEFINE(SflowAccelPPConfig);
QEL_DEFINE(SflowAccelPPMapping);
QEL_DEFINE(SflowSubIntfStatCodeMap);
QEL_DEFINE(TcamIdToIntfMap);
QEL_DEFINE(LagToTcamIdIntfMap);
QEL_DEFINE(SubIntfOutLifStatus);

}  // namespace Hardware::Duve
