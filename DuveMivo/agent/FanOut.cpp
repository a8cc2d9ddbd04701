#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/ClbResourceMgrSm.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/mirroring/MirrorGrePayloadTypeSm.h"
#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringMcastSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringSm.h"
#include "DuveMivo/mirroring/MirroringTimestampConfigSm.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/sflow/EgressSflowSm.h"
#include "DuveMivo/sflow/PinfoLlrSm.h"
#include "DuveMivo/sflow/SflowAccelMultiCollectorSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowEventorSm.h"
#include "DuveMivo/sflow/SflowInlifRequestSm.h"
#include "DuveMivo/sflow/SflowResourceMgrSm.h"
#include "DuveMivo/tap/hardware/EgressPortProfileSm.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "DuveMivo/tap/hardware/TapAggTimestampConfigSm.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/framework/Trace.h"

// The events that the agent state machine passes on to the components that exist, each in its fixed order: the
// features that share a table (the egress port profiles, the ESEM table) rewrite it in this order.

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::handlePortMapVersion() {
  TRACE(8, "Passing the port map on to the components");
  egressPortProfileSm.ifFilled(&EgressPortProfileSm::handlePortMapVersion);
  tapAggSm.ifFilled(&TapAggSm::handlePortMapVersion);
  mirroringSm.ifFilled(&MirroringSm::handlePortMapVersion);
  mirroringResourceMgrSm.ifFilled(&MirroringResourceMgrSm::handlePortMapVersion);
  sflowResourceMgrSm.ifFilled(&SflowResourceMgrSm::handlePortMapVersion);
  pinfoLlrSm.ifFilled(&PinfoLlrSm::handlePortMapVersion);
  sflowInlifRequestSm.ifFilled(&SflowInlifRequestSm::handlePortMapVersion);
  tapAggResourceMgrSm.ifFilled(&TapAggResourceMgrSm::handlePortMapVersion);
  mirroringMcastSm.ifFilled(&MirroringMcastSm::handlePortMapVersion);
  mirrorGrePayloadTypeSm.ifFilled(&MirrorGrePayloadTypeSm::handlePortMapVersion);
  // The postcard client finds the TCAMs of the new port map registered.
  if (const auto postcard = postcardClientSm()) {
    tcamDbManagerSm()->insertFapTcams(*postcard->fapRevMajorList());
    postcard->handlePortMapVersion();
  }
  if (const auto sflowAccel = sflowAccelRunnabilitySm()) {
    sflowAccel->sflowAccelMultiCollectorSm.ifFilled(&SflowAccelMultiCollectorSm::handlePortMapVersion);
    sflowAccel->sflowEventorSm.ifFilled(&SflowEventorSm::handlePortMapVersion);
    sflowAccel->downloadEoamTables();
  }
  egressSflowSm.ifFilled(&EgressSflowSm::handlePortMapVersion);
  // MvGre's flush, if it has entries, clears accelerated sFlow's ESEM entries too, which share the tables: those are
  // written once, after it.
  if (const auto mvGreWriter = tapAggMvGreEsemMgrSm()) {
    mvGreWriter->handlePortMapVersion();
  }
  sflowAccelRunnabilitySm.ifFilled(&SflowAccelRunnabilitySm::downloadEsemTables);
  tapGreTunnelTerminationSm.ifFilled(&TapGreTunnelTerminationSm::handlePortMapVersion);
  mirrorOnDropResourceMgrSm.ifFilled(&MirrorOnDropResourceMgrSm::handlePortMapVersion);
  clbResourceMgrSm.ifFilled(&ClbResourceMgrSm::handlePortMapVersion);
}

void DuveMivoAgentSm::handlePortMapUpdate() { tapAggHelper.ifFilled(&TapAggHelper::updateToolPortFromPortMapChange); }

void DuveMivoAgentSm::handleFapChange(FapId fap, bool present) {
  TRACE(8, "Passing on that FAP {} is {}", fap, present ? "present" : "gone");
  egressPortProfileSm.ifFilled(&EgressPortProfileSm::handleFapChange, fap, present);
  tapGreTunnelTerminationSm.ifFilled(&TapGreTunnelTerminationSm::handleFapChange, fap, present);
  txMirroringResourceMgr.ifFilled(&TxMirroringResourceMgr::handleFapChange, fap, present);
  postcardClientSm.ifFilled(&DuvePostcardPolicyClientSm::handleFapChange, fap, present);
  tapAggResourceMgrSm.ifFilled(&TapAggResourceMgrSm::handleFapChange, fap, present);
  sflowResourceMgrSm.ifFilled(&SflowResourceMgrSm::handleFapChange, fap, present);
}

// The egress port profiles clean up by themselves, on the same stamp.
void DuveMivoAgentSm::cleanUpComponents() {
  mirroringResourceMgrSm.ifFilled(&MirroringResourceMgrSm::doCleanup);
  txMirroringResourceMgr.ifFilled(&TxMirroringResourceMgr::doCleanup);
  pinfoLlrSm.ifFilled(&PinfoLlrSm::doCleanup);
  tapAggResourceMgrSm.ifFilled(&TapAggResourceMgrSm::doCleanup);
  tapAggTimestampConfigSm.ifFilled(&TapAggTimestampConfigSm::doCleanup);
  mirroringTimestampConfigSm.ifFilled(&MirroringTimestampConfigSm::doCleanup);
}

void DuveMivoAgentSm::resumeComponents() {
  TRACE(0, "Active after a cleanup: programming the chips again");
  tapAggTimestampConfigSm.ifFilled(&TapAggTimestampConfigSm::resume);
  mirroringTimestampConfigSm.ifFilled(&MirroringTimestampConfigSm::resume);
  egressPortProfileSm.ifFilled(&EgressPortProfileSm::resume);
  // The cleanup took the statistics codes out of the chips, and an unchanged code is never written again.
  pinfoLlrSm.ifFilled(&PinfoLlrSm::handleInitialized);
  handlePortMapVersion();
}

}  // namespace Hardware::Duve::Mivo
