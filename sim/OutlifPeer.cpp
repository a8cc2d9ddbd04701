#include "sim/OutlifPeer.h"

#include "platform/duve/StatusQueries.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/outlif";

}  // namespace

OutlifPeer::OutlifPeer(Switch& sw)
    : Service("OutlifPeer", sw.entity<ServiceKnobs>(knobsPath)),
      mivoStatus_(sw.entity<Mivo::MivoStatus>(Mivo::mivoStatusPath)),
      agentStatus_(sw.entity<Mivo::MivoStatus>(Mivo::mivoStatusPath)),
      tunnelStatus_(sw.entity<Mivo::TapAggTunnelStatus>(Mivo::tunnelStatusPath)),
      duveStatus_(sw.entity<Status>(statusPath)),
      hwConfig_(sw.entity<TapAgg::HwConfig>("tapagg/hwconfig")) {
  watch(mivoStatus_->destination, &OutlifPeer::handleDestination);
  watch(hwConfig_->toolPort, [this](Vorin::IntfId intf) { later([this, intf] { handleToolPort(intf); }); });
  // The agent takes away the outlifs that its own client published once a Jericho2 FAP comes: the port gets one here.
  watch(agentStatus_->toolPortToOutLifMap,
        [this](Vorin::IntfId intf) { later([this, intf] { handleToolPort(intf); }); });
  // Whether it serves the tool ports changes with the mode and with the families of the FAPs: a Jericho2 FAP that
  // comes to a switch in mode Jericho changes no entry of the agent's, and the ports that have none must get one.
  const auto servedChanged = [this] {
    later([this] {
      for (const Vorin::IntfId intf : hwConfig_->toolPort.keys()) {
        handleToolPort(intf);
      }
    });
  };
  watch(duveStatus_->oldestFapInSystem, servedChanged);
  watch(duveStatus_->fapRevMajor, servedChanged);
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

namespace Sim {

bool OutlifPeer::servesToolPorts() const {
  return isJerichoMode(*duveStatus_) && isFapTypeSupported(*duveStatus_, fapTypeJericho2);
}

void OutlifPeer::handleToolPort(Vorin::IntfId intf) {
  const bool wanted = servesToolPorts() && hwConfig_->toolPortHas(intf);
  const auto outlif = agentStatus_->toolPortToOutLifMap.get(intf);
  if (!wanted) {
    if (const auto given = givenToolOutlif_.extract(intf)) {
      toolOutlifs_.free(given.mapped());
      if (outlif == given.mapped()) {
        agentStatus_->toolPortToOutLifMapDel(intf);
      }
    }
    return;
  }
  if (outlif || toolOutlifs_.freeCount() == 0) {
    return;
  }
  const U32 given = *toolOutlifs_.alloc();
  givenToolOutlif_[intf] = given;
  agentStatus_->toolPortToOutLifMapIs(intf, given);
  for (const auto& [group, entry] : std::map(tunnelStatus_->groupIdOutlifMap())) {
    tunnelStatus_->groupIdOutlifMapDel(group);
    tunnelStatus_->groupIdOutlifMapIs(group, entry);
  }
}

}  // namespace Sim
