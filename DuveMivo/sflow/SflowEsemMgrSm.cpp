#include "DuveMivo/sflow/SflowEsemMgrSm.h"

#include "DuveMivo/chip/EsemCmds.h"
#include "DuveMivo/sflow/SflowSchanCmdTypes.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowEsemMgrSm");

/// What the samples of a CPU-side port report as their interface, by its system port: 0x3FFFFFFF in format 0 for
/// traffic of the device itself, format 1 with a reason code for a discard.
SflowEsemValue coppValue(U16 sysPort) {
  constexpr U32 internal = 0x3FFFFFFF;
  constexpr U32 discard = 1;
  switch (sysPort) {
    case 25:
    case 26:
    case 27:
    case 34:
    case 36:
    case 37:
    case 38:
    case 39:
    case 42:
    case 47:
    case 52:
    case 53:
    case 56: return SflowEsemValue::esemValueFromFormatIfIndex(0, internal);
    case 28: return SflowEsemValue::esemValueFromFormatIfIndex(discard, 258);
    case 41:
    case 43: return SflowEsemValue::esemValueFromFormatIfIndex(discard, 257);
    case 44: return SflowEsemValue::esemValueFromFormatIfIndex(discard, 288);
    default: return {};
  }
}

bool isCpuSidePort(U8 portKind) { return portKind >= 4 && portKind <= 6; }

/// The VOQs of a port that have a flow key, from the first to before the end. A key holds 16 bits of the VOQ, so one
/// beyond them has none: under those bits it would overwrite the entry of another VOQ.
std::pair<U64, U64> keyedVoqs(const DuveTm::PortTmMap& port) {
  constexpr U64 keyedEnd = U64{SflowEsemKey::maxFlow} + 1;
  return {std::min<U64>(port.voq, keyedEnd), std::min(U64{port.voq} + port.numVoqs, keyedEnd)};
}

/// The key that writes only the entry of one table.
SflowEsemKey inTable(SflowEsemKey key, SflowEsemKeyType table) {
  key.type = table;
  return key;
}

bool writesTable(const SflowEsemKey& key, SflowEsemKeyType table) { return key.type == table || key.type == both; }

/// The bits of a destination that key the destination table: all of them, or on a Jericho3 chip the low 16.
constexpr U32 wholeDestination = 0x1FFFFF;
constexpr U32 jericho3Destination = 0xFFFF;

/// The destinations that one destination entry stands for on a chip that keys on `bits`, in ascending order.
std::vector<U32> destinationsKeyedAs(U32 destination, U32 bits) {
  std::vector<U32> destinations;
  for (U32 above = 0; above <= wholeDestination; above += bits + 1) {
    destinations.push_back(above | (destination & bits));
  }
  return destinations;
}

}  // namespace

SflowEsemMgrSm::SflowEsemMgrSm(Inputs inputs) : Reactor("SflowEsemMgrSm"), inputs_(std::move(inputs)) {
  watch(inputs_.sflowEsemEntries->esem, &SflowEsemMgrSm::handleEsemEntry);
  handleInitialized();
}

Pelto::Ptr<SflowEsemMgrSm> SflowEsemMgrSmIs(SflowEsemMgrSm::Inputs inputs) {
  return std::make_shared<SflowEsemMgrSm>(std::move(inputs));
}

// The entries are written to the chips of both families whatever the FPP mode, so both are cleared: a Jericho3 FAP's
// tables would otherwise keep what a delete that a restart dropped, or one sent while no coprocessor ran, left there.
std::set<FapType> SflowEsemMgrSm::supportedFapTypes() { return {fapTypeJericho2, fapTypeJericho3}; }

void SflowEsemMgrSm::handleInitialized() {
  sflowAccelSupportedFapType_ = supportedFapTypes();
  flush();
  handlePortMapVersion();
}

void SflowEsemMgrSm::handleEsemEntry(const SflowEsemKey& key) { writeSharedEntries(key); }

