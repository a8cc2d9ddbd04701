#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {

void TapAggDuvoHelper::greStripIs(IntfId intf, const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp,
                                  U32 protocol, U8 offset, bool flag, bool strip) const {
  TRACE(5, "TapAggDuvoHelper::greStripIs Interface: {} strip: {}", intf, strip);
  // Held for the call: the request may end in a change that drops the last other reference.
  const Pelto::Ptr<TapGreTunnelTerminationSm> sm = tapGreTunnelTerminationSm();
  if (!sm) {
    TRACE(5, "TapAggDuvoHelper::greStripIs The tapGreTunnelTerminationSm is not initialized.");
    return;
  }
  sm->updateGreTerminationOnTapPortPerProtocol(intf, dstIp, srcIp, protocol, offset, flag, strip);
}

}  // namespace Hardware::Duve::Mivo
