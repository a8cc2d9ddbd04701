/*
 * Tracks which counters are ready, and reads and clears ACL counts kept in the state database. The
 * state machine mirrors its `inUse` table into `ready`, both when it is built and on later
 * changes. The accessor finds counts through a map of mounted features, so a feature must be
 * mounted before its counters can be read or cleared.
 */
#include "platform/duve/AclCounters.h"

#include "platform/framework/Reflection.h"
#include "platform/statedb/Database.h"
#include "platform/statedb/EntityManager.h"

namespace Hardware::Duve {

QEL_DEFINE(CounterIndexTable);
QEL_DEFINE(CrpsDrainInfoTable);

Pelto::String aclCounterMemoryPath(FlexCounterFeatureId featureId) {
  return Qel::format("hardware/duve/system/counter/feature/{}", featureId);
}

bool Counters::CounterEngineUtils::isFeatureEnabled(const CounterEngineStatus& status, FlexCounterFeatureId featureId) {
  return status.enabledFeatureHas(featureId);
}

Pelto::Ptr<CrpsDrainStatusHelperSm> CrpsDrainStatusHelperSm::CrpsDrainStatusHelperSmIs(
    Pelto::Ptr<const CounterEnginePollStatus> pollStatus, Pelto::Ptr<const CounterIndexTable> inUse,
    Pelto::Ptr<CounterIndexTable> ready, Pelto::Ptr<CrpsDrainInfoTable> drainInfo) {
  return std::make_shared<CrpsDrainStatusHelperSm>(std::move(pollStatus), std::move(inUse), std::move(ready),
                                                   std::move(drainInfo));
}

CrpsDrainStatusHelperSm::CrpsDrainStatusHelperSm(Pelto::Ptr<const CounterEnginePollStatus> pollStatus,
                                                 Pelto::Ptr<const CounterIndexTable> inUse,
                                                 Pelto::Ptr<CounterIndexTable> ready,
                                                 Pelto::Ptr<CrpsDrainInfoTable> drainInfo)
    : pollStatus(std::move(pollStatus)),
      inUse(std::move(inUse)),
      ready(std::move(ready)),
      drainInfo(std::move(drainInfo)) {
  // `this->` is needed here and in the loop: the parameters of the same name have been moved from.
  // The loop takes in the counters that were in the table beforehand.
  watch(this->inUse->counterIndex, &CrpsDrainStatusHelperSm::handleInUse);
  for (const CounterIndexInfo& info : this->inUse->counterIndex) {
    handleInUse(info);
  }
}

// Serves additions and removals alike, since it looks at what the table holds now rather than at
// what happened. Repeating it for the same counter changes nothing.
void CrpsDrainStatusHelperSm::handleInUse(const CounterIndexInfo& info) {
  if (inUse->counterIndexHas(info)) {
    ready->counterIndexIs(info);
  } else {
    ready->counterIndexDel(info);
  }
}

void AclCountersAccessor::doMountFeatureMem(const Vantry::EntityManager& entityManager,
                                            FlexCounterFeatureId featureId) {
  memory_[featureId] = entityManager.database().entity<AclCounterMemory>(aclCounterMemoryPath(featureId));
}

void AclCountersAccessor::doUnmountFeatureMem(const Vantry::EntityManager&, FlexCounterFeatureId featureId) {
  memory_.erase(featureId);
}

AclCounterValue AclCountersAccessor::readCounter(FapId fap, LocalCoreId core, U32 index, FlexCounterFeatureId featureId,
                                                 bool) const {
  const auto memory = memory_.find(featureId);
  if (memory == memory_.end()) {
    return {};
  }
  // A counter without an entry reads as a default value, just like one of an unmounted feature.
  return memory->second->counter.get(AclCounterKey{fap, core, index}).value_or(AclCounterValue{});
}

void AclCountersAccessor::clearCounters(FapId fap, LocalCoreId core, FlexCounterFeatureId featureId, U32 firstIndex,
                                        U32 count) {
  const auto memory = memory_.find(featureId);
  if (memory == memory_.end()) {
    return;
  }
  // Clearing deletes the entries, which `readCounter` then reports as default values. A first
  // index of 10 and a count of 3 clear 10, 11 and 12; a count of 0 clears nothing.
  for (U32 index = firstIndex; index < firstIndex + count; ++index) {
    memory->second->counterDel(AclCounterKey{fap, core, index});
  }
}

}  // namespace Hardware::Duve
