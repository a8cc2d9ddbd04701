/*
 * Gives the classification entities of the header their out-of-line definitions, one QEL_DEFINE
 * per QEL_ENTITY.
 */
#include "platform/entities/Classification.h"

#include "platform/framework/Reflection.h"

namespace Classification {

QEL_DEFINE(TcpUdpCheckSumOrIpId);
QEL_DEFINE(FieldSetConfig);

}  // namespace Classification
