/*
 * Rebuilds the entity at `sim/agent` just before it is read. The inspector calls `refresh`, which
 * takes the components and the sFlow gate from the agent by reflection and the paths from its
 * mount group. All three attributes are overwritten each time, so nothing of an earlier agent
 * stays behind.
 */
#include "sim/AgentObserver.h"

#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

constexpr const char* outlinePath = "sim/agent";

std::set<Pelto::String> componentsOf(const AgentBase::CAgent& agent) {
  std::set<Pelto::String> names;
  const Qel::Value attributes = Qel::read(agent);
  if (const Qel::Value* agentSm = attributes.find("agentSm")) {
    for (const auto& [name, filled] : agentSm->members) {
      if (!filled.isNull()) {
        names.insert(name);
      }
    }
  }
  return names;
}

/// The entity that an attribute of `parent` holds, if reflection can reach it.
const Qel::Entity* childOf(const Qel::Entity* parent, std::string_view name) {
  // A null parent gives null, so lookups can be chained without a check between them. If the
  // attribute holds several children, the last one visited is returned.
  const Qel::Entity* found = nullptr;
  if (parent) {
    parent->visitAttributes([&](const Qel::AttributeRef& attribute) {
      if (attribute.name == name) {
        attribute.ops.visitChildren(attribute.attribute, [&](const Qel::Entity& child) { found = &child; });
      }
    });
  }
  return found;
}

Qel::Value sflowAccelOf(const AgentBase::CAgent& agent) {
  const Qel::Entity* agentSm = childOf(&agent, "agentSm");
  const Qel::Entity* gate = childOf(agentSm, "sflowAccelRunnabilitySm");
  // A missing `agentSm` ends here too, because its null passes through the second lookup.
  if (!gate) {
    return {};
  }
  Qel::Value outline = Qel::read(*gate);
  for (const char* name : {"hwPinfoLlrConfig", "sflowAccelResMgrConfig"}) {
    if (const Qel::Entity* entity = childOf(agentSm, name)) {
      // One side is a `string_view` so that characters are compared, not pointers.
      outline.add(name == std::string_view("hwPinfoLlrConfig") ? "pinfoLlrConfig" : name, Qel::read(*entity));
    }
  }
  return outline;
}

std::vector<Pelto::String> mountsOf(AgentBase::CAgent& agent) {
  std::vector<Pelto::String> paths;
  // The agent is itself the mounter that keys the group. A path requested twice is listed twice.
  const auto group = agent.entityManager()->getMountGroup(agent);
  for (const Vantry::Mount& mount : group->mounts()) {
    paths.push_back(mount.path);
  }
  return paths;
}

}  // namespace

QEL_DEFINE(AgentOutline);

AgentObserver::AgentObserver(Switch& sw) : switch_(sw), outline_(sw.entity<AgentOutline>(outlinePath)) {
  sw.inspector().beforeReadIs(outlinePath, [this] { refresh(); });
}

void AgentObserver::refresh() {
  // No process and a process without an agent look the same to a reader.
  AgentBase::CAgent* agent = switch_.process() ? switch_.process()->agent() : nullptr;
  outline_->component.assign(agent ? componentsOf(*agent) : std::set<Pelto::String>());
  outline_->mountIs(agent ? mountsOf(*agent) : std::vector<Pelto::String>());
  outline_->sflowAccelIs(agent ? sflowAccelOf(*agent) : Qel::Value());
}

}  // namespace Sim
