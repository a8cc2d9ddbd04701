/*
 * Keeps the reported keys of policy classes in step with the configuration. A `PolicySm` per
 * policy follows its current revision and holds a `ClassSm` per class, which watches the values of
 * the actions; bindings and steering groups are watched by `PolicyClassSm` itself. All these paths
 * end in `PolicyClassSm::reportClass()`, which works out the key afresh from the present state.
 * Whoever notices a change thus need not say what changed, and the same call serves for a class
 * that comes, changes or goes.
 */
#include "platform/nox/PolicyClassSm.h"

namespace Nox::NoxTapAgg {
namespace {

using namespace PolicyMap;

/// Tells of any change of the actions that a class's key is made of.
class ClassSm : public Qel::Reactor {
 public:
  // Only sets up the watches; `changed` is first called on a later change.
  ClassSm(Pelto::Ptr<const ClassAction> actions, std::function<void()> changed)
      : actions_(std::move(actions)), changed_(std::move(changed)) {
    watchActions();
  }

 private:
  /// A class has a handful of actions, so after any change they are all watched anew.
  void handleChange() {
    unwatchAll();
    // The watches are renewed before the owner is told, so they already cover the new actions when
    // the report goes out.
    watchActions();
    changed_();
  }

  void watchActions() {
    watch(actions_->policyAction, &ClassSm::handleChange);
    // An action that the class lacks gives null and is skipped; the watch on `policyAction`
    // notices when it is added.
    watchValues(actions_->action<SetIdentityTag>().get(), actions_->action<StripHeaderBytes>().get(),
                actions_->action<SetMacAddress>().get());
    // Named sets hold actions of the same three kinds, so both the choice of action and its values
    // are watched for each set.
    if (const auto actionSets = actions_->action<ActionSet>()) {
      watch(actionSets->namedActionSet, &ClassSm::handleChange);
      for (const auto& [name, set] : actionSets->namedActionSet) {
        watch(set->identityTagAction, &ClassSm::handleChange);
        watch(set->stripHeaderAction, &ClassSm::handleChange);
        watch(set->macAddressAction, &ClassSm::handleChange);
        watchValues(set->identityTagAction().get(), set->stripHeaderAction().get(), set->macAddressAction().get());
      }
    }
  }

  void watchValues(const SetIdentityTag* tag, const StripHeaderBytes* strip, const SetMacAddress* mac) {
    if (tag) {
      watch(tag->identityTag, &ClassSm::handleChange);
    }
    if (strip) {
      watch(strip->stripHeaderInfo, &ClassSm::handleChange);
    }
    if (mac) {
      watch(mac->macAddress, &ClassSm::handleChange);
    }
  }

  const Pelto::Ptr<const ClassAction> actions_;
  const std::function<void()> changed_;
};

}  // namespace

/// Reports the classes of one policy as they come, change and go.
class PolicyClassSm::PolicySm : public Qel::Reactor {
 public:
  PolicySm(PolicyClassSm& owner, Pelto::String policy, Pelto::Ptr<const PolicyMapConfig> config)
      : Reactor(std::move(policy)), owner_(owner), config_(std::move(config)) {
    watch(config_->currCfg, &PolicySm::handleCurrCfg);
    // Handles the present revision at once, so the classes that already exist are reported during
    // construction.
    handleCurrCfg();
  }

  void reportAll() { reportClassesOf(current_); }

 private:
  void handleCurrCfg() {
    // The old revision is kept until the end, because classes missing from the new one must be
    // reported too. If a and b were there and now b and c are, the last step reports a and b; b
    // may be reported twice, which is allowed.
    const auto previous = std::exchange(current_, config_->currCfg());
    classes_.clear();
    if (current_) {
      const auto report = [this](const Pelto::String& className, ClassSm&) { reportClass(className); };
      const auto create = [this](const Pelto::String& className, const Pelto::Ptr<const ClassAction>& actions) {
        return std::make_shared<ClassSm>(actions, [this, className] { reportClass(className); });
      };
      classes_.track(current_->classAction, {.create = create, .started = report, .retire = report});
    }
    reportClassesOf(previous);
  }

