#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/ClbResourceMgrSm.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "platform/framework/Trace.h"

// The events that the agent state machine passes on to the components that exist, each in its fixed order.

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::handlePortMapVersion() {
  TRACE(8, "Passing the port map on to the components");
  clbResourceMgrSm.ifFilled(&ClbResourceMgrSm::handlePortMapVersion);
  tapAggSm.ifFilled(&TapAggSm::handlePortMapVersion);
}

void DuveMivoAgentSm::handlePortMapUpdate() { tapAggHelper.ifFilled(&TapAggHelper::updateToolPortFromPortMapChange); }

void DuveMivoAgentSm::handleFapChange(FapId fap, bool present) {
  TRACE(8, "Passing on that FAP {} is {}", fap, present ? "present" : "gone");
}

void DuveMivoAgentSm::cleanUpComponents() {}

void DuveMivoAgentSm::resumeComponents() {
  TRACE(0, "Active after a cleanup: programming the chips again");
  handlePortMapVersion();
}

}  // namespace Hardware::Duve::Mivo
