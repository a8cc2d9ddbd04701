#pragma once

#include "DuveMivo/multicast/GroupComponent.h"

// The multicast groups of TAP policies that send to several nexthop groups, kind 24: one member per nexthop group, the
// interface and outlif of its designated via.

namespace Nox {
struct NexthopGroupStatus;
}

namespace TapAgg {
struct PmapGroupConfig;
}

namespace Hardware::Duve::Mivo {

class NexthopGroupComponent : public McastComponent {
 public:
  NexthopGroupComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd, DuveMivoMcastSm* mcastSm,
                        Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus);
  ~NexthopGroupComponent() override;

  const Pelto::Ptr<const Nox::NexthopGroupStatus>& nhgStatus() const { return nhgStatus_; }
  /// The policy served.
  QEL_ATTR(Pelto::String, pmapCmapName);
  /// Holds the policy's nexthop-group action.
  QEL_ATTR(Pelto::Ptr<const TapAgg::PmapGroupConfig>, tapAggPmapGroupConfig);

  /// Rebuilds the whole request from the policy's nexthop groups.
  void doRequestMcastGroup() override;
  /// Publishes the policy's multicast destination, once the group is there and nothing is outstanding.
  void updateDestination() override;
  bool verifyMemberPorts() override { return true; }
  bool compInUse() override { return numMemberPorts() > 1; }
  /// Withdraws the request and the multicast destination.
  void doCleanup() override;

  bool destinationValid() const;
  /// Whether one of the policy's nexthop groups is of the MvGre type.
  bool destinationForMvGre() const;

 private:
  const Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus_;
};

class NexthopGroupComponentManager : public ComponentManager {
 public:
  /// The ids of this manager's components, which it takes from a pool of its own.
  static constexpr U32 lastComponentId = 65534;

  NexthopGroupComponentManager(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<TapAggHelperStatus> helperStatus,
                               DuveMivoMcastSm* mcastSm, Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus);

  const Pelto::Ptr<const Nox::NexthopGroupStatus>& nhgStatus() const { return nhgStatus_; }
  const Ruk::NumAllocator& componentIdAllocator() const { return componentIdAllocator_; }

  Multicast::Group::McastGroupKind mcastGroupKind() const override {
    return Multicast::Group::McastGroupKind::tapAggNexthopGroup;
  }
  /// The active component of `id`, else a new one inserted nowhere; null if the active one is of another class.
  Pelto::Ptr<McastComponent> doCreateComponent(McastComponentId id) override;
  /// Reserves the ids that `MivoStatus` already maps.
  void handleInitialized() override;

  /// The policy's component, active; null, with a trace, when no id is left.
  Pelto::Ptr<NexthopGroupComponent> createNexthopGroupComponent(
      const Pelto::String& pmapCmapName, Pelto::Ptr<const TapAgg::PmapGroupConfig> tapAggPmapGroupConfig);
  void removeNexthopGroupComponent(const Pelto::String& pmapCmapName);
  /// Removes the requests, ids and destinations that no active component backs.
  void sweep();

 private:
  const Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus_;
  Ruk::NumAllocator componentIdAllocator_{0, lastComponentId};
};

}  // namespace Hardware::Duve::Mivo
