#include "DuveMivo/tap/tunnel/TapAggTunnelSm.h"

#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggTunnelSm");

namespace Hardware::Duve::Mivo {

using Interface::TunnelIntfConfig;

TapAggTunnelSm::TapAggTunnelSm(Inputs inputs) : in_(std::move(inputs)) {
  const auto decide = [this](Vorin::IntfId intfId) { handleTunnelIntf(intfId); };
  // A configuration that goes takes its entry with it; a new one waits for its first change. One that replaces another
  // is decided at once, so that the status never refers to a configuration that is gone.
  intfConfig_.track(in_.tunnelIntfConfigDir->intfConfig,
                    entryHooks<Vorin::IntfId, TunnelIntfConfig>(
                        [decide](Qel::Reactor& reactor, const TunnelIntfConfig& config, Vorin::IntfId intfId) {
                          const auto changed = [decide, intfId] { decide(intfId); };
                          reactor.watch(config.tapGroup, changed);
                          reactor.watch(config.tapRawIntf, changed);
                          reactor.watch(config.tapMemberIntf, changed);
                        },
                        decide,
                        [this](Vorin::IntfId intfId) {
                          TRACE(8, "doCleanup ");
                          in_.duveMivoStatus->tapTunnelDel(intfId);
                        }));
  watch(in_.tapAggCliConfig->modeVersion, &TapAggTunnelSm::handleMode);
  TRACE(8, "handleInitialized ");
  // The status outlives an agent that is killed: a tunnel whose configuration went while none ran (in a restart, or
  // while the agent waited to become active) is no tap tunnel, and leaves the status now, as every other one is
  // decided.
  for (const Vorin::IntfId intfId : in_.duveMivoStatus->tapTunnel.keys()) {
    if (!in_.tunnelIntfConfigDir->intfConfig.has(intfId)) {
      in_.duveMivoStatus->tapTunnelDel(intfId);
    }
  }
  handleMode();
}

void TapAggTunnelSm::handleMode() {
  TRACE(8, "handleMode ");
  TRACE(8, "handleTunnelIntf ");
  for (const Vorin::IntfId intfId : in_.tunnelIntfConfigDir->intfConfig.keys()) {
    handleTunnelIntf(intfId);
  }
}

void TapAggTunnelSm::handleTunnelIntf(Vorin::IntfId intfId) {
  TRACE(8, "handleTunnelIntf intfId: {}", intfId);
  const auto config = in_.tunnelIntfConfigDir->intfConfig(intfId);
  if (config && (!config->tapGroup.empty() || !config->tapRawIntf.empty() || !config->tapMemberIntf.empty())) {
    in_.duveMivoStatus->tapTunnelIs(intfId, config);
  } else {
    in_.duveMivoStatus->tapTunnelDel(intfId);
  }
}

}  // namespace Hardware::Duve::Mivo
