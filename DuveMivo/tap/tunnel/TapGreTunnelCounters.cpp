#include <set>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Assert.h"
#include "platform/framework/EventLoop.h"
#include "platform/framework/Trace.h"

// The counters of terminated tunnels: read only when the command line asks, cleared by each read, summed per tunnel.

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {

/// The name under which the agent's reads of the counter memory are known.
constexpr const char* counterSnapshotName = "DuveMivo";

void TapGreTunnelTerminationSm::setupCounterAccessor() {
  TRACE(8, "TapGreTunnelTerminationSm:: setupCounterAccessor");
  const bool enabled = in_.counterEngineStatus && Counters::CounterEngineUtils::isFeatureEnabled(
                                                      *in_.counterEngineStatus, tapTunnelCounterFeature);
  if (enabled && !counterAccessor_) {
    TRACE(8, "TapGreTunnelTerminationSm:: setupCounterAccessor setup counterAccessor");
    counterAccessor_ = std::make_shared<AclCountersAccessor>(
        in_.duveSystemStatus, false, AclCountersAccessor::SnapshotData{counterSnapshotName, true, true});
    counterAccessor_->doMountFeatureMem(*in_.entityManager, tapTunnelCounterFeature);
    tgcd_->counterAccessorIs(counterAccessor_);
    tgcd_->counterIndexInUseIs(std::make_shared<CounterIndexTable>());
    tgcd_->counterIndexReadyIs(std::make_shared<CounterIndexTable>());
    tgcd_->crpsDrainInfoTableIs(std::make_shared<CrpsDrainInfoTable>());
    crpsDrainSm_ =
        CrpsDrainStatusHelperSm::CrpsDrainStatusHelperSmIs(in_.counterEnginePollStatus, tgcd_->counterIndexInUse(),
                                                           tgcd_->counterIndexReady(), tgcd_->crpsDrainInfoTable());
    crpsDrainHelper_ = std::make_shared<CrpsDrainStatusHelper>(tgcd_->counterIndexInUse(), tgcd_->counterIndexReady(),
                                                               tgcd_->crpsDrainInfoTable());
    for (const auto& [key, record] : tapGreTunnelAclData_) {
      record->counterIndexAllocatedAll();
    }
  } else if (!enabled && counterAccessor_) {
    TRACE(8, "TapGreTunnelTerminationSm:: setupCounterAccessor cleanup counterAccessor");
    in_.smcd->status()->tapTunnelCounterStatusDelAll();
    crpsDrainHelper_.reset();
    crpsDrainSm_.reset();
    tgcd_->crpsDrainInfoTableIs(nullptr);
    tgcd_->counterIndexReadyIs(nullptr);
    tgcd_->counterIndexInUseIs(nullptr);
    tgcd_->counterAccessorIs(nullptr);
    counterAccessor_->doUnmountFeatureMem(*in_.entityManager, tapTunnelCounterFeature);
    QEL_ASSERT_AS(counterAccessor_->counterMemInitializeds() == 0, "counterAccessor()->counterMemInitializeds() == 0");
    counterAccessor_.reset();
  }
}

void TapGreTunnelTerminationSm::handleCounterUpdateRequestTime() {
  TRACE(8, "TapGreTunnelTerminationSm:: handleCounterUpdateRequestTime");
  std::set<VaveZirUze::TapTunnelKey> stamped;
  for (const auto& [key, record] : tapGreTunnelAclData_) {
    stamped.insert(record->handleCounterUpdateRequestTime());
  }
  MivoStatus& mivo = *in_.smcd->status();
  const TapAgg::CliConfig& cli = *in_.tapAggCliConfig;
  const auto entries = mivo.tapTunnelCounterStatus();
  for (const auto& [tunnel, counts] : entries) {
    if (!stamped.contains(tunnel)) {
      // Every tunnel that has a record was stamped above: this one has none any more, and its counts go with it, as
      // no start lists them, whether the request lies before or after the last stamp and whether it resets or not.
      // One that was stamped keeps what was read from its counters, even for a request whose time lies ahead of the
      // agent's clock, and so of the stamp.
      mivo.tapTunnelCounterStatusDel(tunnel);
    } else if (cli.tapTunnelCounterReset()) {
      mivo.tapTunnelCounterStatusIs(
          tunnel, VaveZirUze::TapTunnelAggregateCounterStatus{.lastChangedTime = counts.lastChangedTime});
    }
  }
  mivo.tapTunnelCounterUpdatedTimeIs(Qel::System::currentTime());
}

}  // namespace Hardware::Duve::Mivo
