#pragma once

#include "platform/entities/SwTable.h"
#include "platform/statedb/EntityManager.h"

namespace Hardware::Duve {

/// The agent's writable share of the software table at `path`; null unless that is mounted. The tables lie in the state
/// database, where they are the same in either redundancy role and for any set of chips.
inline Pelto::Ptr<SwTable> swTable(const Vantry::EntityManager& entityManager, const Pelto::String& path) {
  return entityManager.getEntity<SwTable>(path);
}

}  // namespace Hardware::Duve
