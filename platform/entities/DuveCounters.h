#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace Hardware::Duve {

/// A feature of the counter engine, whose counters it keeps apart from the others'.
using FlexCounterFeatureId = U16;

/// What the counter engine serves.
struct CounterEngineStatus : Qel::Entity {
  QEL_ENTITY(CounterEngineStatus);
  QEL_SET(FlexCounterFeatureId, enabledFeature);
};

struct CounterEnginePollStatus : Qel::Entity {
  QEL_ENTITY(CounterEnginePollStatus);
};

/// One counter of the chip: a FAP, one of its cores, and the index of the counter there.
struct AclCounterKey {
  FapId fapId;
  LocalCoreId coreId;
  U32 index = 0;

  QEL_FIELDS(fapId, coreId, index);
  auto operator<=>(const AclCounterKey&) const = default;
};

struct AclCounterValue {
  U64 packets = 0;
  U64 bytes = 0;

  QEL_FIELDS(packets, bytes);
  bool operator==(const AclCounterValue&) const = default;
};

/// The counter memory of one feature, as the counter engine has drained it from the chips. A counter that has counted
/// nothing since it was last cleared has no entry.
struct AclCounterMemory : Qel::Entity {
  QEL_ENTITY(AclCounterMemory);
  QEL_MAP(AclCounterKey, AclCounterValue, counter);
};

}  // namespace Hardware::Duve
