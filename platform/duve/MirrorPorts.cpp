/*
 * Maps cores to TX mirror ports by arithmetic and control-plane queue names to system ports
 * through a small fixed table.
 */
#include "platform/duve/MirrorPorts.h"

#include <array>
#include <utility>

namespace Hardware::Duve {

namespace {

// Core 0 gets this port and core 2 gets 250.
constexpr U32 firstTxMirrorPort = 248;

constexpr std::array<std::pair<std::string_view, U16>, 4> coppPorts{{
    {"CoppSystemDefault", cpuSystemPort},
    {"CoppSystemL2Ucast", 50},
    {"CoppSystemL3Ttl1", 51},
    {"CoppSystemIpMcast", 52},
}};

}  // namespace

FapPortId txMirrorPortId(FapRevMajor, LocalCoreId core) { return FapPortId(firstTxMirrorPort + core.value()); }

SystemPhyPortId getSppIdForCoppPortName(std::string_view name) {
  // The whole name must match, including case.
  for (const auto& [portName, port] : coppPorts) {
    if (portName == name) {
      return SystemPhyPortId(port);
    }
  }
  return SystemPhyPortId();
}

}  // namespace Hardware::Duve
