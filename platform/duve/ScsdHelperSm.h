#pragma once

#include "platform/duve/CommonSmData.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/reactive/Registry.h"

namespace Hardware::Duve::CsdHelper {

/// Keeps the common data in step with the Duve status and the LAG status. It is made before any other watcher of those,
/// so they all find the common data current.
class ScsdHelperSm : public Qel::Reactor {
 public:
  ScsdHelperSm(Pelto::Ptr<const Status> systemDuveStatus, Pelto::Ptr<const DuveLag::Status> duveLagStatus,
               Pelto::Ptr<DuveCommonSmData> scsd);

 private:
  void handleFap(const Pelto::String& fapName, const FapId* oldFap);
  void handleSystemPort(SystemPhyPortId systemPort);
  void handlePort(Vorin::IntfId intf);

  Pelto::Ptr<Qel::Reactor> watchLag(Vorin::IntfId lag, const Pelto::Ptr<const LagStatus>& status);
  void forgetLag(Vorin::IntfId lag);
  void lagDestIdIs(Vorin::IntfId lag, const LagDestId& destId);
  void addMember(Vorin::IntfId lag, Vorin::IntfId port);
  void removeMember(Vorin::IntfId lag, Vorin::IntfId port);

  Pelto::Ptr<const Status> duveStatus_;
  Pelto::Ptr<const DuveLag::Status> duveLagStatus_;
  Pelto::Ptr<DuveCommonSmData> scsd_;
  /// A port's LAG changes after the LAG's member list, so its watchers find the list current.
  Pelto::Ptr<Oyx::RegistryAnchor> lagToPortAnchor_;
  /// The system port under which each interface of the common data's `intf` was placed.
  std::map<Vorin::IntfId, SystemPhyPortId> placedPorts_;
  Qel::ReactorPerEntry<Vorin::IntfId, LagStatus> lags_{*this};
};

}  // namespace Hardware::Duve::CsdHelper
