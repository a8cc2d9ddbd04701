#include "DuveMivo/agent/DuveMivoActiveSm.h"

#include "platform/entities/DropExport.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/FlowTracking.h"
#include "platform/entities/HwFlowTracking.h"
#include "platform/entities/Mirroring.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoActiveSm");

namespace Hardware::Duve::Mivo {
namespace {

constexpr Qel::Seconds auditInterval = 2.0;

template <class... Collections>
bool anyEntryIn(const Collections&... collections) {
  return (!collections.empty() || ...);
}

bool isEnabled(const Pelto::Ptr<const Sflow::HwConfig>& config) { return config && config->enabled(); }

}  // namespace

DuveMivoActiveSm::DuveMivoActiveSm(Inputs inputs)
    : in_(std::move(inputs)), activeAuditTimer_(in_.timerWheel, callback(&DuveMivoActiveSm::handleActive)) {
  handleActive();
}

void DuveMivoActiveSm::handleActive() {
  TRACE(8, "{}", __PRETTY_FUNCTION__);
  const bool active = isActive();
  TRACE(8, "Setting DuveMivo active to {}.", active ? "True" : "False");
  if (!active) {
    // The cleanup runs first: an agent that is seen to be inactive may be stopped.
    in_.duveMivoStatus->doCleanupIs(Qel::System::currentTime());
  }
  in_.duveMivoStatus->activeIs(active);
  activeAuditTimer_.timeMinIs(Qel::System::currentTime() + auditInterval);
}

bool DuveMivoActiveSm::isActive() const {
  const bool acceleratorUp = in_.schanAccelStatus->configured() || in_.schanAccelStatus->running();
  return (hasFeatureState() && in_.agentRunnability->hardwareReady()) || (hasAcceleratedConfig() && acceleratorUp) ||
         (in_.sflowAccelStatus && in_.sflowAccelStatus->running());
}

bool DuveMivoActiveSm::hasFeatureState() const {
  const MivoStatus& status = *in_.duveMivoStatus;
  return postcardLaunched() || status.restartInProgress() || in_.agentRunnability->runnable() ||
         anyEntryIn(status.destination, status.tapNexthopGroupDestination, status.snoopDestinationMap,
                    status.recircPortMap, status.tapPort, status.toolPort, status.mirrorRecircPortMap,
                    status.mirrorMultiDestinationMap, status.postcardIntf, status.tapTunnel,
                    in_.mirroringConfig->session, in_.mirroringHwConfig->session);
}

bool DuveMivoActiveSm::hasAcceleratedConfig() const {
  const auto& trafficPolicies = in_.tapAggIvrelPmapGroupConfig;
  return isEnabled(in_.sflowHwConfig) || isEnabled(in_.sftHwConfig) || anyEntryIn(in_.duveMivoStatus->postcardIntf) ||
         (trafficPolicies && anyEntryIn(trafficPolicies->tapAggInternalGroupMap)) ||
         (in_.mirrorOnDropConfig->enabled() && anyEntryIn(in_.mirrorOnDropHwConfig->tracker)) ||
         in_.mirrorOnDropHwAgentStatus->pbStatus().has_value() || postcardLaunched();
}

bool DuveMivoActiveSm::postcardLaunched() const { return in_.postcardLauncherPath->entityPtrHas("postcardTelemetry"); }

}  // namespace Hardware::Duve::Mivo
