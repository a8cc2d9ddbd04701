#pragma once

#include "platform/framework/Value.h"
#include "sim/Peer.h"

namespace Sim {

/// `sim/agent`: a look inside the running agent. It is empty while none runs.
struct AgentOutline : Qel::Entity {
  QEL_ENTITY(AgentOutline);
  /// The names of the agent state machine's slots that hold a component.
  QEL_SET(Pelto::String, component);
  /// The mounted paths, in the order of request.
  QEL_ATTR(std::vector<Pelto::String>, mount);
  /// The gate of accelerated sFlow: whether each of its machines exists, the entities through which they meet, and
  /// the accelerator's statistics codes and resource-manager configuration. Null without a gate.
  QEL_ATTR(Qel::Value, sflowAccel);
};

/// Fills `sim/agent` whenever it is read. It knows the plug-in only through reflection.
class AgentObserver : public Peer {
 public:
  explicit AgentObserver(Switch& sw);

 private:
  void refresh();

  Switch& switch_;
  Pelto::Ptr<AgentOutline> outline_;
};

}  // namespace Sim
