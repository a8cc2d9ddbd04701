#include "sim/OutlifPeer.h"

#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/outlif";

}  // namespace

OutlifPeer::OutlifPeer(Switch& sw)
    : Service("OutlifPeer", sw.entity<ServiceKnobs>(knobsPath)),
      mivoStatus_(sw.entity<Mivo::MivoStatus>(Mivo::mivoStatusPath)),
      tunnelStatus_(sw.entity<Mivo::TapAggTunnelStatus>(Mivo::tunnelStatusPath)) {
  watch(mivoStatus_->destination, &OutlifPeer::handleDestination);
  const auto knobs = sw.entity<ServiceKnobs>(knobsPath);
  const auto retry = [this] { later([this] { serveWaiting(); }); };
  watch(knobs->fail, retry);
  watch(knobs->capacity, retry);
}

// A record that goes and comes back loses its outlif in between: the agent starts the group when the outlif arrives.
void OutlifPeer::handleDestination(VaveZirUze::GroupId group) {
  later([this, group, appeared = mivoStatus_->destinationHas(group)] {
    appeared ? waiting_.push_back(group) : withdraw(group);
    serveWaiting();
  });
}

void OutlifPeer::withdraw(VaveZirUze::GroupId group) {
  if (const auto entry = tunnelStatus_->groupIdOutlifMap.get(group)) {
    outlifs_.free(entry->outlif);
    tunnelStatus_->groupIdOutlifMapDel(group);
  } else {
    std::erase(waiting_, group);
  }
}

void OutlifPeer::serveWaiting() {
  while (!waiting_.empty() && !failing() && hasRoom(outlifs_.allocatedCount()) && outlifs_.freeCount() > 0) {
    const VaveZirUze::GroupId group = waiting_.front();
    waiting_.pop_front();
    if (mivoStatus_->destinationHas(group) && !tunnelStatus_->groupIdOutlifMapHas(group)) {
      tunnelStatus_->groupIdOutlifMapIs(group, {.groupId = group, .outlif = Outlif(*outlifs_.alloc())});
    }
  }
}

}  // namespace Sim
