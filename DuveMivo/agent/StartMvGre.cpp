#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemSm.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Toggles.h"

namespace Hardware::Duve::Mivo {

// The MvGre VLAN mappings: the stream machines fill the entries, and the writer, made on the same entries, puts them
// into the chips. The writer's first flush, when there are entries or an earlier run may have left some, clears
// accelerated sFlow's ESEM entries too, and no port-map change need follow (a standby supervisor that becomes active
// has seen the port map already): accelerated sFlow, made earlier, downloads its ESEM tables again here.
//
// Without MvGre decoding no mapping is read, but the entries that an earlier run with it wrote stay in the chips: the
// writer, made on entries that nothing fills, clears them once.
void DuveMivoAgentSm::startMvGreEsem() {
  Pelto::Ptr<const MvGreEsemEntries> entries;
  if (VeskToggles::getToggleState("Duve.json", "J2TapAggMvGreDecode")) {
    entries = tapAggMvGreEsemSmIs(mounts_->tapAggMounts.tapAggCliConfig, mvGreEsemEntriesFactory())->mvGreEsemEntries();
  } else if (mounts_->mivoStatus->mvGreEsemWritten()) {
    entries = mvGreEsemEntriesFactory();
  } else {
    return;
  }
  const auto writer = tapAggMvGreEsemMgrSmIs(TapAggMvGreEsemMgrSm::Inputs{
      .mvGreEsemEntries = entries,
      .tmMapping = mounts_->mirroringMounts.tmMapping,
      .duveStatus = in_.duveSystemStatus,
      .mdbStatus = mounts_->sflowMounts.mdbStatus,
      .writeCmdRingConfig = mivoCmdRingHelper()->writeCmdRingConfig(),
      .writeCmdRingStatus = mivoCmdRingHelper()->writeCmdRingStatus(),
      .mivoStatus = mounts_->mivoStatus,
  });
  if (writer->flushed()) {
    sflowAccelRunnabilitySm.ifFilled(&SflowAccelRunnabilitySm::downloadEsemTables);
  }
}

}  // namespace Hardware::Duve::Mivo