void SflowEsemMgrSm::addEntry(const SflowEsemKey& key, const SflowEsemValue& value) {
  TRACE(8, "SflowEsemMgrSm::addEntry key: {} value: {}", key, value);
  SflowEsemConfig(inputs_.duveStatus, emDbsInsert, key, value).writeAllHw(inputs_.writeCmdRingConfig);
}

void SflowEsemMgrSm::delEntry(const SflowEsemKey& key) {
  TRACE(8, "SflowEsemMgrSm::delEntry key: {}", key);
  SflowEsemConfig(inputs_.duveStatus, emDbsDelete, key, {}).writeAllHw(inputs_.writeCmdRingConfig);
}

// A chip entry is keyed by less than the whole key, and several present keys may need one: it holds the value of the
// key that `sharingKey` names, whichever of them changed last, as a start that writes them all in any order leaves it.
// A destination entry that no present key needs any more may still be a CPU-side port's fixed one, which a start
// writes before the keys: it gets the fixed value back rather than going.
void SflowEsemMgrSm::writeSharedEntries(const SflowEsemKey& key) {
  const bool present = inputs_.sflowEsemEntries->esemHas(key);
  std::vector<SflowEsemKeyType> ownTables;
  std::vector<SflowEsemKeyType> tablesToClear;
  for (const SflowEsemKeyType table : {ingress, egress}) {
    if (!writesTable(key, table)) {
      continue;
    }
    const auto owner = sharingKey(key, table, wholeDestination);
    const auto fixed =
        present || owner || table != egress ? std::nullopt : coppMapping(key.destination, wholeDestination);
    if (fixed) {
      TRACE(8, "SflowEsemMgrSm::handleEsemEntry key: {} leaves the entry to the fixed {}", key, fixed->first);
      addEntry(fixed->first, fixed->second);
    } else if (!owner) {
      (present ? ownTables : tablesToClear).push_back(table);
    } else if (*owner == key) {
      ownTables.push_back(table);
    } else {
      TRACE(8, "SflowEsemMgrSm::handleEsemEntry key: {} leaves the entry to {}", key, *owner);
      addEntry(inTable(*owner, table), inputs_.sflowEsemEntries->esem(*owner));
    }
  }
  // The tables of one key go in one batch.
  const auto only = [&key](const std::vector<SflowEsemKeyType>& tables) {
    return tables.size() == 2 ? key : inTable(key, tables.front());
  };
  if (!ownTables.empty()) {
    addEntry(only(ownTables), inputs_.sflowEsemEntries->esem(key));
  }
  if (!tablesToClear.empty()) {
    delEntry(only(tablesToClear));
  }
  if (writesTable(key, egress)) {
    writeJericho3DestinationEntry(key);
  }
}

// A Jericho3 chip keys the destination table on the low 16 bits of the destination alone, where keys that the other
// chips keep apart meet: a drop-VOQ interface's flow and a port of the same number, or a port and a CPU-side port's
// VOQ. The write above left that entry to the key's own destination; it holds, as on every chip, the value of the
// present key that owns it, or else of the fixed entry last written there. Writing that key again rewrites, on the
// other chips, an entry that has its value already.
void SflowEsemMgrSm::writeJericho3DestinationEntry(const SflowEsemKey& key) {
  const auto wanted = destinationHolder(key, jericho3Destination);
  if (wanted && wanted != destinationHolder(key, wholeDestination)) {
    TRACE(8, "SflowEsemMgrSm::handleEsemEntry key: {} leaves the Jericho3 entry to {}", key, wanted->first);
    addEntry(inTable(wanted->first, egress), wanted->second);
  }
}

std::optional<std::pair<SflowEsemKey, SflowEsemValue>> SflowEsemMgrSm::destinationHolder(const SflowEsemKey& key,
                                                                                         U32 bits) const {
  if (const auto owner = sharingKey(key, egress, bits)) {
    return std::pair{*owner, inputs_.sflowEsemEntries->esem(*owner)};
  }
  return coppMapping(key.destination, bits);
}

