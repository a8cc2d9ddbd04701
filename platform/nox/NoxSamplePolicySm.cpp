/*
 * Compares the policies that the configuration asks for with those last handed to the rules
 * client, and turns the differences into a queue of events. A change renews the watches and
 * schedules `reconcile()`, which updates `sent_` and queues; `sendNext()` then writes one event at
 * a time into the client's configuration. While `awaited_` holds a policy name the queue stands
 * still, until `handleStatus()` publishes the answer and schedules the next event. `sent_`
 * therefore runs ahead of the hardware by whatever is still queued.
 */
#include "platform/nox/NoxSamplePolicySm.h"

#include "platform/entities/PolicyMap.h"
#include "platform/entities/TrafficPolicy.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("NoxSamplePolicySm");

namespace SamplePolicy {
namespace {

using namespace NoxPostcardTelemetry;
using PolicyMap::ActionType;

NoxPostcardTelemetry::L4Port l4Port(const std::optional<PolicyMap::L4PortMatch>& match) {
  return match ? L4Port{true, match->port, match->mask} : L4Port{};
}

}  // namespace

NoxSamplePolicySm::NoxSamplePolicySm(Inputs inputs)
    : Reactor("NoxSamplePolicySm"),
      in_(std::move(inputs)),
      reconcileTask_("NoxSamplePolicySm::reconcile", callback(&NoxSamplePolicySm::reconcile)),
      sendTask_("NoxSamplePolicySm::sendNext", callback(&NoxSamplePolicySm::sendNext)) {
  // Without a helper of the rules client's kind no handler is set, and events stay in the queue.
  if (auto* client = rulesClient()) {
    client->statusHandlerIs([this](PostcardTelemetryRulesClientSmStatusType statusType, const Pelto::String& status) {
      handleStatus(statusType, status);
    });
  }
  watchConfiguration();
}

NoxSamplePolicySm::~NoxSamplePolicySm() {
  // The helper is shared and may live on, while its handler holds a bare `this`; it has to be
  // taken away here.
  if (auto* client = rulesClient()) {
    client->statusHandlerIs(nullptr);
  }
}

// The arguments are only traced. `reconcile()` asks the helper about each bound interface again,
// which no watch would prompt.
void NoxSamplePolicySm::handleIntf(Vorin::IntfId intf, bool deleted, U8 attachType) {
  TRACE(8, "intf: {} deleted: {} attachType: {}", intf, deleted, attachType);
  reconcileTask_.scheduleTask();
}

void NoxSamplePolicySm::cleanup() {
  TRACE(5, "Forgetting {} policies", sent_.size());
  // No deletions are sent and published statuses stay. `awaited_` has to be cleared too, or new
  // events would wait for the answer to a forgotten one.
  sent_.clear();
  events_.clear();
  awaited_.reset();
  sendTask_.unscheduleTask();
}

// A policy has a handful of classes, so after any change all is watched anew.
void NoxSamplePolicySm::watchConfiguration() {
  // `initialized` is among the flags, so setting it starts the first comparison; until then
  // `reconcile()` returns at once.
  for (const auto* flag : {&initialized, &allowL2Intf, &allowIpAcl, &allowIpv6Acl}) {
    watch(*flag, &NoxSamplePolicySm::handleChange);
  }
  if (in_.intfConfig) {
    watch(in_.intfConfig->intf, &NoxSamplePolicySm::handleChange);
  }
  if (in_.pmapTypeConfig) {
    watch(in_.pmapTypeConfig->pmap, &NoxSamplePolicySm::handleChange);
    for (const auto& [name, pmap] : in_.pmapTypeConfig->pmap) {
      watch(pmap->aclType, &NoxSamplePolicySm::handleChange);
      watch(pmap->currCfg, &NoxSamplePolicySm::handleChange);
      if (const auto& current = pmap->currCfg()) {
        watch(current->classAction, &NoxSamplePolicySm::handleChange);
        for (const auto& [className, classAction] : current->classAction) {
          watch(classAction->seq, &NoxSamplePolicySm::handleChange);
          watch(classAction->policyAction, &NoxSamplePolicySm::handleChange);
        }
      }
    }
  }
  if (in_.cmapTypeConfig) {
    watch(in_.cmapTypeConfig->cmap, &NoxSamplePolicySm::handleChange);
    for (const auto& [name, cmap] : in_.cmapTypeConfig->cmap) {
      watch(cmap->sourcePrefix, &NoxSamplePolicySm::handleChange);
      watch(cmap->destinationPrefix, &NoxSamplePolicySm::handleChange);
      watch(cmap->ipProtocol, &NoxSamplePolicySm::handleChange);
      watch(cmap->sourcePort, &NoxSamplePolicySm::handleChange);
      watch(cmap->destinationPort, &NoxSamplePolicySm::handleChange);
      watch(cmap->tcpFlags, &NoxSamplePolicySm::handleChange);
      watch(cmap->tcpFlagsMask, &NoxSamplePolicySm::handleChange);
    }
  }
}

// The old watches go first, since the change may have added or replaced the very entries that are
// watched.
void NoxSamplePolicySm::handleChange() {
  unwatchAll();
  watchConfiguration();
  reconcileTask_.scheduleTask();
}

// Removals go before additions, so that an interface that moves leaves its old policy first.
void NoxSamplePolicySm::reconcile() {
  if (!initialized()) {
    return;
  }
  const auto wanted = wantedPolicies();
  // Walks a copy, because erasing from `sent_` would invalidate the loop's iterator. The deletion
  // carries the configuration last recorded for the policy.
  for (const auto& [name, sent] : std::map(sent_)) {
    if (!wanted.contains(name)) {
      sent_.erase(name);
      enqueue({eventDelete, sent, {}});
    }
  }
  std::vector<Event> additions;
  for (const auto& [name, config] : wanted) {
    const auto sent = sent_.find(name);
    if (sent == sent_.end()) {
      additions.push_back({eventCreate, config, {}});
      continue;
    }
    // An update carries the whole new configuration, interfaces included, so no interface events
    // are needed beside it.
    if (!sent->second->sameRules(*config)) {
      enqueue({eventUpdate, config, {}});
      sent->second = config;
      continue;
    }
    // Each interface event takes a copy of the steps so far; the running one needs no block of its own.
    AclConfig step = *sent->second;
    // With A and B sent and B and C wanted, the first event names A and carries {B}, the second
    // names C and carries {B, C}. The second waits in `additions` until the removals of all
    // policies are queued.
    for (const Vorin::IntfId intf : sent->second->policyIntf) {
      if (!config->policyIntf.contains(intf)) {
        step.policyIntf.erase(intf);
        enqueue({eventIntf, std::make_shared<const AclConfig>(step), intf});
      }
    }
    for (const Vorin::IntfId intf : config->policyIntf) {
      if (!step.policyIntf.contains(intf)) {
        step.policyIntf.insert(intf);
        additions.push_back({eventIntf, std::make_shared<const AclConfig>(step), intf});
      }
    }
    sent->second = config;
  }
  // New policies enter `sent_` only here; for interface events it was already brought up to date
  // above.
  for (Event& event : additions) {
    if (event.event == eventCreate) {
      sent_[event.aclConfig->name] = event.aclConfig;
    }
    enqueue(std::move(event));
  }
}

// A bound policy without rules is never sent, and has nothing that could fail.
std::map<Pelto::String, Pelto::Ptr<const NoxSamplePolicySm::AclConfig>> NoxSamplePolicySm::wantedPolicies() {
  std::map<Pelto::String, std::set<Vorin::IntfId>> bound;
  if (in_.intfConfig) {
    for (const auto& [intf, policy] : in_.intfConfig->intf) {
      // The entry is made even if the hardware lacks the interface, so a policy bound only to such
      // interfaces is still wanted, with an empty set.
      auto& intfs = bound[policy];
      if (in_.aclHelper && in_.aclHelper->intfExists(intf)) {
        intfs.insert(intf);
      }
    }
  }
  std::map<Pelto::String, Pelto::Ptr<const AclConfig>> wanted;
  for (auto& [policy, intfs] : bound) {
    auto config = aclConfigOf(policy, std::move(intfs));
    if (!config) {
      continue;
    }
    // A policy that was sent before and has lost its last rule is left out as well, so
    // `reconcile()` deletes it, and its status goes with that event.
    if (config->rule.empty()) {
      if (!sent_.contains(policy)) {
        statusIs(policy, statusSuccess, "");
      }
      continue;
    }
    wanted[policy] = std::move(config);
  }
  return wanted;
}

// Returns null for a policy that is unknown or of a family not allowed, which has it deleted if it
// was sent. Without a current revision the result has no rules.
Pelto::Ptr<NoxSamplePolicySm::AclConfig> NoxSamplePolicySm::aclConfigOf(const Pelto::String& policy,
                                                                        std::set<Vorin::IntfId> intfs) const {
  const auto pmap = in_.pmapTypeConfig ? in_.pmapTypeConfig->pmap(policy) : nullptr;
  if (!pmap || !allowed(pmap->aclType())) {
    return nullptr;
  }
  auto config = std::make_shared<AclConfig>();
  config->name = policy;
  config->aclType = static_cast<Acl::AclType>(pmap->aclType());
  config->policyIntf = std::move(intfs);
  const auto& current = pmap->currCfg();
  if (!current) {
    return config;
  }
  // Sorts by sequence number, then by class name, and numbers the rules from 0: c at 10, a at 10
  // and b at 20 become a = 0, c = 1, b = 2. Moving b to 30 gives the same rules and thus no event,
  // while a new first class shifts the others and causes an update.
  std::vector<std::pair<U32, Pelto::String>> order;
  for (const auto& [className, classAction] : current->classAction) {
    order.emplace_back(classAction->seq(), className);
  }
  std::ranges::sort(order);
  U32 index = 0;
  for (const auto& [seq, className] : order) {
    auto rule = std::make_shared<RuleConfig>();
    rule->name = className;
    rule->ruleFilter = std::make_shared<RuleFilter>();
    // A class without a class map still gets a rule, with the filter's defaults.
    if (const auto cmap = in_.cmapTypeConfig ? in_.cmapTypeConfig->cmap(className) : nullptr) {
      RuleFilter& filter = *rule->ruleFilter;
      filter.sourcePrefix = cmap->sourcePrefix();
      filter.destinationPrefix = cmap->destinationPrefix();
      filter.ipProtocol = cmap->ipProtocol();
      filter.sourcePort = l4Port(cmap->sourcePort());
      filter.destinationPort = l4Port(cmap->destinationPort());
      filter.tcpFlags = cmap->tcpFlags();
      filter.tcpFlagsMask = cmap->tcpFlagsMask();
    }
    // All rules share this one pointer, so the comparison by pointer in `equalMatch()` holds
    // across rebuilds.
    rule->ruleFilter->sampleDataAndMask = in_.sampleDataAndMask;
    if (current->classAction(className)->policyActionHas(ActionType::sample)) {
      rule->ruleAction = std::make_shared<RuleAction>();
      rule->ruleAction->action.insert(RuleAction::sample);
    }
    config->rule[index++] = std::move(rule);
  }
  return config;
}

bool NoxSamplePolicySm::allowed(U8 aclType) const {
  return (aclType == Acl::aclTypeIpv4 && allowIpAcl()) || (aclType == Acl::aclTypeIpv6 && allowIpv6Acl());
}

// Looks at bindings alone: neither the allowed families nor the hardware's interfaces matter here.
bool NoxSamplePolicySm::familyConfigured(Acl::AclType aclType) const {
  if (!in_.intfConfig || !in_.pmapTypeConfig) {
    return false;
  }
  return std::ranges::any_of(in_.intfConfig->intf(), [&](const auto& binding) {
    const auto pmap = in_.pmapTypeConfig->pmap(binding.second);
    return pmap && pmap->aclType() == aclType;
  });
}

NoxPostcardPolicyAclHelper* NoxSamplePolicySm::rulesClient() const {
  return dynamic_cast<NoxPostcardPolicyAclHelper*>(in_.aclHelper.get());
}

void NoxSamplePolicySm::enqueue(Event event) {
  events_.push_back(std::move(event));
  // While an answer is awaited, `handleStatus()` schedules the sending instead.
  if (!awaited_) {
    sendTask_.scheduleTask();
  }
}

// An event is answered only when the hardware has something to program on an interface.
void NoxSamplePolicySm::sendNext() {
  auto* client = rulesClient();
  if (awaited_ || events_.empty() || !client) {
    return;
  }
  const Event event = std::move(events_.front());
  events_.pop_front();
  // Creating a policy with interface A is awaited; creating one without interfaces, or a deletion,
  // is not, and the next event follows without waiting. An interface event is awaited even if it
  // takes the last interface away.
  const bool answered =
      event.event == eventIntf || (event.event != eventDelete && !event.aclConfig->policyIntf.empty());
  TRACE(5, "Sending event {} of policy {}{}", event.event, event.aclConfig->name, answered ? ", awaiting" : "");
  // Set before the configuration changes, so that an answer given during the calls below is
  // already expected and not dropped.
  if (answered) {
    awaited_ = event.aclConfig->name;
  }
  // No answer follows a deletion, so the status is removed now. Any awaited answer for the policy
  // came earlier, as the queue stood still for it.
  if (event.event == eventDelete && in_.policyStatus) {
    in_.policyStatus->policyDel(event.aclConfig->name);
  }
  const auto& config = client->clientConfig();
  config->eventIs(event.event);
  config->aclConfigIs(event.aclConfig);
  config->intfIs(event.intf);
  // Two equal events in a row still show as a change through `seq`, and whoever reacts to it finds
  // the other fields set.
  config->seqIs(config->seq() + 1);
  if (!answered && !events_.empty()) {
    sendTask_.scheduleTask();
  }
}

void NoxSamplePolicySm::handleStatus(PostcardTelemetryRulesClientSmStatusType statusType, const Pelto::String& status) {
  if (!awaited_) {
    TRACE(5, "Status {} \"{}\" answers no event", statusType, status);
    return;
  }
  // Clears `awaited_` before publishing, so an event queued in the course of it can schedule its
  // own sending.
  statusIs(*std::exchange(awaited_, std::nullopt), statusType, status);
  if (!events_.empty()) {
    sendTask_.scheduleTask();
  }
}

void NoxSamplePolicySm::statusIs(const Pelto::String& policy, U8 statusType, const Pelto::String& status) {
  if (!in_.policyStatus) {
    return;
  }
  if (const auto existing = in_.policyStatus->policy(policy)) {
    existing->statusTypeIs(statusType);
    existing->statusIs(status);
    return;
  }
  // A new entry is filled before it is added, so that nobody sees it without its values.
  auto entry = std::make_shared<TrafficPolicy::PolicyStatus>(policy);
  entry->statusTypeIs(statusType);
  entry->statusIs(status);
  in_.policyStatus->policyIs(policy, entry);
}

}  // namespace SamplePolicy
