#pragma once

#include <functional>
#include <vector>

#include "platform/framework/Entity.h"
#include "platform/framework/Owner.h"
#include "platform/framework/Publisher.h"

namespace AgentBase {

/// What an agent builds to do its work, owned apart from its process, so that the agent can take it down as a kill
/// takes the process down, and build it again, while the process lives on with its mounts and what it keeps once
/// (toggle values, the root scheduler). Whatever is made while it runs belongs to it, and runs as it again:
/// subscriptions, tasks, timers and command callbacks. When the process is cancelled, so are its operations.
class Operations : public Pelto::Owner {
 public:
  /// Within the agent's process.
  Operations();
  /// Whatever they made must be gone by now.
  ~Operations();

  /// Runs `block` as these operations.
  void run(const std::function<void()>& block);

  /// Takes them down as a kill does. From now on none of their callbacks runs, and the switch's services drop what
  /// they queued or held for the agent: at once, as for a kill, so that what waits for a FAP that another chip takes
  /// meanwhile never reaches it.
  void kill();

  /// Takes them down as `kill` does, unless that was done already; then `release` lets go of what they made, while
  /// the state database and the entities in `kept`, which outlive them, ignore writes: nothing that their destructors
  /// do is seen.
  void end(const std::vector<const Qel::Entity*>& kept, const std::function<void()>& release);

 private:
  bool killed_ = false;
};

/// A service interface of the state database, through which the switch's services hear that an agent's operations
/// have ended: its process was killed, or it took them down itself.
struct AgentEvents {
  struct OperationsEnded {};

  Pelto::Signal<OperationsEnded> operationsEnded;
};

}  // namespace AgentBase
