#pragma once

#include "platform/entities/TapAgg.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"
#include "platform/nox/NoxCommonSmData.h"
#include "platform/nox/TapAggHelper.h"

namespace Bridging {
struct HostTableFlushReplyDir;
struct HostTableFlushRequestDir;
}  // namespace Bridging

namespace Interface {
struct EthIntfStatusDir;
}

namespace Nox {

/// The content of a group that somebody other than the TAP configuration asks for: the tool groups whose tool ports it
/// reaches, and tool interfaces of its own.
struct AllocatedGroupInfo {
  explicit AllocatedGroupInfo(U32 groupId = TapAggHelper::noGroupId) : id(groupId) {}

  void nameIs(Pelto::String groupName) { name = std::move(groupName); }
  void aggGroupIs(const Pelto::String& group, bool in) {
    in ? (void)aggGroup.insert(group) : (void)aggGroup.erase(group);
  }
  void aggIntfIs(Vorin::IntfId intf, bool in) { in ? (void)aggIntf.insert(intf) : (void)aggIntf.erase(intf); }

  U32 id;
  Pelto::String name;
  std::set<Pelto::String> aggGroup;
  std::set<Vorin::IntfId> aggIntf;

  bool operator==(const AllocatedGroupInfo&) const = default;
};

/// The generic TAP aggregation machine of systems whose chips take TAP aggregation by groups of tool ports: it turns
/// the TAP configuration into the calls of a `TapAggHelper`, and undoes them when the configuration goes.
///
/// Every tap port or LAG that sends anywhere gets a group of its own, "gr_" and its name; every class and action set
/// of a policy gets one under its group name (TapAggNames.h). A group reaches the tool ports of the tool groups that it
/// names, and the tool interfaces that it names itself. A group that nobody uses any more is released from a task.
///
/// It becomes initialized inside the derived machine's constructor: then it marks, hands the helper the whole
/// configuration, and sweeps once `replaySweepDelay` has passed. Changes after that are taken from a task.
class TapAggSm : public Qel::Reactor {
 public:
  /// Gives the configuration that the replay has restored time to reach the helper's peers.
  static constexpr Qel::Seconds replaySweepDelay = 1.0;

  struct Inputs {
    Pelto::Ptr<NoxCommonSmData> smcd;
    Pelto::Ptr<const TapAgg::CliConfig> cliConfig;
    Pelto::Ptr<const TapAgg::HwConfig> hwConfig;
    Pelto::Ptr<const Bridging::Config> bridgingConfig;
    Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir;
    Pelto::Ptr<const Qel::Clock> aggGroupClock;
    Pelto::Ptr<const Qel::Clock> replayClock;
    Pelto::Ptr<const Qel::Clock> hwCleanupClock;
    Pelto::Ptr<TapAggHelper> helper;
    Pelto::Ptr<const Qel::Dir> pmapGroupConfigDir;
    Pelto::Ptr<TapAgg::PmapGroupStatus> pmapGroupStatus;
    Pelto::Ptr<Bridging::HostTableFlushRequestDir> hostFlushRequestDir;
    Pelto::Ptr<const Bridging::HostTableFlushReplyDir> hostFlushReplyDir;
    Pelto::Ptr<const TapAgg::HwStatus> hwStatus;
  };

  explicit TapAggSm(Inputs inputs);
  ~TapAggSm() override;

  const Inputs& inputs() const { return in_; }
  const Pelto::Ptr<TapAggHelper>& helper() const { return in_.helper; }
  const Pelto::Ptr<const TapAgg::CliConfig>& tapAggCliConfig() const { return in_.cliConfig; }

  bool initialized() const { return initialized_; }
  /// Initializes once, when first set.
  void initializedIs(bool initialized);

  /// The LAG of a port, or the empty id.
  Vorin::IntfId portToLag(Vorin::IntfId intf) const;

  /// The id of a group that its caller fills with `updateTapAggGroup`; 0 if none could be had.
  U32 createTapAggGroup(const Pelto::String& name);
  void updateTapAggGroup(const Pelto::String& name, U32 groupId, const AllocatedGroupInfo& info);
  /// Releases, from a task, the groups that nothing uses.
  void scheduleGroupCleanup();
  /// Cleans the hardware up if nothing is configured any more.
  void doMaybeScheduleHwCleanup();

