/*
 * Carries edits of policy classes to the settings of their class groups. A family holds one
 * reactor per policy, which follows the policy's current configuration and holds one reactor per
 * class; that one follows the class's actions and the values inside them. Edits end in
 * `handlePolicyAction` and removals in `handlePolicyActionRemove`, which turn policy, class and
 * feature type into a group name and pass the value, or an empty one, to the helper. The class
 * reactors remember which actions they have seen, so that they know what to reset later. A reactor
 * that is newly made records what it finds and applies nothing itself.
 */
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSmNested.h"
#include "platform/framework/Trace.h"

// The settings that the classes of policies give their class groups, and the policies bound to tap ports. A class
// group reads its settings when it is made; these reactors keep them in step afterwards.

QEL_TRACE_FACILITY("DuveMivoTapAggSm");

namespace Hardware::Duve::Mivo {

using PolicyMap::ActionType;
using PolicyMap::ClassAction;
using PolicyMap::PolicyMapConfig;
using PolicyMap::PolicyMapSubConfig;

namespace {

/// The actions that bear on the settings of the class's groups: the class's own settings, and its action sets.
bool isGroupSetting(ActionType type) {
  // `actionSet` counts although `handlePolicyAction` has no case for it: such a change reaches the
  // helper through the call to `handlePmapActionSetGroups` that follows the switch.
  return type == ActionType::setIdentityTag || type == ActionType::stripHeaderBytes ||
         type == ActionType::setHeaderRemove || type == ActionType::setMacAddress || type == ActionType::actionSet;
}

}  // namespace

/// The actions of one class. Each that goes resets the setting that it gave.
class TapAggSm::NestedSm_Pmap::NestedSm_ClassAction : public Qel::Reactor {
 public:
  NestedSm_ClassAction(NestedSm_Pmap& policy, Pelto::Ptr<const ClassAction> classAction) : policy_(policy) {
    // All types are new to the empty `action_` here, so this pass only records and watches them.
    // The group reads the values itself when it is made.
    point(std::move(classAction), false);
  }

  const Pelto::Ptr<const ClassAction>& classAction() const { return classAction_; }

  /// A replaced action is applied again; one that the new class action lacks is reset.
  void point(Pelto::Ptr<const ClassAction> classAction, bool apply) {
    unwatchAll();
    classAction_ = std::move(classAction);
    for (const auto& [type, action] : classAction_->policyAction) {
      actionIs(type, apply);
    }
    // Runs after the new actions are recorded, so what is left over is exactly what the old class
    // action had and the new one lacks. If the old one held a tag and a MAC address and the new
    // one only a tag, just the MAC address is reset.
    for (const ActionType type : keysOf()) {
      if (!classAction_->policyActionHas(type)) {
        actionDel(type);
      }
    }
    watch(classAction_->policyAction, [this](ActionType type) { handlePolicyAction(type); });
  }

  void retire() {
    // This call resets the identity tag and refreshes the action set groups; the loop below then
    // resets the other settings, one for each action type still held.
    sm().handleClassActionRemove(policy_.pmap_->name(), classAction_->name(), policy_.featureType_);
    for (const ActionType type : keysOf()) {
      actionDel(type);
    }
  }

 private:
  TapAggSm& sm() const { return policy_.sm_; }

  // Returns a copy of the keys because the callers erase from `action_` through `actionDel` while
  // they loop.
  std::vector<ActionType> keysOf() const {
    std::vector<ActionType> keys;
    for (const auto& [type, action] : action_) {
      keys.push_back(type);
    }
    return keys;
  }

  void handlePolicyAction(ActionType type) {
    // For a type that has just gone, this call finds no action and leaves the setting as it was;
    // the reset comes from `actionDel` below. For a type that is present the value is handed on
    // here, so `actionIs` is told not to apply it again.
    sm().handlePolicyAction(*policy_.pmap_, *classAction_, type, policy_.featureType_);
    if (classAction_->policyActionHas(type)) {
      actionIs(type, false);
    } else {
      actionDel(type);
    }
  }

