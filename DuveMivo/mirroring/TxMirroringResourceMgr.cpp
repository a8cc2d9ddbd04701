#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/IreIntfBaseAddrReadConfig.h"
#include "DuveMivo/chip/PortMirrorConfig.h"
#include "DuveMivo/chip/SflowTypes.h"
#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Simulation.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ire.h"
#include "platform/duve/MirrorPorts.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveSflow.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TxMirroringResourceMgr");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

namespace {

/// The snoop profiles of the ports at which recycled copies arrive.
constexpr U8 txMirrorPortSnoopProfile = 6;
constexpr U8 recircPortSnoopProfile = 7;
/// The TX mirror profiles of egress sFlow: its own, and none.
constexpr U8 sflowTxProfile = 0;
constexpr U8 noTxProfile = 7;

}  // namespace

QEL_DEFINE_TYPE(TxMirroringResourceMgr);

TxMirroringResourceMgr::TxMirroringResourceMgr(Inputs inputs) : in_(std::move(inputs)) { handleInitialized(); }

TxMirroringResourceMgr::~TxMirroringResourceMgr() = default;

void TxMirroringResourceMgr::handleInitialized() {
  TRACE(8, "TxMirroringResourceMgr::handleInitialized");
  ireCtxtMapInfoIs();
  // Without base addresses no entry is written, nor found again to be taken away: those that stand were written
  // before a Jericho3-family FAP came, and a start writes none of them.
  if (!baseAddressesRead()) {
    std::set<FapId> faps;
    for (const auto& [key, image] : in_.mivoIreCtxtMapPtc->entry) {
      faps.insert(key.fapId);
    }
    for (const FapId fap : faps) {
      TRACE(8, "TxMirroringResourceMgr::handleInitialized Removing entries for FAP {}, whose base address is not read",
            fap);
      in_.mivoIreCtxtMapPtc->removeEntriesForFap(fap);
    }
  }
  readIreIntfBaseConfig();
}

bool TxMirroringResourceMgr::baseAddressesRead() const {
  for (const auto& [id, type] : in_.smcd->duveSystemStatus()->fapType) {
    if (type == fapTypeJericho3) {
      return false;
    }
  }
  return true;
}

void TxMirroringResourceMgr::ireCtxtMapInfoIs() {
  if (ireCtxtMapInfo()) {
    return;
  }
  ireCtxtMapInfoIs(std::make_shared<IreCtxtMapInfo>());
  watch(ireCtxtMapInfo()->intfBaseAddrMap, &TxMirroringResourceMgr::handleIntfBaseAddrMap);
  watch(ireCtxtMapInfo()->mirrChannelMap, &TxMirroringResourceMgr::handleMirrChannel);
}

bool TxMirroringResourceMgr::writable(FapId fap, const char* writer) const {
  const FapType type = in_.smcd->duveSystemStatus()->fapType(fap);
  if (type == fapTypeJericho2 || type == fapTypeJericho3) {
    return true;
  }
  TRACE(0, "TxMirroringResourceMgr::{} FAP {} of type {} has no such table", writer, fap, static_cast<U32>(type));
  return false;
}

void TxMirroringResourceMgr::readIreIntfBaseConfig() {
  TRACE(8, "TxMirroringResourceMgr::readIreIntfBaseConfig");
  const Status& status = *in_.smcd->duveSystemStatus();
  for (const auto& [name, fap] : status.fapId) {
    if (!readsInQueueHas(fap)) {
      readIreIntfBaseConfigPerFap(fap);
    }
  }
}

void TxMirroringResourceMgr::readIreIntfBaseConfigPerFap(FapId fap) {
  TRACE(8, "TxMirroringResourceMgr::readIreIntfBaseConfigPerFap fap:{}", fap);
  if (!baseAddressesRead()) {
    return;
  }
  const auto& status = in_.smcd->duveSystemStatus();
  const U16 reqNum = in_.cmdRingHelper->takeReqNum();
  auto config = std::make_shared<IreIntfBaseAddrReadConfig>(
      ReadConfig::Inputs{.duveStatus = status, .smcd = in_.smcd, .socket = 0, .reqNum = reqNum, .fapId = fap},
      ireCtxtMapInfo());
  config->readQueueIs(CmdType::readIreIntfBaseAddrConfig, 1);
  in_.cmdRingHelper->readConfigIs(reqNum, config);
  config->readIreIntfBaseAddrConfig(in_.cmdRingHelper->readCmdRingConfig());
  readsInQueueIs(fap);
}

