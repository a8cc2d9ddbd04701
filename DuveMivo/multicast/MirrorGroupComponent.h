#pragma once

#include "DuveMivo/multicast/GroupComponent.h"

// The multicast groups of mirror sessions with several destinations, kind 22.

namespace Hardware::Duve::Mivo {

/// The group of one mirror session: its id is the session's, its members are the session's destinations. Its
/// request is written by the mirroring side, not through the multicast state machine's `requestMcastGroup`, and is
/// not audited.
class MirrorGroupComponent : public McastComponent {
 public:
  /// Each member's VLAN value is the component id plus this.
  static constexpr U32 vlanBase = 1023;

  using McastComponent::McastComponent;
  ~MirrorGroupComponent() override;

  /// Rewrites the whole request. The component must have more than one member.
  void doRequestMcastGroup() override;
  /// Publishes the group as the session's multi-destination.
  void updateDestination() override;
  bool verifyMemberPorts() override { return true; }
  bool compInUse() override { return numMemberPorts() > 1; }
  /// Withdraws the request and the multi-destination.
  void doCleanup() override;
};

class MirrorComponentManager : public ComponentManager {
 public:
  using ComponentManager::ComponentManager;

  Multicast::Group::McastGroupKind mcastGroupKind() const override {
    return Multicast::Group::McastGroupKind::mirroring;
  }
  /// The active component, else one revived from garbage, else a new one that is inserted nowhere.
  Pelto::Ptr<McastComponent> doCreateComponent(McastComponentId id) override;

  /// The session's component, active.
  Pelto::Ptr<MirrorGroupComponent> makeMirrorGroupComponent(S32 sessionId);
  /// Drops the session's component; its last reference takes the request and the multi-destination with it.
  void deleteMirrorGroupComponent(S32 sessionId);
  /// Withdraws the requests of every component in garbage; the service's releases then delete them.
  void collectGarbage();
};

}  // namespace Hardware::Duve::Mivo