std::optional<SflowEsemKey> SflowEsemMgrSm::sharingKey(const SflowEsemKey& key, SflowEsemKeyType table,
                                                       U32 destinationBits) const {
  const auto& esem = inputs_.sflowEsemEntries->esem();
  // The destination table keys on the destination; the source table on the system port and the in-LIF.
  std::vector<U32> destinations = destinationsKeyedAs(key.destination, destinationBits);
  if (table == ingress) {
    const auto atSysPort = destinationsAtSysPort(key.sysPort());
    destinations.assign(atSysPort.begin(), atSysPort.end());
  }
  for (const SflowEsemKeyType type : {table, both}) {
    for (const U32 destination : destinations) {
      const SflowEsemKey from{.type = type,
                              .destination = Qel::UBits<21>(destination),
                              .sysInLif = table == egress ? U16{0} : key.sysInLif};
      for (auto it = esem.lower_bound(from);
           it != esem.end() && it->first.type == type && it->first.destination == destination; ++it) {
        if (table == egress || it->first.sysInLif == key.sysInLif) {
          return it->first;
        }
      }
    }
  }
  return std::nullopt;
}

void SflowEsemMgrSm::forEachCoppMapping(
    const std::function<void(const SflowEsemKey&, const SflowEsemValue&)>& visit) const {
  for (const auto& [sppid, port] : inputs_.tmMapping->portTmMap) {
    if (!isCpuSidePort(port.portKind)) {
      continue;
    }
    const SflowEsemValue value = coppValue(sppid);
    visit(SflowEsemKey::esemKeyForSnoopMirrorPort(sppid), value);
    const auto [first, end] = keyedVoqs(port);
    for (U64 voq = first; voq < end; ++voq) {
      visit(SflowEsemKey::esemKeyForFlow(static_cast<U32>(voq)), value);
    }
  }
}

void SflowEsemMgrSm::addCoppMappings() {
  TRACE(0, "SflowEsemMgrSm::addCoppMappings");
  for (const auto& [sppid, port] : inputs_.tmMapping->portTmMap) {
    const auto [first, end] = keyedVoqs(port);
    if (isCpuSidePort(port.portKind) && end - first < port.numVoqs) {
      TRACE(0,
            "SflowEsemMgrSm::addCoppMappings intf: {} sppid: {} leaves out {} VOQs from {} on: a flow key holds VOQs "
            "up to {}",
            port.intfId, sppid, port.numVoqs - (end - first), std::max<U64>(port.voq, end), SflowEsemKey::maxFlow);
    }
  }
  forEachCoppMapping([this](const SflowEsemKey& key, const SflowEsemValue& value) { addEntry(key, value); });
}

// The last one written wins, as in the chips.
std::optional<std::pair<SflowEsemKey, SflowEsemValue>> SflowEsemMgrSm::coppMapping(U32 destination, U32 bits) const {
  std::optional<std::pair<SflowEsemKey, SflowEsemValue>> found;
  forEachCoppMapping([&](const SflowEsemKey& key, const SflowEsemValue& value) {
    if ((key.destination & bits) == (destination & bits)) {
      found.emplace(key, value);
    }
  });
  return found;
}

void SflowEsemMgrSm::handlePortMapVersion() {
  addCoppMappings();
  for (const SflowEsemKey& key : inputs_.sflowEsemEntries->esem.keys()) {
    handleEsemEntry(key);
  }
}

void SflowEsemMgrSm::flush() { flushTables(inputs_, sflowAccelSupportedFapType_); }

void SflowEsemMgrSm::flushTables(const Inputs& inputs, const std::set<FapType>& fapTypes) {
  TRACE(8, "SflowEsemMgrSm::flush");
  // Revisions whose chips lack the layouts are traced and passed over.
  clearEsemTables(inputs.writeCmdRingConfig, inputs.duveStatus, inputs.mdbStatus, fapTypes);
  // MvGre keeps its VLANs in the same physical table, and a clear by application id takes them too.
  if (inputs.rewriteOtherWriters) {
    inputs.rewriteOtherWriters();
  }
}

}  // namespace Hardware::Duve::Mivo
