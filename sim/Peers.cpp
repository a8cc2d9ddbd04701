/*
 * Puts the peers on the switch in one fixed sequence, which has to follow what their constructors
 * look up. A new peer joins by a line in `addPeers`, placed below the peers that it fetches.
 */
#include "sim/AgentObserver.h"
#include "sim/Chassis.h"
#include "sim/Chips.h"
#include "sim/Coprocessor.h"
#include "sim/CounterEngine.h"
#include "sim/EgressResourceService.h"
#include "sim/EventorView.h"
#include "sim/InterruptPeer.h"
#include "sim/IpkgvService.h"
#include "sim/LagPeer.h"
#include "sim/MirroringPeer.h"
#include "sim/MulticastService.h"
#include "sim/NexthopGroupService.h"
#include "sim/OutlifPeer.h"
#include "sim/Peer.h"
#include "sim/RecircService.h"
#include "sim/ResourceTableService.h"
#include "sim/SharedTables.h"
#include "sim/Switch.h"
#include "sim/SyslogPeer.h"
#include "sim/SystemPeer.h"
#include "sim/TapAggCli.h"
#include "sim/TcamService.h"

namespace Sim {

// A peer may look up those that stand before it.
void addPeers(Switch& sw) {
  sw.addPeer<Chassis>();
  sw.addPeer<SystemPeer>();
  sw.addPeer<LagPeer>();
  sw.addPeer<Chips>();
  sw.addPeer<Coprocessor>();
  sw.addPeer<TcamService>();
  // Stays below Chips: its constructor fetches that peer at once and walks the chips present.
  sw.addPeer<SharedTables>();
  sw.addPeer<SyslogPeer>();
  sw.addPeer<AgentObserver>();
  sw.addPeer<TapAggCli>();
  sw.addPeer<MulticastService>();
  sw.addPeer<OutlifPeer>();
  sw.addPeer<NexthopGroupService>();
  // This one fetches Chassis while it serves, not in its constructor, to publish and release
  // ports.
  sw.addPeer<RecircService>();
  sw.addPeer<EgressResourceService>();
  sw.addPeer<IpkgvService>();
  sw.addPeer<CounterEngine>();
  sw.addPeer<EventorView>();
  sw.addPeer<InterruptPeer>();
  sw.addPeer<MirroringPeer>();
  sw.addPeer<ResourceTableService>();
}

}  // namespace Sim
