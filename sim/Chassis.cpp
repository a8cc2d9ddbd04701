#include "sim/Chassis.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/duve/StatusQueries.h"
#include "platform/framework/Reflection.h"
#include "sim/Coprocessor.h"
#include "sim/RecircService.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr U32 firstSystemPort = 256;
constexpr U32 replicationMaxMembers = 64;
constexpr const char* coprocessorName = "coprocessor0";
/// The system ports of recirculation ports: 32 for each FAP, from its first recirculation port on.
constexpr U32 firstRecircSystemPort = 4096;
constexpr U32 recircSystemPortsPerFap = 32;
constexpr U32 firstRecircFapPort = 201;

Vorin::IntfId recircIntf(const Hardware::Duve::RecircPort& port) {
  return Vorin::IntfId(Qel::format("InternalRecirc{}/{}", port.fapId.value(), port.fapPortId.value()));
}

/// A FAP's n-th port takes its n-th MAC and SerDes. A port beyond the last has neither.
std::size_t macCount(Hardware::ChipType chipType) {
  switch (chipType) {
    case Hardware::BCM88690_B0: return 96;
    case Hardware::BCM88800_A0: return 128;
    case Hardware::BCM88850_A0: return 144;
    case Hardware::BCM88859_A2: return 72;
    case Hardware::BCM88480_A0:
    case Hardware::BCM88480_B0: return 52;
    default: return PortList::maxSize;
  }
}

/// `map` becomes `wanted` by its differences, removals first.
template <class K, class V>
void assign(Qel::Map<K, V>& map, const std::map<K, V>& wanted) {
  for (const K& key : map.keys()) {
    if (!wanted.contains(key)) {
      map.del(key);
    }
  }
  for (const auto& [key, value] : wanted) {
    map.is(key, value);
  }
}

}  // namespace

QEL_DEFINE(SwitchKnobs);

Chassis::Chassis(Switch& sw)
    : knobs_(sw.entity<SwitchKnobs>("sim/switch")),
      status_(sw.entity<Status>(statusPath)),
      fruConfig_(sw.entity<FruConfig>("hardware/duve/system/config/fru")),
      coprocessors_(sw.entity<SchanAccel::CoprocessorStatusAttrLog>(SchanAccel::coprocessorStatusPath)),
      coprocessorKnobs_(sw.entity<CoprocessorKnobs>(coprocessorKnobsPath)),
      tmMapping_(sw.entity<DuveTm::TmMapping>("hardware/duve/tm/mapping")) {
  const auto redundancy = sw.entity<Redundancy::RedundancyStatus>(Redundancy::statusPath);
  const auto publishRole = [this, redundancy] { redundancy->modeIs(knobs_->role()); };
  redundancy->protocolIs(Redundancy::Protocol::simplex);
  status_->chassisTypeIs(chassisTypeFixedSystem);
  publishRole();
  watch(knobs_->role, publishRole);

  sw.entity<TcamSchan::TcamCopReadyStatus>(TcamSchan::copReadyStatusPath)->readyIs(coprocessorName);
  status_->replicateModeMaxMembersIs(replicationMaxMembers);
  status_->ingressReplicationMaxMembersIs(replicationMaxMembers);
  changePortMap([&] {
    for (const FapConfig& fap : sw.config().faps) {
      const auto slot = Qel::decode<SlotName>(Qel::Value::text(fap.slot));
      knobs_->fapIs(fap.name, {fap.chip, slot, fap.ports, fap.clockKhz, fap.eventor});
      addFap(fap.name, knobs_->fap(fap.name));
    }
  });
  watch(knobs_->fap, &Chassis::handleFap);
  watch(coprocessorKnobs_->attached, &Chassis::publishCoprocessor);
  sw.inspector().patchCheckIs("sim/switch", [this](const Qel::Value& change) { checkSlots(change); });
}