  void actionIs(ActionType type, bool apply) {
    const auto action = classAction_->policyAction(type);
    const auto [position, added] = action_.try_emplace(type, action);
    // Compares pointers, not values. The same action object keeps its watcher, which already
    // reports edits made in place; another object needs a new watcher, as the old one follows
    // values that are no longer in the class.
    if (added || position->second != action) {
      watchValue(type, action);
    }
    if (!added && position->second != action) {
      position->second = action;
      if (apply) {
        sm().handlePolicyAction(*policy_.pmap_, *classAction_, type, policy_.featureType_);
      }
    }
  }

  // The command line edits an action in place, so its value is watched as well as its place in the class.
  void watchValue(ActionType type, const Pelto::Ptr<const PolicyMap::Action>& action) {
    // The watcher is a reactor of its own, one per action type, so that the watches of one action
    // can be replaced or dropped without touching those of the other types or the watch on the
    // class action.
    auto watcher = std::make_shared<Qel::Reactor>();
    watcher->follow(*this);
    const auto changed = [this, type] {
      sm().handlePolicyAction(*policy_.pmap_, *classAction_, type, policy_.featureType_);
    };
    // The watched attribute depends on the dynamic type of the action. An action of a kind not
    // listed here still gets an entry in `valueWatcher_`, but one that watches nothing.
    if (const auto tag = std::dynamic_pointer_cast<const PolicyMap::SetIdentityTag>(action)) {
      watcher->watch(tag->identityTag, changed);
    } else if (const auto strip = std::dynamic_pointer_cast<const PolicyMap::StripHeaderBytes>(action)) {
      watcher->watch(strip->stripHeaderInfo, changed);
    } else if (const auto remove = std::dynamic_pointer_cast<const PolicyMap::SetHeaderRemove>(action)) {
      watcher->watch(remove->headerRemove, changed);
    } else if (const auto mac = std::dynamic_pointer_cast<const PolicyMap::SetMacAddress>(action)) {
      watcher->watch(mac->macAddress, changed);
    } else if (const auto sets = std::dynamic_pointer_cast<const PolicyMap::ActionSet>(action)) {
      watchActionSets(*watcher, type, *sets, changed);
    }
    valueWatcher_[type] = watcher;
  }

  // The sets, their actions and those actions' values. A set or an action that comes or goes is watched anew.
  void watchActionSets(Qel::Reactor& watcher, ActionType type, const PolicyMap::ActionSet& sets,
                       const std::function<void()>& changed) {
    // For changes that swap objects rather than values. The watches on the old tag, strip or MAC
    // action would miss edits to its successor, so the whole tree is watched anew from the
    // recorded action before the change is passed on. If the type is no longer recorded, there is
    // nothing to watch again.
    const auto rewatched = [this, type, changed] {
      if (const auto action = action_.find(type); action != action_.end()) {
        watchValue(type, action->second);
      }
      changed();
    };
    watcher.watch(sets.namedActionSet, rewatched);
    for (const auto& [name, set] : sets.namedActionSet) {
      // The three places are watched even while they are empty, so that an action put there later
      // is noticed. The value inside can be watched only once there is an action, hence the checks
      // below.
      watcher.watch(set->identityTagAction, rewatched);
      watcher.watch(set->stripHeaderAction, rewatched);
      watcher.watch(set->macAddressAction, rewatched);
      if (const auto& tag = set->identityTagAction()) {
        watcher.watch(tag->identityTag, changed);
      }
      if (const auto& strip = set->stripHeaderAction()) {
        watcher.watch(strip->stripHeaderInfo, changed);
      }
      if (const auto& mac = set->macAddressAction()) {
        watcher.watch(mac->macAddress, changed);
      }
    }
  }

  void actionDel(ActionType type) {
    valueWatcher_.erase(type);
    // A type that was not recorded gives no reset. The watcher goes first, so it does not outlast
    // the record of its action.
    if (action_.erase(type) != 0) {
      sm().handlePolicyActionRemove(policy_.pmap_->name(), classAction_->name(), type, policy_.featureType_);
    }
  }