  void reportClassesOf(const Pelto::Ptr<const PolicyMapSubConfig>& revision) {
    if (revision) {
      for (const auto& [className, actions] : revision->classAction) {
        reportClass(className);
      }
    }
  }

  void reportClass(const Pelto::String& className) { owner_.reportClass(name(), className); }

  PolicyClassSm& owner_;
  const Pelto::Ptr<const PolicyMapConfig> config_;
  Pelto::Ptr<const PolicyMapSubConfig> current_;
  Qel::ReactorPerEntry<Pelto::String, ClassAction, ClassSm> classes_{*this};
};

PolicyClassSm::PolicyClassSm(TapAgg::PolicyFeatureType featureType, Pelto::Ptr<const TapPortSmHelper> helper,
                             Pelto::Ptr<const IntfConfig> bindings, Report report)
    : featureType_(featureType),
      helper_(std::move(helper)),
      bindings_(std::move(bindings)),
      report_(std::move(report)) {
  // The counts must be complete before the policies are tracked below: that already reports
  // classes, and a policy without a count is taken as unbound.
  for (const auto& [intf, policy] : bindings_->intf) {
    ++bindingCount_[policy];
  }
  watch(bindings_->intf, &PolicyClassSm::handleBinding);

  const auto& [groupConfig, typeConfig] = helper_->policies(featureType_);
  // Without a group configuration there is no steering to watch, but the policies are still
  // tracked.
  if (groupConfig) {
    using Steering = TapAgg::TapAggInternalGroupMap;
    watchEntries(groupConfig->tapAggInternalGroupMap, &PolicyClassSm::handleSteering, &Steering::tapGroup,
                 &Steering::tapRawIntf);
  }
  const auto create = [this](const Pelto::String& policy, const Pelto::Ptr<const PolicyMapConfig>& config) {
    return std::make_shared<PolicySm>(*this, policy, config);
  };
  // A policy that goes reports its classes one last time, so that their sources can be withdrawn.
  policies_.track(typeConfig->pmap,
                  {.create = create, .retire = [](const Pelto::String&, PolicySm& policy) { policy.reportAll(); }});
}

PolicyClassSm::~PolicyClassSm() = default;

// Only the first and the last interface of a policy matter. If the sole interface of p moves to q,
// p falls from 1 to 0 and its classes are reported without a key, then q rises from 0 to 1 and its
// classes get theirs. A second interface on q makes the count 2 and reports nothing.
void PolicyClassSm::handleBinding(Vorin::IntfId intf, const Pelto::String* oldPolicy) {
  if (oldPolicy && --bindingCount_[*oldPolicy] == 0) {
    // The entry has to go, not just reach 0, because `reportClass()` tests for its presence.
    bindingCount_.erase(*oldPolicy);
    reportPolicy(*oldPolicy);
  }
  if (const auto policy = bindings_->intf.get(intf); policy && ++bindingCount_[*policy] == 1) {
    reportPolicy(*policy);
  }
}

// The group's name yields both policy and class, so just that class is reported.
void PolicyClassSm::handleSteering(const Pelto::String& groupName) {
  const Pelto::String classGroupName = TapAgg::getPmapCmapName(groupName);
  reportClass(TapAgg::enclosedPolicyName(classGroupName), TapAgg::lastName(classGroupName));
}

void PolicyClassSm::reportPolicy(const Pelto::String& policy) {
  // A policy can be bound before it is configured. Nothing is reported then, but its count is
  // kept, and its classes are reported with their keys once it is tracked.
  if (const auto reactor = policies_(policy)) {
    reactor->reportAll();
  }
}

void PolicyClassSm::reportClass(const Pelto::String& policy, const Pelto::String& className) {
  // A class of an unbound policy is reported with no key, whatever its actions are.
  report_(TapAgg::pmapGroupName(featureType_, policy, className),
          bindingCount_.contains(policy) ? helper_->classKey(featureType_, policy, className) : std::nullopt);
}

}  // namespace Nox::NoxTapAgg
