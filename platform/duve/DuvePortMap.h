#pragma once

#include "platform/duve/FapPortData.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"

namespace Hardware::Duve {

/// An agent's hooks for changes of the port map. Each update calls them in the order below, after `fapPortData` is
/// complete. Meanwhile `changedFapPortData` holds the old place of each port that has moved or left.
class DuvePortMapHelper : public Qel::Entity {
 public:
  DuvePortMapHelper(Pelto::Ptr<FapPortData> fapPortData, Pelto::Ptr<FapPortData> changedFapPortData)
      : fapPortData_(std::move(fapPortData)), changedFapPortData_(std::move(changedFapPortData)) {}

  const Pelto::Ptr<FapPortData>& fapPortData() const { return fapPortData_; }
  const Pelto::Ptr<FapPortData>& changedFapPortData() const { return changedFapPortData_; }

  /// The FAP has come or gone.
  virtual void doOnFapChange(FapId) {}
  /// The port has come to the FAP, moved on it or left it.
  virtual void doOnFapPortChange(FapId, Vorin::IntfId) {}
  /// Once for each update that has changed something; the flag tells that the port map has a new version.
  virtual void doOnPortMapChange(bool) {}
  /// After the first update.
  virtual void doOnInitDone() {}

 private:
  Pelto::Ptr<FapPortData> fapPortData_;
  Pelto::Ptr<FapPortData> changedFapPortData_;
};

/// Keeps an agent's `FapPortData` in step with the Duve status, and tells its helper. A FAP enters the data once a
/// coprocessor serves it, and stays until it leaves the status. One that leaves before a coprocessor served it is
/// reported gone too: an earlier agent may have written for it. A new port-map version is handled at once; the first
/// update, and a change that comes without a version, from the event loop.
class DuvePortMapCopSm : public Qel::Reactor {
 public:
  DuvePortMapCopSm(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<FapPortData> fapPortData,
                   Pelto::Ptr<FapPortData> changedFapPortData, Pelto::Ptr<DuvePortMapHelper> duvePortMapHelper,
                   Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus);

  const Pelto::Ptr<DuvePortMapHelper>& duvePortMapHelper() const { return duvePortMapHelper_; }
  U32 portMapVersionNumberHandled() const { return portMapVersionNumberHandled_; }

  virtual bool fapReady(FapId fap) const;
  /// What an override leaves unhandled is kept for the next update.
  virtual void handlePortMapUpdate();

 private:
  using FapPort = std::pair<FapId, Vorin::IntfId>;

  void requestUpdate();
  void portChanged(Vorin::IntfId intf);
  /// These answer what has changed.
  std::vector<FapId> updateFaps();
  std::set<FapPort> updatePorts();

  Pelto::Ptr<const Status> duveStatus_;
  Pelto::Ptr<FapPortData> fapPortData_;
  Pelto::Ptr<FapPortData> changedFapPortData_;
  Pelto::Ptr<DuvePortMapHelper> duvePortMapHelper_;
  Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus_;

  std::set<Vorin::IntfId> stalePorts_;
  /// Whether the FAPs of the status, or those that a coprocessor serves, may have changed since the last update: only
  /// then are they walked, so that a port's change costs the same on a switch of many FAPs.
  bool fapsStale_ = true;
  /// The FAPs of the status at the last update, served or not.
  std::set<FapId> announced_;
  U32 portMapVersionNumberHandled_ = 0;
  bool initDone_ = false;
  Ruk::Task updateTask_;
};

}  // namespace Hardware::Duve
