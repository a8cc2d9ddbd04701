#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/ClbResourceMgrSm.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/recovery/DuveMivoParitySm.h"
#include "DuveMivo/recovery/InterruptSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowResourceMgrSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/framework/Toggles.h"

// The wiring of parity and interrupt recovery, the last of the components: it is handed the owners of every table that
// it has rewritten, or empty references where the system's chips call for no owner.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startRecovery() {
  if (VeskToggles::getToggleState("Duve.json", "DuveMivoBlockParity") && !isJerichoMode(*in_.duveSystemStatus)) {
    paritySm.store(duveMivoParitySmFactory(in_.duveSystemStatus, mounts_->fapInterruptStatus, in_.fapPortData,
                                           mirroringResourceMgrSm(), sflowResourceMgrSm(), mirrorOnDropResourceMgrSm(),
                                           clbResourceMgrSm(), sflowAccelRunnabilitySm(), postcardClientSm(),
                                           tcamDbManagerSm(), tapAggMvGreEsemMgrSm()));
  } else {
    interruptSm.store(InterruptSm::InterruptSmIs(in_.duveSystemStatus, mounts_->fapInterruptStatus, in_.fapPortData,
                                                 mirroringResourceMgrSm(), sflowResourceMgrSm(), postcardClientSm(),
                                                 sflowAccelRunnabilitySm(), mirrorOnDropResourceMgrSm(),
                                                 clbResourceMgrSm(), tcamDbManagerSm(), tapAggMvGreEsemMgrSm()));
  }
}

}  // namespace Hardware::Duve::Mivo
