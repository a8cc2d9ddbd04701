#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"

// The wiring of TAP aggregation and of the multicast components.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startForwardingInformation() {}

void DuveMivoAgentSm::startEgressPortProfiles() {}

void DuveMivoAgentSm::startTapQueryHelper() {}

void DuveMivoAgentSm::startMulticast() { scsd()->helperStatusIs(helperStatusIs()); }

void DuveMivoAgentSm::startNexthopGroups() {}

void DuveMivoAgentSm::startGenericTapMachines() {}

void DuveMivoAgentSm::startTapStreamMachines() {}

void DuveMivoAgentSm::startTapResourceManager() {}

void DuveMivoAgentSm::startTapTimestamping() {}

void DuveMivoAgentSm::startTapAggSm() {}

void DuveMivoAgentSm::startTapShowHelper() {}

}  // namespace Hardware::Duve::Mivo
