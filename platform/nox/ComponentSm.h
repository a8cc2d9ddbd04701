#pragma once

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Slot.h"
#include "platform/framework/Task.h"
#include "platform/nox/GroupAllocator.h"
#include "platform/nox/TapPortSmHelper.h"

namespace Hardware::Duve::Mivo {
struct MivoStatus;
}

namespace Nox::NoxTapAgg {

class PolicyClassSm;

/// Gives every source of tapped traffic (a tap port or LAG, a class of a bound policy, a TAP tunnel or one of its tap
/// members, named "Tunnel1" and "Tunnel1%Ethernet2") the component of its key, and
/// every component and action set a group id. It writes `component`, `componentSourceKeyMap`,
/// `componentDestinationKeyMap` and `actionSetGroupId` of the forwarding information, and records the ids in the
/// component status, so that a restart changes none of them.
///
/// All that is configured is in place when the constructor returns: the readers reconcile away what they do not find.
class ComponentSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const TapAgg::HwConfig> hwConfig;
    Pelto::Ptr<ForwardingInformation> fwdInfo;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIntfConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIvrelIntfConfig;
    Pelto::Ptr<ComponentStatus> componentStatus;
    Pelto::Ptr<GroupAllocator> allocator;
    Pelto::Ptr<const TapPortSmHelper> helper;
    /// Its `tapTunnel`; without it there are no tunnel sources.
    Pelto::Ptr<const Hardware::Duve::Mivo::MivoStatus> mivoStatus;

    QEL_FIELDS(hwConfig, fwdInfo, tapAggIntfConfig, tapAggIvrelIntfConfig, componentStatus, allocator, helper,
               mivoStatus);
  };

  explicit ComponentSm(Inputs inputs);
  ~ComponentSm() override;

 private:
  void reserveRecordedIds();
  void releaseUnclaimedIds();
  void handleTapPort(Vorin::IntfId port);
  void handleTapTunnel(Vorin::IntfId tunnel);
  void sourceIs(const Pelto::String& source, const std::optional<ComponentKey>& key);

  Pelto::Ptr<Component> componentIs(const ComponentKey& key);
  void componentDel(const ComponentKey& key);
  void actionSetIs(const Pelto::String& actionSet);
  void actionSetDel(const Pelto::String& actionSet);

  template <class Key>
  U16 claimId(Qel::Map<Key, U16>& record, const Key& key);
  template <class Key>
  void releaseId(Qel::Map<Key, U16>& record, const Key& key, U16 id);
  void serveWaiting();
  void restoreComponentRecord(const ComponentKey& key);
  void restoreActionSetRecord(const Pelto::String& actionSet);

  const Inputs in_;
  ForwardingInformation& fwdInfo_ = *in_.fwdInfo;
  ComponentStatus& status_ = *in_.componentStatus;
  /// Those for which no id was free.
  std::set<ComponentKey> waitingComponents_;
  std::set<Pelto::String> waitingActionSets_;
  /// Hands freed ids on from a task, behind the removals that their last owners have queued.
  Ruk::Task waitingTask_{"ComponentSm-waitingTask", callback(&ComponentSm::serveWaiting)};
  Qel::Slot<PolicyClassSm> policyMaps_{this};
  Qel::Slot<PolicyClassSm> trafficPolicies_{this};
  /// The sources that each TAP tunnel has given a key.
  std::map<Vorin::IntfId, std::set<Pelto::String>> tunnelSources_;
  Qel::ReactorPerEntry<Vorin::IntfId, Interface::TunnelIntfConfig> tapTunnel_{*this};
};

}  // namespace Nox::NoxTapAgg