void TxMirroringResourceMgr::handleIntfBaseAddrMap(FapId fap) {
  TRACE(8, "TxMirroringResourceMgr::handleIntfBaseAddrMap fap:{}", fap);
  readsInQueueDel(fap);
  programPendingIntfToHardware(fap);
  dropIreCtxtRowsBelowBase(fap);
  dropRowsLeftUnwritten(fap);
}

// A port that comes back to a place that it left while no agent ran finds there the entry that the agent before wrote
// for it. While its FAP's base address is unknown, this agent's entry for it waits to be written over that one, or the
// drop of that one waits to find its row. A port that leaves again before the address comes leaves that entry to no
// writer: its new place is written or cleared, and nothing of this agent's stands at the old one. Once the address is
// known, and the interfaces still waiting on the FAP are written, what stands at such a place and no interface of this
// agent wrote is a leftover, which a start does not write.
void TxMirroringResourceMgr::dropRowsLeftUnwritten(FapId fap) {
  const U32 baseAddr = ireCtxtMapInfo()->intfBaseAddrMap(fap).interfaceEgqPri1BaseAddr;
  const auto waited = placesAwaitingBase_.find(fap);
  if (!baseAddr || waited == placesAwaitingBase_.end()) {
    return;
  }
  for (const auto& [core, channel] : waited->second) {
    const EntryKey row{.fapId = fap, .index = static_cast<U16>((baseAddr + channel) % 65536), .instance = core};
    if (!ireCtxtRowOwner_.contains(row) && in_.mivoIreCtxtMapPtc->entry.get(row)) {
      TRACE(8, "TxMirroringResourceMgr::dropRowsLeftUnwritten FAP {} core {} [{}]", fap, core, row.index);
      in_.mivoIreCtxtMapPtc->delSwTableEntry(row);
    }
  }
  placesAwaitingBase_.erase(waited);
}

// In simulation an entry is written at its channel alone while its FAP's base address is still being read, and moves
// once the address comes; an agent killed before that leaves it there. No entry of a known address stands below it,
// so what lies there and no interface of this agent holds is such a leftover, whatever port it was written for.
void TxMirroringResourceMgr::dropIreCtxtRowsBelowBase(FapId fap) {
  const U32 baseAddr = ireCtxtMapInfo()->intfBaseAddrMap(fap).interfaceEgqPri1BaseAddr;
  std::vector<EntryKey> stale;
  for (const auto& [key, image] : in_.mivoIreCtxtMapPtc->entry) {
    if (key.fapId == fap && key.index < baseAddr && !ireCtxtRowOwner_.contains(key)) {
      stale.push_back(key);
    }
  }
  for (const EntryKey& row : stale) {
    TRACE(8, "TxMirroringResourceMgr::dropIreCtxtRowsBelowBase FAP {} core {} [{}]", row.fapId, row.instance,
          row.index);
    in_.mivoIreCtxtMapPtc->delSwTableEntry(row);
  }
}

// A port's channel comes with the mirror initialisation of its FAP, which waits for the coprocessor: an entry parked
// for want of it is written once it is there, as the base address's read does for the FAP's others. One whose FAP's
// read is still out waits for it.
void TxMirroringResourceMgr::handleMirrChannel(IntfId intf) {
  if (const auto channel = ireCtxtMapInfo()->mirrChannelMap.get(intf)) {
    const auto seen = channelSeen_.find(intf);
    const bool shifted = seen != channelSeen_.end() && seen->second != *channel;
    channelSeen_[intf] = *channel;
    // A port whose channel another port's coming or going shifts finds at its new channel what was written for the
    // port that had it. One that this agent writes no entry for leaves none there, as a start of this port list
    // writes none; one that it writes for moves its entry there.
    if (shifted && !pendingIreCxtIntfMapHas(intf)) {
      TRACE(8, "TxMirroringResourceMgr::handleMirrChannel {} has another channel", intf);
      earlierIreCtxtRowDel(intf);
    }
  }
  const auto portMap = in_.smcd->intfIdToFapPort.get(intf);
  if (!pendingIreCxtIntfMapHas(intf) || !ireCtxtMapInfo()->mirrChannelMapHas(intf) || !portMap ||
      (readsInQueueHas(portMap->fapId) &&
       !ireCtxtMapInfo()->intfBaseAddrMap(portMap->fapId).interfaceEgqPri1BaseAddr)) {
    return;
  }
  if (!parkedOnItsFap(intf, portMap->fapId)) {
    return;
  }
  TRACE(8, "TxMirroringResourceMgr::handleMirrChannel {} has its channel", intf);
  programIreCtxMap(intf, pendingIreCxtIntfMap(intf));
}

