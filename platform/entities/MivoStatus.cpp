#include "platform/entities/MivoStatus.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(Destination);
QEL_DEFINE(PortBindingList);
QEL_DEFINE(SnoopDestinationMap);
QEL_DEFINE(MirrorMultiDestination);
QEL_DEFINE(MivoStatus);
QEL_DEFINE(TapAggTunnelStatus);
QEL_DEFINE(McastNhgSelection);

}  // namespace Hardware::Duve::Mivo
