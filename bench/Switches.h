#pragma once

#include "sim/Switch.h"

namespace Bench {

/// The switches that the benchmarks at scale build: 16 Jericho2 FAPs, which share the ports evenly.
inline constexpr int fapCount = 16;

inline Sim::SwitchConfig jericho2Switch(int ports) {
  Sim::SwitchConfig config;
  for (int fap = 0; fap < fapCount; ++fap) {
    const auto list = Sim::PortList::parse(Qel::format("Ethernet{}/1-{}", fap + 1, ports / fapCount));
    config.faps.push_back({Qel::format("Fap{}", fap), {Hardware::BCM88690_B0}, list.value()});
  }
  return config;
}

}  // namespace Bench
