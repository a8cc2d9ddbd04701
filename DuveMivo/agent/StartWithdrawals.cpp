#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/ChipGates.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/tap/jericho/TapAggEedbSm.h"
#include "platform/entities/EgressResource.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/Recirculation.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

// A start takes over what it finds published, and each component reconciles what it owns. What a group of components
// published under an earlier choice of families has no owner when this start does not make that group: it is taken
// away here, as the group's own withdrawal would, so that the start holds what a cold one with these FAPs makes.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::withdrawUnownedState() {
  MivoStatus& status = *mounts_->mivoStatus;
  if (!gates_.tapAggSm) {
    TRACE(3, "No TAP state machine: withdrawing what one published");
    // A replay that a family change cut off never reaches its sweep, and would keep the agent busy for ever.
    status.restartInProgressIs(false);
    status.toolPortToOutLifMapDelAll();
    status.recircPortMapDelAll();
    status.sessionDelAll();
    status.snoopDestinationMapDelAll();
    status.portBindingListDelAll();
    mounts_->recircPortClientRequestDir->clientIs(recircPortTapAggRequestName)->requestDelAll();
    if (const auto eedb = mounts_->tapAggMounts.eedbTapAggConfig->client(TapAggEedbSm::eedbClientName)) {
      eedb->arpOutlifRequestDelAll();
    }
  }
  if (!gates_.jericho2OrJericho3) {
    TRACE(3, "No nexthop-group machine: withdrawing what one published");
    status.tapNexthopGroupDestinationDelAll();
    status.policyNexthopGroupDestinationDelAll();
    status.sourceComponentIdMapDelAll();
    mounts_->tapAggMounts.tapAggNhgMcastConfig->requestDelAll();
  }
}

}  // namespace Hardware::Duve::Mivo