// An entry is written on the FAP of the recirculation port that it arrives through. A port parked with one and then
// moved to another FAP has it on the FAP that it left, perhaps of a family whose table has no such field: it waits
// for egress sFlow, which asks its new FAP's at the port map, to park or write it again.
bool TxMirroringResourceMgr::parkedOnItsFap(IntfId intf, FapId fap) const {
  const IntfId recircPortIntf = pendingIreCxtIntfMap(intf);
  if (!recircPortIntf) {
    return true;
  }
  const Status& status = *in_.smcd->duveSystemStatus();
  if (status.portMap(status.systemPhyPortId(recircPortIntf)).fapId == fap) {
    return true;
  }
  TRACE(8, "TxMirroringResourceMgr::parkedOnItsFap {} left the FAP of {}", intf, recircPortIntf);
  return false;
}

void TxMirroringResourceMgr::programIreCtxMap(IntfId intf, IntfId recircPortIntf) {
  TRACE(8, "TxMirroringResourceMgr::programIreCtxMap intf : {} recircPortIntf {}", intf, recircPortIntf);
  const Status& status = *in_.smcd->duveSystemStatus();
  FapPortId arrivalPort;
  FapId fap;
  LocalCoreId core;
  if (!recircPortIntf) {
    const SystemPhyPortId port = status.systemPhyPortId(intf);
    fap = status.portMap(port).fapId;
    if (!fap.valid()) {
      // Its callers check the port map first: a port that left its FAP has nowhere to be written.
      TRACE(8, "TxMirroringResourceMgr::programIreCtxMap {} is on no FAP", intf);
      return;
    }
    core = status.coreMap.get(port).value_or(CoreMap{}).core;
    if (!core.valid()) {
      core = status.portMap(port).core;
    }
    arrivalPort = txMirrorPortId(status.fapRevision(fap).revMajor(), core);
  } else {
    const SystemPhyPortId port = status.systemPhyPortId(recircPortIntf);
    const PortMap portMap = status.portMap(port);
    if (!portMap.valid()) {
      TRACE(8, "TxMirroringResourceMgr::programIreCtxMap recirc portMap is not ready ");
      return;
    }
    const CoreMap coreMap = status.coreMap(port);
    if (!coreMap.valid()) {
      TRACE(8, "TxMirroringResourceMgr::programIreCtxMap {} not a valid port!", recircPortIntf);
      return;
    }
    arrivalPort = portMap.fapPortId;
    fap = portMap.fapId;
    core = coreMap.core;
  }
  if (!writable(fap, "programIreCtxMap")) {
    return;
  }
  const auto channel = ireCtxtMapInfo()->mirrChannelMap.get(intf);
  if (!channel) {
    TRACE(8, "TxMirroringResourceMgr::programIreCtxMap mirrChannelMap for intfId: {} not yet ready", intf);
    return pendingIreCxtIntfMapIs(intf, recircPortIntf);
  }
  U32 baseAddr = ireCtxtMapInfo()->intfBaseAddrMap(fap).interfaceEgqPri1BaseAddr;
  if (baseAddr == 0 && !inSimulation()) {
    TRACE(8, "TxMirroringResourceMgr::programIreCtxMap intfBaseAddrMap is not ready ");
    readIreIntfBaseConfigPerFap(fap);
    placesAwaitingBase_[fap].emplace(static_cast<U8>(core.value()), *channel);
    return pendingIreCxtIntfMapIs(intf, recircPortIntf);
  }
  // In simulation a FAP may have no base address to give, and the entry stands at the channel alone; but the address
  // may yet come, and the interface stays parked to be written again at it, or its entry would stand at another
  // interface's context for good. That no read of the FAP is out says nothing of it: a read sent to a FAP that left and
  // came back while the coprocessor held it fails and answers no address, and the FAP's next read answers later.
  if (baseAddr == 0) {
    pendingIreCxtIntfMapIs(intf, recircPortIntf);
  } else {
    pendingIreCxtIntfMapDel(intf);
  }
  const U32 index = baseAddr + *channel;
  TRACE(8, "Write {} to IRE_CTXT_MAP {}[{}]", arrivalPort, core, index);
  const EntryKey row{.fapId = fap, .index = static_cast<U16>(index % 65536), .instance = static_cast<U8>(core.value())};
  if (const auto before = ireCtxtRow_.find(intf); before != ireCtxtRow_.end() && before->second != row) {
    dropIreCtxtRow(intf);
  }
  writeSwTableField(*in_.mivoIreCtxtMapPtc, fap, status.fapRevision(fap).chipType(),
                    &IreCtxtMap::portTerminationContextMask, &IreCtxtMap::portTerminationContextIs,
                    static_cast<U16>(arrivalPort.value()), row.index, row.instance);
  if (const auto owner = ireCtxtRowOwner_.find(row); owner != ireCtxtRowOwner_.end() && owner->second != intf) {
    ireCtxtRow_.erase(owner->second);
  }
  ireCtxtRow_[intf] = row;
  ireCtxtRowOwner_[row] = intf;
  for (auto& [fap, intfs] : earlierRowToDrop_) {
    intfs.erase(intf);
  }
}

