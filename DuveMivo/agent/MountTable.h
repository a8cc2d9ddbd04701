#pragma once

#include "platform/framework/Types.h"

namespace AgentBase {
class CAgent;
}
namespace Vantry {
class MountGroup;
}
namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

struct AgentMounts;

/// Adds all of the agent's mounts to `group`, and creates its local entities.
void requestMounts(AgentBase::CAgent& agent, Vantry::MountGroup& group);

/// Gathers what has been mounted, as far as the FAPs in `duveStatus` have a use for it.
Pelto::Ptr<const AgentMounts> fetchMounts(const AgentBase::CAgent& agent, const Pelto::Ptr<const Status>& duveStatus);

}  // namespace Hardware::Duve::Mivo
