#pragma once

#include <map>
#include <set>

#include "DuveMivo/multicast/GroupComponent.h"
#include "platform/entities/VaveZirUze.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Timer.h"

namespace Nox {
struct NexthopGroupStatus;
}

namespace Hardware::Duve::Mivo {

class MirrorComponentManager;
class NexthopGroupComponentManager;
class TapAggComponentManager;
class TapAggTranslationHelper;
class TapAggUtils;

/// The one way between the agent's multicast components and the multicast-group service. It owns the component
/// managers of the three clients, has a component write its request, hands each answer to the component that it belongs
/// to, completes a release when the service drops its answer, and sends again the tool-group requests that stay
/// unanswered: one audit timer, pushed 10 s past every request sent.
///
/// It watches the answers of the service, and the common data's `hitfulRestart`. A hitful restart known at its start
/// wipes the requests of the run before; one that TAP aggregation marks later wipes TAP aggregation's. Otherwise the
/// requests wait to be rebuilt into components when TAP aggregation asks.
class DuveMivoMcastSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    /// The three request directories of the agent's clients: kinds 19, 24 and 22.
    Pelto::Ptr<Multicast::Group::Config> tapAggMcastConfig;
    Pelto::Ptr<Multicast::Group::Config> tapAggNhgMcastConfig;
    Pelto::Ptr<Multicast::Group::Config> mirroringMcastConfig;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<const Ruk::TimerWheel> timerWheel;
    Pelto::Ptr<TapAggHelperStatus> helperStatus;
    Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus;