void TxMirroringResourceMgr::ireCtxtMapDel(IntfId intf) {
  TRACE(8, "TxMirroringResourceMgr::ireCtxtMapDel {}", intf);
  pendingIreCxtIntfMapDel(intf);
  dropIreCtxtRow(intf);
}

void TxMirroringResourceMgr::earlierIreCtxtRowDel(IntfId intf) {
  if (!ireCtxtRow_.contains(intf)) {
    dropIreCtxtRow(intf);
  }
}

// An entry that an earlier agent wrote has no record: it stands where the port's channel puts it, unless an interface
// of this agent's has written there since.
void TxMirroringResourceMgr::dropIreCtxtRow(IntfId intf) {
  EntryKey row;
  if (const auto found = ireCtxtRow_.find(intf); found != ireCtxtRow_.end()) {
    row = found->second;
    ireCtxtRow_.erase(found);
  } else if (const auto now = ireCtxtRowOf(intf); now && !ireCtxtRowOwner_.contains(*now)) {
    if (!ireCtxtMapInfo()->intfBaseAddrMap(now->fapId).interfaceEgqPri1BaseAddr) {
      // Without a base address the row's index is the channel alone.
      earlierRowToDrop_[now->fapId].insert(intf);
      placesAwaitingBase_[now->fapId].emplace(now->instance, now->index);
      return;
    }
    row = *now;
  } else {
    return;
  }
  const auto owner = ireCtxtRowOwner_.find(row);
  if (owner != ireCtxtRowOwner_.end() && owner->second != intf) {
    return;
  }
  if (owner != ireCtxtRowOwner_.end()) {
    ireCtxtRowOwner_.erase(owner);
  }
  if (in_.mivoIreCtxtMapPtc->entry.get(row)) {
    TRACE(8, "TxMirroringResourceMgr::dropIreCtxtRow {} FAP {} core {} [{}]", intf, row.fapId, row.instance, row.index);
    in_.mivoIreCtxtMapPtc->delSwTableEntry(row);
  }
}

std::optional<EntryKey> TxMirroringResourceMgr::ireCtxtRowOf(IntfId intf) const {
  const auto where = portPlace(*in_.smcd->duveSystemStatus(), intf);
  const auto channel = ireCtxtMapInfo()->mirrChannelMap.get(intf);
  if (!where || !channel) {
    return std::nullopt;
  }
  const U32 baseAddr = ireCtxtMapInfo()->intfBaseAddrMap(where->fapId).interfaceEgqPri1BaseAddr;
  return EntryKey{.fapId = where->fapId,
                  .index = static_cast<U16>((baseAddr + *channel) % 65536),
                  .instance = static_cast<U8>(where->core.value())};
}

