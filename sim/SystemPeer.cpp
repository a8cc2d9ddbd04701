/*
 * Marks the hardware as ready and publishes its features once, at construction, then keeps two
 * values current through watches. Support for GRE termination follows the system mode, and the
 * TCAM key version rises after changes to the TAP configuration. The watch handlers only schedule
 * `profileChange_`; the task itself raises the version in `status_`.
 */
#include "sim/SystemPeer.h"

#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/TapAgg.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

SystemPeer::SystemPeer(Switch& sw)
    : status_(sw.entity<Status>(statusPath)),
      profileChange_("TcamProfileChange", [this] { status_->tcamKeyVersionIs(status_->tcamKeyVersion() + 1); }) {
  sw.entity<AgentRunnability>("hardware/duve/agentRunnability")->hardwareReadyIs(true);
  const auto accelerator = sw.entity<SchanAccelStatus>("hardware/duve/schanAccelStatus");
  accelerator->configuredIs(true);
  accelerator->runningIs(true);
  sw.entity<Qel::Dir>("hardware/duve/tcam/pmfInfo")
      ->entityPtrIs(VazaVivo::tcamDbStatusName,
                    sw.entity<VazaVivo::TcamDbStatusDirBySlice>(VazaVivo::tcamDbStatusPath));
  publishSupportedFeatures(sw);
  followTapMode(sw);
}

void SystemPeer::publishSupportedFeatures(Switch& sw) {
  sw.entity<SharedFwdPlaneStatus>("hardware/duve/sharedFwdPlane/status")->mirroringEnabledIs(true);
  sw.entity<Sflow::HwStatus>("sflow/hwstatus/duve")->egressSflowSupportedIs(true);
  const auto followSystemMode = [this, tapAgg = sw.entity<TapAgg::HwStatus>("tapagg/hwstatus")] {
    tapAgg->greTerminationSupportedIs(isJerichoMode(*status_) || isJericho2Mode(*status_));
  };
  // Sets the flag for the mode as it stands now; the watch covers later changes of the oldest FAP.
  followSystemMode();
  watch(status_->oldestFapInSystem, followSystemMode);
}

void SystemPeer::followTapMode(Switch& sw) {
  const auto config = sw.entity<TapAgg::CliConfig>("tapagg/cliconfig");
  watch(config->mode, [this] { profileChange_.scheduleTask(); });
  watch(config->sliceProfileConfig, [this, config] {
    // An edit of the slice profiles schedules a profile change in mixed mode only, whereas a
    // change of the mode schedules one whatever the new mode is.
    if (config->mode() == TapAgg::TapAggMode::mixed) {
      profileChange_.scheduleTask();
    }
  });
}

}  // namespace Sim
