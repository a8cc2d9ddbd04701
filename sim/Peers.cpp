#include "sim/Peer.h"
#include "sim/Switch.h"

namespace Sim {

// A peer may look up those that stand before it.
void addPeers([[maybe_unused]] Switch& sw) {}

}  // namespace Sim
