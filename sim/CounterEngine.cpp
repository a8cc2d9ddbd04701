/*
 * Mirrors counters between the knobs, which name a FAP, and the counter memory, which uses its id.
 * A knob that is set or deleted is passed on to the memory by `handleKnobCounter`, and a counter
 * deleted from the memory takes its knobs along through `handleMemoryCounter`. `enabled` decides
 * whether the feature is reported in the status.
 */
#include "sim/CounterEngine.h"

#include "platform/duve/AclCounters.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

using namespace Hardware::Duve;

/// The feature of the counters of terminated GRE tunnels.
constexpr FlexCounterFeatureId greTerminationFeature = 71;

}  // namespace

QEL_DEFINE(CounterEngineKnobs);

CounterEngine::CounterEngine(Switch& sw)
    : knobs_(sw.entity<CounterEngineKnobs>("sim/counterEngine")),
      duveStatus_(sw.entity<Status>(statusPath)),
      status_(sw.entity<CounterEngineStatus>("hardware/duve/system/counter/status")),
      memory_(sw.entity<AclCounterMemory>(aclCounterMemoryPath(greTerminationFeature))) {
  watch(knobs_->enabled, &CounterEngine::handleEnabled);
  watch(knobs_->counter, &CounterEngine::handleKnobCounter);
  watch(memory_->counter, &CounterEngine::handleMemoryCounter);
  // The watch reports changes, so the initial state is published here.
  handleEnabled();
}

void CounterEngine::handleEnabled() {
  if (knobs_->enabled()) {
    status_->enabledFeatureIs(greTerminationFeature);
  } else {
    status_->enabledFeatureDel(greTerminationFeature);
  }
}

std::optional<AclCounterKey> CounterEngine::chipKey(const CounterKnobKey& key) const {
  const std::optional<FapId> fap = duveStatus_->fapId.get(key.fap);
  if (!fap) {
    return std::nullopt;
  }
  return AclCounterKey{.fapId = *fap, .coreId = LocalCoreId(key.core), .index = key.index};
}

void CounterEngine::handleKnobCounter(const CounterKnobKey& key) {
  const auto chip = chipKey(key);
  // A knob for a FAP name that the status does not know has no effect on the memory.
  if (!chip) {
    return;
  }
  if (const auto counts = knobs_->counter.get(key)) {
    memory_->counterIs(*chip, *counts);
  } else {
    memory_->counterDel(*chip);
  }
}

// What the agent clears is gone from the chip.
void CounterEngine::handleMemoryCounter(const AclCounterKey& key) {
  // Ends the round trip of a counter that `handleKnobCounter` has just set; only deletions go on.
  if (memory_->counterHas(key)) {
    return;
  }
  for (const CounterKnobKey& knob : knobs_->counter.keys()) {
    // Knobs are compared by the chip key they resolve to. One with an unknown FAP resolves to
    // nothing and so never matches.
    if (chipKey(knob) == key) {
      knobs_->counterDel(knob);
    }
  }
}

}  // namespace Sim
