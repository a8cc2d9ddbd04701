#pragma once

#include "platform/statedb/AgentCommand.h"
#include "platform/statedb/EntityManager.h"

namespace Redundancy {
struct RedundancyStatus;
}

namespace AgentBase {

/// The base of a plug-in's root object. The agent's process creates it by its type's name and starts it; it then calls
/// `doInit` once, and `doMountsComplete` when the agent's mount group is done.
class CAgent : public Qel::Entity, public Vantry::Mounter {
 public:
  explicit CAgent(Pelto::String name);
  ~CAgent() override;

  void start(Vantry::Database& database);

  const Pelto::Ptr<Vantry::EntityManager>& entityManager() const { return entityManager_; }
  const Pelto::Ptr<const Redundancy::RedundancyStatus>& redundancyStatus() const { return redundancyStatus_; }
  const Pelto::Ptr<Agent::AgentCommandRequestDirSm>& cmdRequestDirSm() const { return cmdRequestDirSm_; }

  /// The supervisor that the agent runs on, and what goes before the paths that are that supervisor's own. The
  /// simulated switch has one supervisor, so its paths need no prefix.
  U16 cellId() const { return 1; }
  Pelto::String pathPrefix() const { return {}; }

  /// An entity of this process alone, which the entity manager finds under `path`.
  Pelto::Ptr<Qel::Entity> createLocalEntity(const Pelto::String& name, const Pelto::String& typeName,
                                            const Pelto::String& path);
  /// Declares that no further local entity will be created.
  void localEntitiesCreatedIs(bool created) { localEntitiesCreated_ = created; }

 protected:
  virtual void doInit() = 0;

 private:
  Pelto::Ptr<Vantry::EntityManager> entityManager_;
  Pelto::Ptr<const Redundancy::RedundancyStatus> redundancyStatus_;
  Pelto::Ptr<Agent::AgentCommandRequestDirSm> cmdRequestDirSm_ = std::make_shared<Agent::AgentCommandRequestDirSm>();
  bool localEntitiesCreated_ = false;
};

}  // namespace AgentBase
