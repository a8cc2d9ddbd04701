/*
 * Holds the framework's out-of-line definitions for the egress profile pools and their session
 * records.
 */
#include "DuveMivo/chip/MirroringTypes.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(TxMirrorSessionInfo);
QEL_DEFINE(TxMirrorInfo);
QEL_DEFINE(EpmfMirrorSessionInfo);
QEL_DEFINE(EpmfMirrorInfo);

}  // namespace Hardware::Duve::Mivo