void Chassis::handleFap(const Pelto::String& name, const FapKnobs* old) {
  const std::optional<FapKnobs> knobs = knobs_->fap.get(name);
  if (const auto fap = status_->fapId.get(name)) {
    if (knobs && old && knobs->chip == old->chip && knobs->slot == old->slot) {
      return changePortMap([&] {
        status_->coreClockFreqKhzIs(*fap, knobs->clockKhz);
        eventorPortIs(*fap, *knobs);
        portsIs(*fap, knobs->ports.ports);
        eventorPortIs(*fap, *knobs);
      });
    }
    changePortMap([&] { removeFap(name); });
  }
  if (knobs && knobs->chip.type != Hardware::chipTypeUnknown) {
    changePortMap([&] { addFap(name, *knobs); });
  }
}

// A slot's record holds its first FAP id and its number of FAPs, and a FAP that comes takes the lowest free id; one
// that lands apart from its slot's others makes that record overlap another slot's, whose FAPs it would then take.
void Chassis::checkSlots(const Qel::Value& change) const {
  std::set<Fru::SlotId> slots;
  std::optional<FapId> before;
  for (const auto& [fap, slot] : status_->fapSlotId) {
    if (slots.insert(slot).second || status_->fapSlotId(*before) == slot) {
      before = fap;
      continue;
    }
    const Fru::SlotId between = status_->fapSlotId(*before);
    // At the line of a FAP of either slot that the change names, the one apart or the one between first.
    const Pelto::String name = status_->fapName(fap);
    const Pelto::String other = status_->fapName(*before);
    const Qel::Value* faps = change.isMap() ? change.find("fap") : nullptr;
    const Qel::Value* named = nullptr;
    if (faps && faps->isMap()) {
      const auto inEitherSlot = [&](const Qel::Value::Member& entry) {
        const auto id = status_->fapId.get(entry.first);
        const auto placed = id ? status_->fapSlotId.get(*id) : std::nullopt;
        return placed == slot || placed == between;
      };
      named = faps->find(name) ? faps->find(name) : faps->find(other);
      if (const auto entry = std::ranges::find_if(faps->members, inEitherSlot);
          !named && entry != faps->members.end()) {
        named = &entry->second;
      }
    }
    (named ? *named : change)
        .reject(apartFromSlot(name, status_->sliceId(slot), other, status_->sliceId(between)) +
                "; a FAP that comes takes the lowest free FAP id");
  }
}

void Chassis::changePortMap(const std::function<void()>& changes) {
  status_->portMapValidIs(false);
  changes();
  publishCoprocessor();
  status_->portMapVersionNumberIs(status_->portMapVersionNumber() + 1);
  status_->portMapValidIs(true);
  for (const auto& [slot, slice] : status_->sliceId) {
    summariseSlot(slot, SlotState::ready);
  }
}

void Chassis::addFap(const Pelto::String& name, const FapKnobs& knobs) {
  const std::optional<U32> number = fapIds_.alloc();
  if (!number) {
    return;
  }
  const FapId fap(*number);
  const FapRevision revision(knobs.chip.type);
  const Fru::SlotId slot = slotIs(knobs.slot);
  status_->fapTypeIs(fap, revision.fapType());
  status_->numCoresIs(fap, revision.numCores());
  status_->fapNameIs(fap, name);
  status_->fapSlotIdIs(fap, slot);
  status_->fapRevisionIs(fap, revision);
  status_->coreClockFreqKhzIs(fap, knobs.clockKhz);
  summariseRevisions();
  portsIs(fap, knobs.ports.ports);
  eventorPortIs(fap, knobs);
  // The recirculation pool is published with the front-panel ports, so that a granted port resolves at once.
  if (revision.fapType() == fapTypeJericho2 || revision.fapType() == fapTypeJericho3) {
    for (U32 core = 0; core < revision.numCores(); ++core) {
      for (U32 index = 0; index < RecircService::portsPerCore; ++index) {
        const FapPortId port(RecircService::firstPort + core * RecircService::portsPerCore + index);
        recircPortIs({fap, port, LocalCoreId(core)});
      }
    }
  }
  status_->fapIdIs(name, fap);
  summariseSlot(slot, SlotState::initializing);
}

