#pragma once

#include <cstdlib>

namespace Hardware::Duve::Mivo {

/// Whether the switch is a virtual machine without chips.
inline bool inSimulation() { return std::getenv("SIMULATION_VMID") != nullptr; }

}  // namespace Hardware::Duve::Mivo
