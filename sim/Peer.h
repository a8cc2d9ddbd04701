#pragma once

#include "platform/framework/Reactor.h"

namespace Sim {

/// A part of the switch that lives on when the agent restarts: a service, a chip, a stand-in for another agent. Its
/// constructor takes the `Switch`; Peers.cpp lists them all.
class Peer : public Qel::Reactor {
 public:
  /// The agent's process has been killed, or the agent has taken its operations down to start them again: drop
  /// whatever it had queued or held. Its destructors have not run yet.
  virtual void handleAgentKilled() {}
  /// A new process of the agent has started: what it read of `sim/process` holds until the next one.
  virtual void handleAgentStarted() {}
};

class Switch;

/// Gives the switch its peers.
void addPeers(Switch& sw);

}  // namespace Sim