void TxMirroringResourceMgr::dropMovedIreCtxtRows(const std::set<FapId>& faps) {
  std::vector<IntfId> moved;
  for (const auto& [intf, row] : ireCtxtRow_) {
    const auto now = ireCtxtRowOf(intf);
    const bool elsewhere = now ? now->fapId != row.fapId : !portPlace(*in_.smcd->duveSystemStatus(), intf);
    if ((faps.contains(row.fapId) && now != row) || elsewhere) {
      moved.push_back(intf);
    }
  }
  for (const IntfId intf : moved) {
    dropIreCtxtRow(intf);
  }
}

// A parked interface whose port went is passed over: those after it may well be ready.
void TxMirroringResourceMgr::programPendingIntfToHardware(FapId fap) {
  TRACE(8, "TxMirroringResourceMgr::programPendingIntfToHardware fapId: {}", fap);
  for (const IntfId intf : pendingIreCxtIntfMap.keys()) {
    const auto portMap = in_.smcd->intfIdToFapPort.get(intf);
    if (!portMap || !portMap->valid()) {
      TRACE(8, "TxMirroringResourceMgr::programPendingIntfToHardware portMap is not ready {}", intf);
      continue;
    }
    if (portMap->fapId == fap && parkedOnItsFap(intf, fap)) {
      programIreCtxMap(intf, pendingIreCxtIntfMap(intf));
    }
  }
  // A start asks this for every port before any base address is read: each FAP's address answers for its ports.
  auto waiting = earlierRowToDrop_.extract(fap);
  for (const IntfId intf : waiting ? waiting.mapped() : std::set<IntfId>{}) {
    // One that moved meanwhile waits for its new FAP's, unless that is known.
    if (!ireCtxtRow_.contains(intf)) {
      dropIreCtxtRow(intf);
    }
  }
}

void TxMirroringResourceMgr::programDefaultSnpStrengthForRecircPort(FapId fap, FapPortId port, LocalCoreId core,
                                                                    bool enable) {
  if (!writable(fap, "programDefaultSnpStrengthForRecircPort")) {
    return;
  }
  // No snoop profile is the port's own: the entry goes, as a start that never gave the port one has none.
  if (!enable) {
    in_.mivoPinfoLlrActionSnp->delSwTableEntry(
        {.fapId = fap, .index = static_cast<U16>(port.value()), .instance = static_cast<U8>(core.value())});
    return;
  }
  const FapRevision revision = in_.smcd->duveSystemStatus()->fapRevision(fap);
  const U8 profile =
      port == txMirrorPortId(revision.revMajor(), core) ? txMirrorPortSnoopProfile : recircPortSnoopProfile;
  writeSwTableField(*in_.mivoPinfoLlrActionSnp, fap, revision.chipType(), &IppePinfoLlr::defaultActionProfileSnpMask,
                    &IppePinfoLlr::defaultActionProfileSnpIs, profile, static_cast<U16>(port.value()),
                    static_cast<U8>(core.value()));
}

void TxMirroringResourceMgr::programDefaultSnpStrengthForSppId(SystemPhyPortId sppId, bool enable) {
  TRACE(8, "TxMirroringResourceMgr::programDefaultSnpStrengthForSppId sppid: {}", sppId);
  const auto where = portPlace(*in_.smcd->duveSystemStatus(), sppId);
  if (!where) {
    TRACE(0, "TxMirroringResourceMgr::programDefaultSnpStrengthForSppId port mapping not found for sppid: {}", sppId);
    return;
  }
  programDefaultSnpStrengthForRecircPort(where->fapId, where->fapPortId, where->core, enable);
}

bool TxMirroringResourceMgr::defaultSnpStrengthHas(SystemPhyPortId sppId) const {
  const auto where = portPlace(*in_.smcd->duveSystemStatus(), sppId);
  return where && in_.mivoPinfoLlrActionSnp->entryHas({.fapId = where->fapId,
                                                       .index = static_cast<U16>(where->fapPortId.value()),
                                                       .instance = static_cast<U8>(where->core.value())});
}

