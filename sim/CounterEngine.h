#pragma once

#include "platform/entities/DuveCounters.h"
#include "sim/Peer.h"

namespace Hardware::Duve {
struct Status;
}

namespace Sim {

/// A counter of a chip: its FAP by name, its core and its index.
struct CounterKnobKey {
  Pelto::String fap;
  U16 core = 0;
  U32 index = 0;

  QEL_FIELDS(fap, core, index);
  auto operator<=>(const CounterKnobKey&) const = default;
};

/// `sim/counterEngine`. `counter` is what the chips have counted since each counter was last cleared: a patch counts,
/// and the agent's read clears.
struct CounterEngineKnobs : Qel::Entity {
  QEL_ENTITY(CounterEngineKnobs);
  /// Whether the engine serves the counters of GRE tunnel termination.
  QEL_ATTR(bool, enabled, true);
  QEL_MAP(CounterKnobKey, Hardware::Duve::AclCounterValue, counter);
};

/// The counter engine. It drains the chips at once, so a counter that is given out is ready to be read.
class CounterEngine : public Peer {
 public:
  explicit CounterEngine(Switch& sw);

 private:
  void handleEnabled();
  void handleKnobCounter(const CounterKnobKey& key);
  void handleMemoryCounter(const Hardware::Duve::AclCounterKey& key);
  std::optional<Hardware::Duve::AclCounterKey> chipKey(const CounterKnobKey& key) const;

  Pelto::Ptr<CounterEngineKnobs> knobs_;
  Pelto::Ptr<const Hardware::Duve::Status> duveStatus_;
  Pelto::Ptr<Hardware::Duve::CounterEngineStatus> status_;
  Pelto::Ptr<Hardware::Duve::AclCounterMemory> memory_;
};

}  // namespace Sim