void Chassis::removeFap(const Pelto::String& name) {
  const FapId fap = status_->fapId(name);
  const Fru::SlotId slot = status_->fapSlotId(fap);
  status_->forwardingEngineEncryptionDel(fap);
  status_->fapIdDel(name);
  summariseSlot(slot, SlotState::ready);
  status_->eventorPortDel(fap);
  portsIs(fap, {});
  status_->coreClockFreqKhzDel(fap);
  status_->fapRevisionDel(fap);
  summariseRevisions();
  status_->fapSlotIdDel(fap);
  status_->fapNameDel(fap);
  status_->numCoresDel(fap);
  status_->fapTypeDel(fap);
  fapIds_.free(fap);
}

void Chassis::eventorPortIs(FapId fap, const FapKnobs& knobs) {
  const auto& ports = knobs.ports.ports;
  const auto systemPort = status_->systemPhyPortId.get(knobs.eventor);
  if (knobs.eventor && systemPort && std::ranges::find(ports, knobs.eventor) != ports.end()) {
    status_->eventorPortIs(fap, *systemPort);
  } else {
    status_->eventorPortDel(fap);
  }
}

// A chassis numbers its slots by place, not by the order in which they fill: Linecard2 is slot 2 even when it fills
// first, so that a slot id names the same slot to its slice and to its record.
Fru::SlotId Chassis::slotIs(const SlotName& slot) {
  status_->sliceIdIs(slot.id, slot.stringValue());
  fruConfig_->lastLinecardSlotIdIs(std::max(slot.id, fruConfig_->lastLinecardSlotId()));
  return slot.id;
}

void Chassis::summariseRevisions() {
  std::map<FapRevision, SchanAccel::Fapmask> fapmasks;
  std::map<FapRevMajor, FapType> majors;
  for (const auto& [fap, revision] : status_->fapRevision) {
    fapmasks[revision].fapIdIs(fap, true);
    majors[revision.revMajor()] = revision.fapType();
  }
  assign(status_->fapRevisionFapmask, fapmasks);
  assign(status_->fapRevMajor, majors);
  status_->oldestFapInSystemIs(majors.empty() ? fapTypeUnknown : majors.begin()->second);
}

// The record spans the slot's FAP ids from its first to its last: a FAP that leaves the middle of its slot leaves an
// id in the span that no FAP has, which no other slot's FAP can take (see checkSlots).
void Chassis::summariseSlot(Fru::SlotId slot, SlotState state) {
  SlotInfo info{.state = state};
  std::optional<FapId> last;
  for (const auto& [name, fap] : status_->fapId) {
    if (status_->fapSlotId(fap) == slot) {
      info.firstFapId = std::min(info.firstFapId, fap);
      last = std::max(last.value_or(fap), fap);
    }
  }
  if (last) {
    info.numFaps = static_cast<U16>(last->value() - info.firstFapId.value() + 1);
  }
  const Pelto::String slice = status_->sliceId(slot);
  info.slotId = slot;
  if (info.numFaps > 0) {
    status_->slotInfoIs(slice, info);
  } else {
    status_->slotInfoDel(slice);
  }
}

void Chassis::publishCoprocessor() {
  const SchanAccel::Fapmask faps = getSystemFapmask(*status_);
  if (faps.empty() || !coprocessorKnobs_->attached()) {
    coprocessors_->coprocessorDel(coprocessorName);
  } else {
    coprocessors_->coprocessorIs(coprocessorName, {faps.firstFapId(), faps});
  }
}

void Chassis::portsIs(FapId fap, const std::vector<Vorin::IntfId>& ports) {
  // A port that moves is withdrawn and placed again; the agent's consistent copy sees only the move.
  const auto& places = status_->portMapToIntfId();
  const PortMap firstPlace{fap, FapPortId(0), LocalCoreId(0)};
  std::vector<Vorin::IntfId> leaving;
  for (auto place = places.lower_bound(firstPlace); place != places.end() && place->first.fapId == fap; ++place) {
    const U32 index = place->first.fapPortId - 1;
    const bool recirculates = recircPorts_.contains(place->second);
    if (recirculates ? ports.empty() : index >= ports.size() || ports[index] != place->second) {
      leaving.push_back(place->second);
    }
  }
  for (const Vorin::IntfId intf : leaving) {
    withdrawPort(intf);
  }
  for (U32 index = 0; index < ports.size(); ++index) {
    placePort(ports[index], fap, index);
  }
}

