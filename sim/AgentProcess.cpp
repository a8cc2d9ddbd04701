/*
 * Runs one agent from creation to kill. The constructor sets the yield policy, then creates and
 * starts the agent as `process_`; `send` enters the same scope for each command and keeps its
 * channel in a list.
 */
#include "sim/AgentProcess.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/statedb/Database.h"
#include "sim/FabricDevice.h"

namespace Sim {

QEL_DEFINE(ProcessKnobs);

// Text other than the two words must be a decimal number to its last character: "42" gives seed
// 42, while "42x", "-1", an empty text or a number too large for the seed gives nothing.
std::optional<YieldPolicy> YieldPolicy::parse(std::string_view text) {
  if (text == "never" || text == "always") {
    return YieldPolicy{.when = text == "never" ? When::never : When::always};
  }
  YieldPolicy policy{.when = When::atRandom};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), policy.seed);
  return error == std::errc() && end == text.data() + text.size() ? std::optional(policy) : std::nullopt;
}

Pelto::String YieldPolicy::stringValue() const {
  return when == When::never ? "never" : when == When::always ? "always" : std::to_string(seed);
}

AgentProcess::AgentProcess(Vantry::Database& database, Pelto::Ptr<const ProcessKnobs> knobs,
                           const Pelto::String& agentType)
    : database_(database),
      knobs_(std::move(knobs)),
      yieldSubscription_(knobs_->yield.onChange([this] { applyYieldPolicy(); })),
      process_({.env = knobs_->env(), .toggle = knobs_->toggle()}) {
  // Set before the agent exists, so that its first tasks already run under the policy.
  applyYieldPolicy();
  if (agentType.empty()) {
    return;
  }
  const Qel::Type* type = Qel::Type::find(agentType);
  QEL_ASSERT(type, "no loaded plug-in defines " << agentType);
  // "A::B" gives "B". Without a colon `rfind` returns `npos`, which wraps to 0 when 1 is added, so
  // the whole text is the name.
  const Pelto::String name = agentType.substr(agentType.rfind(':') + 1);
  Pelto::Owner::Scope scope(&process_);
  Hardware::Duve::DeviceFile::ofProcessIs(std::make_shared<FabricDevice>(database_.entity<FabricKnobs>("sim/fabric")));
  agent_ = std::dynamic_pointer_cast<AgentBase::CAgent>(type->create(name));
  QEL_ASSERT(agent_, agentType << " is not an agent");
  agent_->start(database_);
}

// The members go in reverse order: the agent, then its process, both while the database is frozen.
AgentProcess::~AgentProcess() {
  cancel();
  // A local would end with this body, before the members go; `freeze_` is declared ahead of
  // `process_` and `agent_`, so it outlasts both.
  freeze_ = std::make_unique<Qel::Freeze>(database_.entities());
}

void AgentProcess::applyYieldPolicy() {
  const YieldPolicy policy = knobs_->yield();
  // The generator lives in the callback, so applying a policy again restarts its sequence from the
  // seed.
  Ruk::TaskSchedulerRoot::findOrCreateScheduler()->yieldPolicyIs(
      [when = policy.when, random = std::mt19937(policy.seed)]() mutable {
        return when == YieldPolicy::When::always || (when == YieldPolicy::When::atRandom && random() % 2 == 0);
      });
}

const Agent::CommandChannel& AgentProcess::send(const Pelto::String& type, const Pelto::String& text) {
  // Closed channels are dropped only here, which ends references to them. The list keeps
  // references to the open ones good.
  commands_.remove_if(std::mem_fn(&Agent::CommandChannel::closedByAgent));
  const Agent::CommandChannel& channel = commands_.emplace_back();
  Pelto::Owner::Scope scope(&process_);
  agent_->cmdRequestDirSm()->handleRequest(type, text, channel.socket());
  return channel;
}

std::size_t AgentProcess::openCommandCount() const {
  // Closed channels may still be in the list, so its size would count too many.
  return static_cast<std::size_t>(std::ranges::count(commands_, false, &Agent::CommandChannel::closedByAgent));
}

}  // namespace Sim