  /// The group that a replay or the configuration has given `name`; 65535 if it has none.
  U32 groupId(const Pelto::String& name) const;

 protected:
  /// Marks, replays and arms the sweep. A derived machine prepares its helper first.
  virtual void handleInitialized();
  /// A group that the configuration asks for is in use; a derived machine may know of others.
  virtual bool groupInUse(U32 groupId) const;
  virtual bool readyForHwCleanup() const;
  /// After groups that nothing used were released, from the same task.
  virtual void handleGroupsReleased() {}

 private:
  struct ToolSettings {
    U32 truncationSize = 0;
    Bridging::Input::ToolIdentityMode identityMode{};
    Bridging::Dot1qStrip dot1qStrip{};
    bool mplsPop = false;
    bool vnStrip = false;
    bool brStrip = false;

    bool operator==(const ToolSettings&) const = default;
  };
  struct TapSettings {
    U32 truncationSize = 0;
    Bridging::IdentityTuple identityTag;
    Vorin::EthAddrTuple macAddress;
    bool vxlanStrip = false;
    Bridging::Input::TapHeaderRemove headerRemove;
    /// The GRE tunnels that the port terminates: those that it, or its tap LAG, allows while stripping GRE.
    std::set<Bridging::Input::TapTunnelGreInfo> greTunnel;

    bool operator==(const TapSettings&) const = default;
  };
  struct Group {
    U32 id = TapAggHelper::noGroupId;
    AllocatedGroupInfo content;
    /// Whether the TAP configuration asks for it; groups of others stay while their owner uses them.
    bool configured = false;
    /// The physical tap ports that send to it by default.
    std::set<Vorin::IntfId> tapPort;
    /// What the helper has been told.
    std::set<Vorin::IntfId> boundTapPort;
    std::set<Vorin::IntfId> toolMember;
    std::map<Vorin::IntfId, std::set<Vorin::IntfId>> lagMember;
  };

  void watchConfiguration();
  void scheduleReconcile();
  /// Brings the helper in line with the configuration, removals first.
  void reconcile();
  void computeConfiguredGroups();
  std::set<Vorin::IntfId> physicalPorts(Vorin::IntfId intf) const;
  std::set<Vorin::IntfId> members(const Group& group) const;
  std::set<Vorin::IntfId> lagPorts(Vorin::IntfId lag) const;
  /// Passes one setting of a port on to the helper's `setter`.
  template <class Settings>
  void tell(Vorin::IntfId port, bool added, const Settings& applied, const Settings& settings, auto field, auto setter);
  void applyToolPort(Vorin::IntfId port, const ToolSettings& settings);
  void applyTapPort(Vorin::IntfId port, const TapSettings& settings);
  void tellGreTunnels(Vorin::IntfId port, const std::set<Bridging::Input::TapTunnelGreInfo>& applied,
                      const std::set<Bridging::Input::TapTunnelGreInfo>& wanted);
  void applyMembers(Group& group);
  void allocate(const Pelto::String& name, Group& group);
  void cleanUpGroups();
  void sweep();
  void verify();

  const Inputs in_;
  TapAggHelper& helper_ = *in_.helper;
  bool initialized_ = false;
  std::map<Pelto::String, Group> groups_;
  std::map<Vorin::IntfId, ToolSettings> toolPort_;
  std::map<Vorin::IntfId, TapSettings> tapPort_;
  Ruk::Task reconcileTask_{"Nox::TapAggSm-reconcileTask", callback(&TapAggSm::reconcile)};
  Ruk::Task groupCleanupTask_{"Nox::TapAggSm-groupCleanupTask", callback(&TapAggSm::cleanUpGroups)};
  Ruk::Timer sweepTimer_{callback(&TapAggSm::sweep)};
  /// The watchers of entries that come and go: the policies' group maps and the LAGs' member lists.
  std::vector<Pelto::Ptr<Qel::Reactor>> entryWatchers_;
};

}  // namespace Nox
