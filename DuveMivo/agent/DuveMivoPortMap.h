#pragma once

#include "platform/duve/DuvePortMap.h"
#include "platform/framework/Task.h"

namespace DuveTm {
struct TmMapping;
}

namespace Hardware::Duve::Mivo {

class DuveMivoAgentSm;

/// The agent's port-map hooks: they hand new port maps, and FAPs that come and go, to the agent state machine.
///
/// Every component rewrites its tables on every FAP when the port map changes, so the changes that come together are
/// handed on together: one that can wait, a port's traffic-manager mapping, runs the fan-out from the event loop,
/// once for all that have come by then, and not at all if a change of the port map itself runs it first.
class DuveMivoPortMapHelper : public DuvePortMapHelper {
 public:
  DuveMivoPortMapHelper(Pelto::Ptr<FapPortData> fapPortData, Pelto::Ptr<FapPortData> changedFapPortData);

  /// Until it is set, changes reach nobody.
  QEL_ATTR(Pelto::Ptr<DuveMivoAgentSm>, agentSm);

  /// Runs the fan-out once the changes of this moment are in, as a new version would.
  void portMapChangeLater() { pendingChange_.scheduleTask(); }

  void doOnPortMapChange(bool flag) override;
  void doOnFapChange(FapId fap) override;
  void doOnFapPortChange(FapId fap, Vorin::IntfId intfId) override;

 private:
  Ruk::Task pendingChange_;
};

/// The platform's port-map state machine, which here also lets the TAP aggregation helper refresh its tool ports after
/// each new port map, and takes a change of any port's traffic-manager mapping for a change of the port map, handed on
/// with the other changes of its moment.
class DuveMivoPortMapSm : public DuvePortMapCopSm {
 public:
  /// `tmMapping` may be null.
  DuveMivoPortMapSm(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<FapPortData> fapPortData,
                    Pelto::Ptr<FapPortData> changedFapPortData, Pelto::Ptr<DuveMivoPortMapHelper> duvePortMapHelper,
                    Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus,
                    Pelto::Ptr<const DuveTm::TmMapping> tmMapping);

  /// Until it is set and its operations run, updates are put off.
  QEL_ATTR(Pelto::Ptr<DuveMivoAgentSm>, agentSm);

  void handlePortMapUpdate() override;
  /// Runs the update that was put off while operations did not run, from the event loop, as a first update runs. An
  /// agent state machine that starts them as it is made is not linked yet: its first update is still to come.
  void takeInLater() {
    if (agentSm()) {
      takeIn_.scheduleTask();
    }
  }

 private:
  void handlePortTmMap();
  void takeIn();

  DuveMivoPortMapHelper& mivoPortMapHelper_;
  const Pelto::Ptr<const DuveTm::TmMapping> tmMapping_;
  /// The last version that the TAP aggregation helper was told of.
  U32 mivoPortMapVersionNumberHandled_ = 0;
  Ruk::Task takeIn_;
};

}  // namespace Hardware::Duve::Mivo
