#pragma once

#include <list>

#include "platform/framework/Process.h"
#include "platform/statedb/CAgent.h"

namespace Qel {
class Freeze;
}

namespace Sim {

/// When the agent's tasks are asked to yield: "never", "always", or at random from a seed.
struct YieldPolicy {
  enum class When : U8 { never, always, atRandom };

  When when = When::never;
  U32 seed = 0;

  static std::optional<YieldPolicy> parse(std::string_view text);
  Pelto::String stringValue() const;
  bool operator==(const YieldPolicy&) const = default;
};

/// `sim/process`.
struct ProcessKnobs : Qel::Entity {
  QEL_ENTITY(ProcessKnobs);
  /// These two are read when the agent starts.
  QEL_MAP(Pelto::String, bool, toggle);
  QEL_MAP(Pelto::String, Pelto::String, env);
  QEL_ATTR(YieldPolicy, yield);
};

/// One life of the agent. Destroying it is a kill: nothing that the agent's destructors do reaches the state database.
class AgentProcess {
 public:
  /// Without an agent type it is an empty process, in which a test can run components of its own.
  AgentProcess(Vantry::Database& database, Pelto::Ptr<const ProcessKnobs> knobs, const Pelto::String& agentType);
  ~AgentProcess();

  /// Null in an empty process.
  AgentBase::CAgent* agent() const { return agent_.get(); }

  /// From now on nothing of the agent runs.
  void cancel() { process_.cancel(); }

  /// Hands the agent a command. The channel is good until the next command, and longer while the agent keeps it open.
  const Agent::CommandChannel& send(const Pelto::String& type, const Pelto::String& text);
  /// How many commands' descriptors the agent has not closed.
  std::size_t openCommandCount() const;

 private:
  void applyYieldPolicy();

  Vantry::Database& database_;
  Pelto::Ptr<const ProcessKnobs> knobs_;
  Pelto::Subscription yieldSubscription_;
  std::list<Agent::CommandChannel> commands_;
  std::unique_ptr<Qel::Freeze> freeze_;
  AgentBase::Process process_;
  Pelto::Ptr<AgentBase::CAgent> agent_;
};

}  // namespace Sim