void Chassis::placePort(Vorin::IntfId intf, FapId fap, U32 index) {
  const PortMap place{fap, FapPortId(index + 1), LocalCoreId(index % std::max<U32>(status_->numCores(fap), 1))};
  if (status_->portMapToIntfId(place) == intf) {
    return;
  }
  // It may still be on another FAP.
  withdrawPort(intf);
  const SystemPhyPortId systemPort =
      systemPorts_.try_emplace(intf, firstSystemPort + systemPorts_.size()).first->second;
  status_->portMapIs(systemPort, place);
  status_->coreMapIs(systemPort, {fap, place.core});
  status_->sppidToIntfIdIs(systemPort, intf);
  status_->portMapToIntfIdIs(place, intf);
  status_->intfIdToSystemTcamIdIs(intf, getSystemTcamId(fap, place.core));
  if (index < macCount(status_->fapRevision(fap).chipType())) {
    status_->nifPortIdIs(intf, index);
    status_->primarySerdesIdIs(intf, index);
    // Two queue pairs for each FAP port, counted from the port's number.
    tmMapping_->portTmMapIs(systemPort, {.baseQPair = 2 * U32(place.fapPortId), .numQPairs = 2});
  }
  status_->systemPhyPortIdIs(intf, systemPort);
}

// Published from the bottom up, as a front-panel port is, and with the lookup of recirculation ports before the
// interface is announced.
void Chassis::recircPortIs(const RecircPort& port) {
  const Vorin::IntfId intf = recircIntf(port);
  // A grant that stood while its FAP was replaced by a chip of fewer cores names a core that the FAP lacks.
  if (recircPorts_.contains(intf) || !status_->fapRevision.get(port.fapId) ||
      port.core.value() >= status_->numCores(port.fapId)) {
    return;
  }
  recircPorts_.emplace(intf, port);
  const SystemPhyPortId systemPort(firstRecircSystemPort + recircSystemPortsPerFap * port.fapId.value() +
                                   (port.fapPortId.value() - firstRecircFapPort));
  const PortMap place{port.fapId, port.fapPortId, port.core};
  status_->portMapIs(systemPort, place);
  status_->coreMapIs(systemPort, {port.fapId, port.core});
  status_->sppidToIntfIdIs(systemPort, intf);
  status_->portMapToIntfIdIs(place, intf);
  status_->recircPortToSystemPhyPortIdIs(port, systemPort);
  status_->systemPhyPortIdIs(intf, systemPort);
}

void Chassis::recircPortReleased(const RecircPort& port) {
  const FapType fapType = status_->fapType.get(port.fapId).value_or(fapTypeUnknown);
  if (fapType != fapTypeJericho2 && fapType != fapTypeJericho3) {
    withdrawPort(recircIntf(port));
  }
}

void Chassis::withdrawPort(Vorin::IntfId intf) {
  if (const auto recirc = recircPorts_.find(intf); recirc != recircPorts_.end()) {
    const RecircPort port = recirc->second;
    const SystemPhyPortId systemPort = status_->recircPortToSystemPhyPortId(port);
    recircPorts_.erase(recirc);
    status_->systemPhyPortIdDel(intf);
    status_->recircPortToSystemPhyPortIdDel(port);
    status_->portMapToIntfIdDel(status_->portMap(systemPort));
    status_->sppidToIntfIdDel(systemPort);
    status_->coreMapDel(systemPort);
    status_->portMapDel(systemPort);
    return;
  }
  const auto known = systemPorts_.find(intf);
  if (known == systemPorts_.end()) {
    return;
  }
  const SystemPhyPortId systemPort = known->second;
  status_->systemPhyPortIdDel(intf);
  tmMapping_->portTmMapDel(systemPort);
  status_->primarySerdesIdDel(intf);
  status_->nifPortIdDel(intf);
  status_->intfIdToSystemTcamIdDel(intf);
  status_->portMapToIntfIdDel(status_->portMap(systemPort));
  status_->sppidToIntfIdDel(systemPort);
  status_->coreMapDel(systemPort);
  status_->portMapDel(systemPort);
}

}  // namespace Sim
