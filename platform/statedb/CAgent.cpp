#include "platform/statedb/CAgent.h"

#include "platform/entities/Redundancy.h"
#include "platform/framework/Assert.h"
#include "platform/statedb/Database.h"

namespace AgentBase {

CAgent::CAgent(Pelto::String name) : Entity(std::move(name)) {}

// A callback may hold the state machine that holds the request directory.
CAgent::~CAgent() { cmdRequestDirSm_->agentCommandCallbackDelAll(); }

void CAgent::start(Vantry::Database& database) {
  QEL_ASSERT(!entityManager_, name() << " is started already");
  entityManager_ = std::make_shared<Vantry::EntityManager>(database);
  redundancyStatus_ = database.entity<Redundancy::RedundancyStatus>(Redundancy::statusPath);
  doInit();
}

Pelto::Ptr<Qel::Entity> CAgent::createLocalEntity(const Pelto::String& name, const Pelto::String& typeName,
                                                  const Pelto::String& path) {
  QEL_ASSERT(!localEntitiesCreated_, path);
  const Qel::Type* type = Qel::Type::find(typeName);
  QEL_ASSERT(type, typeName << " is not defined");
  auto entity = type->create(name);
  entityManager_->localEntityIs(path, entity);
  return entity;
}

}  // namespace AgentBase
