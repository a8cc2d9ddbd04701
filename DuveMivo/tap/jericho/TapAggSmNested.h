#pragma once

#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "platform/entities/Interface.h"

// The nested reactors of `TapAggSm`. Only its own sources include this file.

namespace Hardware::Duve::Mivo {

/// Follows the grants of one client of the recirculation service.
class TapAggSm::NestedSm_GrantDir : public Qel::Reactor {
 public:
  using Hooks = Qel::ReactorPerEntry<Pelto::String, Recirculation::GrantDir, NestedSm_GrantDir>::Hooks;

  NestedSm_GrantDir(TapAggSm& sm, Pelto::Ptr<const Recirculation::GrantDir> dir);

  /// Those of the machine's `grantDir`: a directory that goes withdraws each of its grants.
  static Hooks hooks(TapAggSm& sm);

  void point(const Pelto::Ptr<const Recirculation::GrantDir>& dir);
  void withdrawAll();
  /// Takes every grant anew.
  void handleAll();

 private:
  class NestedSm_Grant;

  void track();

  TapAggSm& sm_;
  Pelto::Ptr<const Recirculation::GrantDir> dir_;
  Qel::ReactorPerEntry<Pelto::String, Recirculation::Grant, NestedSm_Grant> grant_{*this};
};

/// Follows the policies of one kind, and hands the settings of their classes on to the class groups.
class TapAggSm::PolicyFamily : public Qel::Reactor {
 public:
  PolicyFamily(TapAggSm& sm, TapAgg::PolicyFeatureType featureType,
               const Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig>& typeConfig);

 private:
  Qel::ReactorPerEntry<Pelto::String, PolicyMap::PolicyMapConfig, NestedSm_Pmap> pmap_{*this};
};

/// One policy, a policy map or a traffic policy by its feature type: its current configuration, and in it the actions
/// of each class. The handler of a change runs before the reactors follow it.
class TapAggSm::NestedSm_Pmap : public Qel::Reactor {
 public:
  NestedSm_Pmap(TapAggSm& sm, TapAgg::PolicyFeatureType featureType, Pelto::Ptr<const PolicyMap::PolicyMapConfig> pmap);

  /// The policy was replaced by another of its name.
  void point(const Pelto::Ptr<const PolicyMap::PolicyMapConfig>& pmap);
  /// The policy has gone: its class groups lose what it gave them.
  void retire();

 private:
  class NestedSm_ClassAction;

  void handleCurrCfg();
  void currCfgIs(const Pelto::Ptr<const PolicyMap::PolicyMapSubConfig>& subConfig);
  void handleClassAction(const Pelto::String& className);
  void classActionIs(const Pelto::Ptr<const PolicyMap::ClassAction>& classAction);
  void classActionDel(const Pelto::String& className);

  TapAggSm& sm_;
  const TapAgg::PolicyFeatureType featureType_;
  Pelto::Ptr<const PolicyMap::PolicyMapConfig> pmap_;
  Pelto::Ptr<const PolicyMap::PolicyMapSubConfig> currCfg_;
  /// Watches `currCfg_`.
  Pelto::Ptr<Qel::Reactor> currCfgReactor_;
  std::map<Pelto::String, Pelto::Ptr<NestedSm_ClassAction>> classAction_;
};

/// One TAP tunnel: a group of its own while it names any tool group or raw interface, and one for each tap member.
class TapAggSm::QelTapTunnel : public Qel::Reactor {
 public:
  using Hooks = Qel::ReactorPerEntry<Vorin::IntfId, Interface::TunnelIntfConfig, QelTapTunnel>::Hooks;

  QelTapTunnel(TapAggSm& sm, Pelto::Ptr<const Interface::TunnelIntfConfig> config);

  static Hooks hooks(TapAggSm& sm);

  bool initialized() const { return initialized_; }
  U32 defaultGroupId() const { return defaultGroupId_; }
  bool defaultGroupIdAdded() const { return defaultGroupIdAdded_; }
  /// 0 for a member without a group.
  U32 tapMemberGroupId(Vorin::IntfId member) const;

  /// The configuration was replaced: every group is brought in line with the new one.
  void point(const Pelto::Ptr<const Interface::TunnelIntfConfig>& config);
  void prepareToDie();
  void handleTapMemberGroupOrRawIntf(Vorin::IntfId member);

 private:
  class NestedSm_TapMember;

  void watchConfig();
  void handleInitialized();
  void handleDefaultIntf(Vorin::IntfId intf);
  void handleDefaultGroup(const Pelto::String& name);
  void handleDefaultGroupOrRawIntf();
  void handleTapMember(Vorin::IntfId member);
  void allocateDefaultGroupId();
  void allocateTapMemberGroupId(Vorin::IntfId member);
  Pelto::String getDefaultGroupName() const;
  Pelto::String getTapMemberGroupName(Vorin::IntfId member) const;
  void addTunnelDefaultAssociation();
  void removeTunnelDefaultAssociation();
  void addTunnelTapMemberAssociation(Vorin::IntfId member);
  void removeTunnelTapMemberAssociation(Vorin::IntfId member);

  TapAggSm& sm_;
  Pelto::Ptr<const Interface::TunnelIntfConfig> config_;
  const Vorin::IntfId intf_;
  bool initialized_ = false;
  bool defaultGroupIdAdded_ = false;
  U32 defaultGroupId_ = 0;
  std::map<Vorin::IntfId, U32> tapMemberGroupId_;
  std::set<Vorin::IntfId> tapMemberGroupIdAdded_;
  Pelto::Ptr<Qel::ReactorPerEntry<Vorin::IntfId, Interface::TapDestination, NestedSm_TapMember>> tapMember_;
};

}  // namespace Hardware::Duve::Mivo
