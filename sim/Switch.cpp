/*
 * Builds the peers, then starts and ends an agent process beside them and tells them of both. A
 * kill, the switch's destruction and an end of the agent's own making all reach the peers through
 * the one `operationsEnded` event. A command needs a running agent, and its answer is what the
 * channel holds once the event loop has settled.
 */
#include "sim/Switch.h"

#include <algorithm>

#include "platform/statedb/AgentCommand.h"
#include "platform/statedb/CAgent.h"
#include "platform/statedb/Operations.h"

namespace Sim {

Switch::Switch(SwitchConfig config) : config_(std::move(config)) {
  addPeers(*this);
  operationsEnded_ = database_.service<AgentBase::AgentEvents>()->operationsEnded.onEvent([this](const auto&) {
    for (const auto& peer : peers_) {
      peer->handleAgentKilled();
    }
  });
  loop_.settle();
}

Switch::~Switch() {
  killAgent();
  // Peers go one at a time, last added first, so those added earlier outlast the later ones.
  while (!peers_.empty()) {
    peers_.pop_back();
  }
}

void Switch::startAgent(const Pelto::String& agentType) {
  process_ = std::make_unique<AgentProcess>(database_, processKnobs_, agentType);
  for (const auto& peer : peers_) {
    peer->handleAgentStarted();
  }
}

void Switch::killAgent() {
  if (process_) {
    process_->cancel();
    // Raised before the reset, so the process object still exists at the time of the event.
    database_.service<AgentBase::AgentEvents>()->operationsEnded.raise({});
    process_.reset();
  }
}

Pelto::String Switch::command(const Pelto::String& type, const Pelto::String& text) {
  QEL_ASSERT(process_ && process_->agent(), "no agent is running");
  const std::vector<Pelto::String> types = process_->agent()->cmdRequestDirSm()->commandTypes();
  if (std::ranges::find(types, type) == types.end()) {
    Pelto::String known;
    for (const Pelto::String& answered : types) {
      known += Qel::format("{}'{}'", known.empty() ? "" : ", ", answered);
    }
    throw Qel::ValueError(0, Qel::format("the agent answers no command of type '{}'; it answers {}", Qel::excerpt(type),
                                         known.empty() ? "none" : known));
  }
  const Agent::CommandChannel& channel = process_->send(type, text);
  loop_.settle();
  return channel.answer();
}

}  // namespace Sim
