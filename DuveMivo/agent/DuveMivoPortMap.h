#pragma once

#include "platform/duve/DuvePortMap.h"

namespace DuveTm {
struct TmMapping;
}

namespace Hardware::Duve::Mivo {

class DuveMivoAgentSm;

/// The agent's port-map hooks: they hand new port maps, and FAPs that come and go, to the agent state machine.
class DuveMivoPortMapHelper : public DuvePortMapHelper {
 public:
  using DuvePortMapHelper::DuvePortMapHelper;

  /// Until it is set, changes reach nobody.
  QEL_ATTR(Pelto::Ptr<DuveMivoAgentSm>, agentSm);

  void doOnPortMapChange(bool flag) override;
  void doOnFapChange(FapId fap) override;
  void doOnFapPortChange(FapId fap, Vorin::IntfId intfId) override;
};

/// The platform's port-map state machine, which here also lets the TAP aggregation helper refresh its tool ports after
/// each new port map, and takes a change of any port's traffic-manager mapping for a change of the port map.
class DuveMivoPortMapSm : public DuvePortMapCopSm {
 public:
  /// `tmMapping` may be null.
  DuveMivoPortMapSm(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<FapPortData> fapPortData,
                    Pelto::Ptr<FapPortData> changedFapPortData, Pelto::Ptr<DuvePortMapHelper> duvePortMapHelper,
                    Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus,
                    Pelto::Ptr<const DuveTm::TmMapping> tmMapping);

  /// Until it is set, updates are put off.
  QEL_ATTR(Pelto::Ptr<DuveMivoAgentSm>, agentSm);

  void handlePortMapUpdate() override;

 private:
  void handlePortTmMap();

  const Pelto::Ptr<const DuveTm::TmMapping> tmMapping_;
  /// The last version that the TAP aggregation helper was told of.
  U32 mivoPortMapVersionNumberHandled_ = 0;
};

}  // namespace Hardware::Duve::Mivo