    QEL_FIELDS(smcd, tapAggMcastConfig, tapAggNhgMcastConfig, mirroringMcastConfig, mcastStatus, timerWheel,
               helperStatus, nhgStatus);
  };

  static constexpr Qel::Seconds mcastProgrammingAuditPeriod = 10.0;

  explicit DuveMivoMcastSm(Inputs inputs);
  ~DuveMivoMcastSm() override;

  const Pelto::Ptr<DuveMivoCommonData>& smcd() const { return in_.smcd; }
  const Pelto::Ptr<Multicast::Group::Config>& tapAggMcastConfig() const { return in_.tapAggMcastConfig; }
  const Pelto::Ptr<Multicast::Group::Config>& tapAggNhgMcastConfig() const { return in_.tapAggNhgMcastConfig; }
  const Pelto::Ptr<Multicast::Group::Config>& mirroringMcastConfig() const { return in_.mirroringMcastConfig; }
  const Pelto::Ptr<const Multicast::Group::Status>& mcastStatus() const { return in_.mcastStatus; }
  const Pelto::Ptr<TapAggHelperStatus>& helperStatus() const { return in_.helperStatus; }

  const Pelto::Ptr<TapAggComponentManager>& tapAggCompManager() const { return tapAggCompManager_; }
  const Pelto::Ptr<MirrorComponentManager>& mirrorCompManager() const { return mirrorCompManager_; }
  const Pelto::Ptr<NexthopGroupComponentManager>& nhgCompManager() const { return nhgCompManager_; }

  /// Given by TAP aggregation when it starts; until then there is no rebuild and no group destination.
  const Pelto::Ptr<const TapAggUtils>& utils() const { return utils_; }
  void utilsIs(Pelto::Ptr<const TapAggUtils> utils) { utils_ = std::move(utils); }
  const Pelto::Ptr<TapAggTranslationHelper>& translationHelper() const { return translationHelper_; }
  void translationHelperIs(Pelto::Ptr<TapAggTranslationHelper> helper) { translationHelper_ = std::move(helper); }

  bool initialized() const { return initialized_; }
  bool hwInited() const { return hwInited_; }

  // Requests.
  /// Sends the component's request unless one is outstanding or was sent within the audit period; then the change
  /// waits in `mcastProgrammingRequired`.
  void requestMcastGroup(const Pelto::Ptr<McastComponent>& comp);
  /// Requests the group of a component that has members, is in use and whose members are ready; while
  /// `checkAlreadyRequestedComponent` is set, at most once.
  void updateCompDestination(const Pelto::Ptr<McastComponent>& comp);

  // Answers.
  void handleMcastGroupResponse(Multicast::Group::GroupKey key);
  void doProcessMcastGroupResponse(Multicast::Group::GroupKey key, const Pelto::Ptr<McastComponent>& comp,
                                   const Multicast::Group::Config& config);
  /// The service has dropped the answer of a released group.
  void handleMcastReleaseResp(Multicast::Group::GroupKey key);
  /// The answer under `key` that a reactor watches; null if none.
  Pelto::Ptr<const Multicast::Group::Response> mcastResponse(Multicast::Group::GroupKey key) const;

  // The audit.
  void mcastAuditTimerSchedule(Qel::Seconds delay);
  void mcastAuditTimerCancel();
  void mcastAuditTimerReschedule(Qel::Seconds delay, McastComponentId compId);
  void handleMcastAuditTimerExpiration();
  /// When the audit fires next; `Qel::endOfTime` if it is off.
  Qel::Seconds mcastAuditTimerTime() const { return mcastAuditTimer_.timeMin(); }

  /// The components whose request was sent since the audit last fired.
  const std::set<McastComponentId>& mcastAuditTimerActiveForComponent() const {
    return mcastAuditTimerActiveForComponent_;
  }
  void mcastAuditTimerActiveForComponentIs(McastComponentId id) { mcastAuditTimerActiveForComponent_.insert(id); }
  void mcastAuditTimerActiveForComponentDel(McastComponentId id) { mcastAuditTimerActiveForComponent_.erase(id); }
  void mcastAuditTimerActiveForComponentDelAll() { mcastAuditTimerActiveForComponent_.clear(); }
  bool mcastAuditTimerActiveForComponentHas(McastComponentId id) const {
    return mcastAuditTimerActiveForComponent_.contains(id);
  }

  // One batch of tool-group changes requests each component once.
  QEL_ATTR(bool, checkAlreadyRequestedComponent);
  const std::map<McastComponentId, bool>& alreadyRequestedComponent() const { return alreadyRequestedComponent_; }
  bool alreadyRequestedComponent(McastComponentId id) const;
  std::size_t alreadyRequestedComponents() const { return alreadyRequestedComponent_.size(); }
  void alreadyRequestedComponentIs(McastComponentId id, bool flag) { alreadyRequestedComponent_[id] = flag; }
  void alreadyRequestedComponentDel(McastComponentId id) { alreadyRequestedComponent_.erase(id); }
  void alreadyRequestedComponentDelAll() { alreadyRequestedComponent_.clear(); }
  bool alreadyRequestedComponentHas(McastComponentId id) const { return alreadyRequestedComponent_.contains(id); }

  // TAP aggregation.
  /// Republishes a tool group's destination and requests the groups of its components. Throws
  /// `Qel::RangeException` for an id above 65535.
  void updateTapAggGroupDestination(U32 groupId);
  /// Turns the requests of an earlier run that have their answers back into components, in garbage, and deletes the
  /// others.
  void rebuildComponentsFromAllMcastRequests();
  void rebuildComponentsFromMcastRequests(Multicast::Group::Config& config);
  /// Whether the request under `key` became a component.
  bool createCompFromMcastReq(Multicast::Group::GroupKey key, const Multicast::Group::Config& config);
  Pelto::Ptr<IntfIdList> buildIntfListFromMcastReq(Multicast::Group::GroupKey key, VaveZirUze::GroupId groupId,
                                                   const Multicast::Group::Config& config) const;
  /// To "DuveMivoMcastAdvanced", level 8.
  void dumpMcastState() const;

  void handleInitialized();
  void hwInit();

 private:
  class McastResponseReactor;
  using ResponseReactors =
      Qel::ReactorPerEntry<Multicast::Group::GroupKey, Multicast::Group::Response, McastResponseReactor>;

  /// The manager and request directory of a kind; null for a kind that is none of the agent's.
  struct Client {
    ComponentManager* manager;
    Multicast::Group::Config* config;
  };
  Client client(Multicast::Group::McastGroupKind kind) const;
  /// TAP aggregation found a restart in progress: it starts from nothing.
  void handleHitfulRestart();

  const Inputs in_;
  Ruk::TimerWheel::Notifiee mcastAuditTimer_;
  Pelto::Ptr<TapAggComponentManager> tapAggCompManager_;
  Pelto::Ptr<MirrorComponentManager> mirrorCompManager_;
  Pelto::Ptr<NexthopGroupComponentManager> nhgCompManager_;
  Pelto::Ptr<const TapAggUtils> utils_;
  Pelto::Ptr<TapAggTranslationHelper> translationHelper_;
  Pelto::Ptr<ResponseReactors> mcastResponse_;
  std::set<McastComponentId> mcastAuditTimerActiveForComponent_;
  std::map<McastComponentId, bool> alreadyRequestedComponent_;
  bool initialized_ = false;
  bool hwInited_ = false;
};

}  // namespace Hardware::Duve::Mivo
