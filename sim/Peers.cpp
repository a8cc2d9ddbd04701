#include "sim/AgentObserver.h"
#include "sim/Peer.h"
#include "sim/Switch.h"
#include "sim/SyslogPeer.h"

namespace Sim {

// A peer may look up those that stand before it.
void addPeers(Switch& sw) {
  sw.addPeer<SyslogPeer>();
  sw.addPeer<AgentObserver>();
}

}  // namespace Sim