  // The state machine, policy name and feature type are read through this at the time of each
  // call, so a class reactor follows its policy when that is pointed at a new policy map.
  NestedSm_Pmap& policy_;
  Pelto::Ptr<const ClassAction> classAction_;
  // The action last seen for each type. It tells a replaced action from an unchanged one, and its
  // keys are the settings that must be reset when the class goes.
  std::map<ActionType, Pelto::Ptr<const PolicyMap::Action>> action_;
  std::map<ActionType, Pelto::Ptr<Qel::Reactor>> valueWatcher_;
};

TapAggSm::PolicyFamily::PolicyFamily(TapAggSm& sm, TapAgg::PolicyFeatureType featureType,
                                     const Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig>& typeConfig) {
  using Entry = Pelto::Ptr<const PolicyMapConfig>;
  // The feature type is fixed for the whole family and handed to each policy, because the group
  // name is derived from it at every later change and removal. The machine is captured by
  // reference and must outlive the family.
  pmap_.track(typeConfig->pmap, {
                                    .create =
                                        [&sm, featureType](const Pelto::String&, const Entry& pmap) {
                                          return std::make_shared<NestedSm_Pmap>(sm, featureType, pmap);
                                        },
                                    .repoint = [](NestedSm_Pmap& policy, const Entry& pmap) { policy.point(pmap); },
                                    .retire = [](const Pelto::String&, NestedSm_Pmap& policy) { policy.retire(); },
                                });
}

TapAggSm::NestedSm_Pmap::NestedSm_Pmap(TapAggSm& sm, TapAgg::PolicyFeatureType featureType,
                                       Pelto::Ptr<const PolicyMapConfig> pmap)
    : sm_(sm), featureType_(featureType), pmap_(std::move(pmap)) {
  watch(pmap_->currCfg, &NestedSm_Pmap::handleCurrCfg);
  // Calls `currCfgIs` and not `handleCurrCfg`, so the configuration found at creation is recorded
  // and watched without being sent to the helper.
  currCfgIs(pmap_->currCfg());
}

void TapAggSm::NestedSm_Pmap::point(const Pelto::Ptr<const PolicyMapConfig>& pmap) {
  unwatchAll();
  pmap_ = pmap;
  watch(pmap_->currCfg, &NestedSm_Pmap::handleCurrCfg);
  // Treated as a change of configuration: the settings of the new policy are applied, then
  // whatever only the old one gave is reset. If the new policy has no current configuration,
  // nothing is applied and the recorded classes are retired.
  handleCurrCfg();
}

// The new configuration is applied first; then the reactors follow it, resetting what it no longer holds.
void TapAggSm::NestedSm_Pmap::handleCurrCfg() {
  // Example: a class had a MAC address action and the new configuration gives it an identity tag
  // instead. This call sets the tag; `currCfgIs` then records the tag without a second call and
  // resets the MAC address.
  sm_.handlePolicyActionPmap(*pmap_, featureType_);
  currCfgIs(pmap_->currCfg());
}

void TapAggSm::NestedSm_Pmap::currCfgIs(const Pelto::Ptr<const PolicyMapSubConfig>& subConfig) {
  // The same object needs no work here, since `currCfgReactor_` already reports its classes as
  // they come and go.
  if (subConfig == currCfg_) {
    return;
  }
  // Dropped before the classes are reconciled, so the old configuration's class changes are no
  // longer followed while `currCfg_` and `classAction_` are being changed.
  currCfgReactor_.reset();
  if (!subConfig) {
    for (const auto& [name, classSm] : std::exchange(classAction_, {})) {
      classSm->retire();
    }
    currCfg_ = nullptr;
    return;
  }
  currCfg_ = subConfig;
  for (const auto& [name, classAction] : currCfg_->classAction) {
    classActionIs(classAction);
  }
  // Loops over a copy because `classActionDel` takes entries out of `classAction_`.
  for (const auto& [name, classSm] : std::map(classAction_)) {
    if (!currCfg_->classActionHas(name)) {
      classActionDel(name);
    }
  }
  // Kept apart from this reactor's own watch on the policy's `currCfg`, so that moving to another
  // configuration replaces the class watch alone.
  currCfgReactor_ = std::make_shared<Qel::Reactor>();
  currCfgReactor_->follow(*this);
  currCfgReactor_->watch(currCfg_->classAction, [this](const Pelto::String& name) { handleClassAction(name); });
}

void TapAggSm::NestedSm_Pmap::handleClassAction(const Pelto::String& className) {
  // Reads `currCfg_` without a check: the watch that leads here belongs to `currCfgReactor_`,
  // which is dropped before `currCfg_` is cleared.
  if (const auto classAction = currCfg_->classAction(className)) {
    classActionIs(classAction);
  } else {
    classActionDel(className);
  }
}

void TapAggSm::NestedSm_Pmap::classActionIs(const Pelto::Ptr<const ClassAction>& classAction) {
  const auto existing = classAction_.find(classAction->name());
  if (existing == classAction_.end()) {
    const auto classSm = std::make_shared<NestedSm_ClassAction>(*this, classAction);
    classSm->follow(*this);
    classAction_.emplace(classAction->name(), classSm);
  } else if (existing->second->classAction() != classAction) {
    // A different object under a known name: the class reactor moves over to it, applies the
    // actions that were replaced and resets those that are missing. The same object is left alone.
    existing->second->point(classAction, true);
  }
}

void TapAggSm::NestedSm_Pmap::classActionDel(const Pelto::String& className) {
  // The entry leaves the map before its resets run, and the extracted node keeps the reactor alive
  // until they are done. An unknown name yields an empty node and nothing happens.
  if (const auto removed = classAction_.extract(className)) {
    removed.mapped()->retire();
  }
}

void TapAggSm::NestedSm_Pmap::retire() {
  // Must come before `currCfg_` is cleared, as it walks that configuration's classes. It resets
  // only identity tags and action set groups; the class reactors retired below reset the settings
  // of the actions they recorded.
  sm_.handlePolicyMapRemove(currCfg_.get(), pmap_->name(), featureType_);
  for (const auto& [name, classSm] : std::exchange(classAction_, {})) {
    classSm->retire();
  }
  currCfgReactor_.reset();
  currCfg_ = nullptr;
}

void TapAggSm::handlePolicyAction(const PolicyMapConfig& policyMap, const ClassAction& classAction, ActionType type,
                                  TapAgg::PolicyFeatureType featureType) {
  // Tests the whole class, not only `type`. A class without any group setting is left alone, and
  // that includes one whose last such action has just gone: its reset is the work of
  // `handlePolicyActionRemove`.
  if (!std::ranges::any_of(classAction.policyAction.keys(), isGroupSetting)) {
    return;
  }
  // Whatever the policy's kind: a group reads its class's settings so when it is made, at a start too.
  const Pelto::String group = TapAgg::pmapGroupName(featureType, policyMap.name(), classAction.name());
  switch (type) {
    case ActionType::setIdentityTag:
      if (const auto action = classAction.action<PolicyMap::SetIdentityTag>()) {
        helper_.handlePmapGroupIdTag(group, action->identityTag());
      }
      break;
    case ActionType::stripHeaderBytes:
      if (const auto action = classAction.action<PolicyMap::StripHeaderBytes>()) {
        helper_.handlePmapGroupDot1qStrip(group, computeDot1qStrippingMode(action->stripHeaderInfo()));
      }
      break;
    case ActionType::setHeaderRemove:
      if (const auto action = classAction.action<PolicyMap::SetHeaderRemove>()) {
        helper_.handlePmapGroupHeaderRemove(group, action->headerRemove());
      }
      break;
    case ActionType::setMacAddress:
      if (const auto action = classAction.action<PolicyMap::SetMacAddress>()) {
        helper_.handlePmapGroupMacAddress(group, action->macAddress());
      }
      break;
    default: break;
  }
  // Runs whatever the type was. For an `actionSet` it is the only effect of this method.
  helper_.handlePmapActionSetGroups(featureType, policyMap.name(), classAction.name());
}

void TapAggSm::handlePolicyActionPmap(const PolicyMapConfig& policyMap, TapAgg::PolicyFeatureType featureType) {
  TRACE(9, "handlePolicyActionPmap: pmap {}, featureType {}", policyMap.name(), featureType);
  const auto subConfig = policyMap.currCfg();
  if (!subConfig) {
    return;
  }
  for (const auto& [className, classAction] : subConfig->classAction) {
    for (auto type = classAction->policyAction.keyFrom(std::nullopt); type;
         type = classAction->policyAction.keyAfter(*type)) {
      // Each type that passes makes its own call, so a class with a tag, a MAC address and one
      // unrelated action is handled twice, and its action set groups are refreshed twice.
      if (isGroupSetting(*type)) {
        handlePolicyAction(policyMap, *classAction, *type, featureType);
      }
    }
  }
}

// The removals reset what they gave, whatever the kind of the policy.
void TapAggSm::handlePolicyActionRemove(const Pelto::String& pmapName, const Pelto::String& className, ActionType type,
                                        TapAgg::PolicyFeatureType featureType) {
  TRACE(9, "handlePolicyActionRemove: pmap {}, class {}, actionType {}, featureType {}", pmapName, className, type,
        featureType);
  // Works from names alone, so it does not need the class action or its old value to be at hand.
  const Pelto::String group = TapAgg::pmapGroupName(featureType, pmapName, className);
  switch (type) {
    case ActionType::setIdentityTag: helper_.handlePmapGroupIdTag(group, {}); break;
    // VLAN stripping is reset to a mode of its own, where the other settings are reset with an
    // empty value.
    case ActionType::stripHeaderBytes: helper_.handlePmapGroupDot1qStrip(group, Bridging::stripNone); break;
    case ActionType::setHeaderRemove: helper_.handlePmapGroupHeaderRemove(group, {}); break;
    case ActionType::setMacAddress: helper_.handlePmapGroupMacAddress(group, {}); break;
    default: break;
  }
  helper_.handlePmapActionSetGroups(featureType, pmapName, className);
}

void TapAggSm::handleClassActionRemove(const Pelto::String& pmapName, const Pelto::String& className,
                                       TapAgg::PolicyFeatureType featureType) {
  TRACE(9, "handleClassActionRemove: pmapName {}, className {}, featureType {}", pmapName, className, featureType);
  helper_.handlePmapGroupIdTag(TapAgg::pmapGroupName(featureType, pmapName, className), {});
  helper_.handlePmapActionSetGroups(featureType, pmapName, className);
}

void TapAggSm::handlePolicyMapRemove(const PolicyMapSubConfig* subConfig, const Pelto::String& pmapName,
                                     TapAgg::PolicyFeatureType featureType) {
  if (!subConfig) {
    TRACE(9, "handlePolicyMapRemove aborting policy creation");
    return;
  }
  TRACE(9, "handlePolicyMapRemove: pmap {}, featureType {}", pmapName, featureType);
  for (const auto& [className, classAction] : subConfig->classAction) {
    handleClassActionRemove(pmapName, className, featureType);
  }
}

void TapAggSm::handleIntfPmap(Vorin::IntfId intf, TapAgg::PolicyFeatureType featureType) {
  TRACE(6, "handleIntfPmap( intfId: {} )", intf);
  // Traffic policies are bound in one configuration and the other feature types in another, so the
  // feature type must match the configuration that changed, or the helper is given the wrong
  // binding.
  const auto& bindings =
      featureType == TapAgg::PolicyFeatureType::trafficPolicy ? own_.tapAggIvrelIntfConfig : own_.tapAggIntfConfig;
  helper_.handleTapPortPmapChange(intf, bindings->intf(intf), featureType);
}

}  // namespace Hardware::Duve::Mivo