void TxMirroringResourceMgr::programDefaultSnpStrengthForTxMirrorPorts(bool enable) {
  TRACE(8, "TxMirroringResourceMgr::programDefaultSnpStrengthForTxMirrorPorts {}", enable);
  const Status& status = *in_.smcd->duveSystemStatus();
  for (const auto& [name, fap] : status.fapId) {
    const auto cores = status.numCores.get(fap);
    if (!cores) {
      continue;
    }
    const FapRevMajor revMajor = status.fapRevision(fap).revMajor();
    for (U8 core = 0; core < *cores; ++core) {
      programDefaultSnpStrengthForRecircPort(fap, txMirrorPortId(revMajor, LocalCoreId(core)), LocalCoreId(core),
                                             enable);
    }
  }
}

void TxMirroringResourceMgr::programSflowTxPortConfig(IntfId intf, bool enable) {
  const U8 profile = enable ? sflowTxProfile : noTxProfile;
  TRACE(5, "Write snifProfile {} for intf {}", profile, intf);
  const auto& status = in_.smcd->duveSystemStatus();
  SflowTxPortConfig{
      .duveStatus = status, .record = &portMirrorTablesRecord_, .intfId = intf, .snifProfile = SnifProfile(profile)}
      .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
  sflowTxIntfIs(intf, status->portMap(status->systemPhyPortId(intf)).fapId);
}

void TxMirroringResourceMgr::sflowTxPortRelease(IntfId intf) {
  const U8 profile = unclaimedPortsReset() ? noTxProfile : sflowTxProfile;
  TRACE(5, "Write snifProfile {} for intf {}, no longer sampled", profile, intf);
  SflowTxPortConfig{.duveStatus = in_.smcd->duveSystemStatus(),
                    .record = &portMirrorTablesRecord_,
                    .intfId = intf,
                    .snifProfile = SnifProfile(profile)}
      .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
  sflowTxIntfDel(intf);
}

bool TxMirroringResourceMgr::sflowSubIntfProfileHas(IntfId intf) const {
  return sflowTxIntfHas(intf) || (in_.sflowIntfStatus && in_.sflowIntfStatus->egressActiveSubIntfMemberHas(intf));
}

void TxMirroringResourceMgr::doCleanup() {
  TRACE(8, "TxMirroringResourceMgr::doCleanup");
  const auto removeAll = [](SwTable& table, const char* name) {
    std::set<FapId> faps;
    for (const auto& [key, image] : table.entry) {
      faps.insert(key.fapId);
    }
    for (const FapId fap : faps) {
      TRACE(0, "doCleanup Removing {} entries for FAP {}", name, fap);
      table.removeEntriesForFap(fap);
    }
  };
  removeAll(*in_.mivoIreCtxtMapPtc, "mivoIreCtxtMapPtc");
  removeAll(*in_.mivoPinfoLlrActionSnp, "mivoPinfoLlrActionSnp");
  ireCtxtRow_.clear();
  ireCtxtRowOwner_.clear();
  earlierRowToDrop_.clear();
  placesAwaitingBase_.clear();
  portMirrorTablesRecord_.cleanedUp();
}

void TxMirroringResourceMgr::handleFapChange(FapId fap, bool added) {
  TRACE(8, "TxMirroringResourceMgr::handleFapChange {} {}", fap, added);
  if (added) {
    return readIreIntfBaseConfigPerFap(fap);
  }
  TRACE(0, "TxMirroringResourceMgr::handleFapChange Removing entries for FAP {}", fap);
  portMirrorTablesRecord_.fapDel(fap);
  in_.mivoIreCtxtMapPtc->removeEntriesForFap(fap);
  std::erase_if(ireCtxtRow_, [&](const auto& entry) { return entry.second.fapId == fap; });
  std::erase_if(ireCtxtRowOwner_, [&](const auto& entry) { return entry.first.fapId == fap; });
  earlierRowToDrop_.erase(fap);
  placesAwaitingBase_.erase(fap);
  // A FAP that comes back holds none of egress sFlow's profiles until egress sFlow writes them again.
  for (const IntfId intf : sflowTxIntf.keys()) {
    if (sflowTxIntf(intf) == fap) {
      sflowTxIntfDel(intf);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
