/*
 * Keeps the tree of records behind GRE tunnel termination and takes the entries of each TCAM
 * through request, reply, install and release. Allocation runs down from tunnel to interface to
 * TCAM record, where addRequest files an entry request and maps its id to the record's key. The
 * reply comes back through TapIntfInfo::handleEntryReply, which marks the record allocated and
 * queues its key. The code here does not write the TCAM itself: it puts keys into the install and
 * invalidate sets of the shared TapGreCommonData. The records hold their context by reference, so
 * it must outlive them.
 */
#include "DuveMivo/tap/tunnel/TapTunnelAclTypes.h"

#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {
namespace {

// Fallback for an interface without a system port, so a lookup that finds nothing and a stored
// 0x7FFF both read as not ready.
constexpr SystemPhyPortId noSystemPhyPort{0x7FFF};

bool isWildcard(const Vorin::IpGenAddr& address) {
  return address.af() == Vorin::AddressFamily::unknown || address.isUnspecified();
}

/// Specified addresses first, in their own order; then the wildcards, by family.
auto addressRank(const Vorin::IpGenAddr& address) { return std::pair(isWildcard(address), address); }

}  // namespace

QEL_DEFINE(TapGreCommonData);

// With equal destinations, a specified source sorts before a wildcard one, so a walk in key order
// meets the narrower tunnel first. protocolNull is the highest U32, so the record of all payloads
// follows those of single protocols with the same addresses.
bool TapGreTunnelAclKey::operator<(const TapGreTunnelAclKey& other) const {
  return std::tuple(addressRank(dstIpGenAddr), addressRank(srcIpGenAddr), protocol) <
         std::tuple(addressRank(other.dstIpGenAddr), addressRank(other.srcIpGenAddr), other.protocol);
}

bool TapIntfInfoKey::operator<(const TapIntfInfoKey& other) const {
  // Only when neither tunnel key is less do interface and TCAM decide, which keeps the keys of one
  // tunnel next to each other in an ordered set.
  if (greKey < other.greKey) {
    return true;
  }
  if (other.greKey < greKey) {
    return false;
  }
  return std::tuple(intfId, tcamId) < std::tuple(other.intfId, other.tcamId);
}

// Tunnel type 15 is one above maxTunnelType, so these rows match any type. The two rows for 0x88BE
// differ in their flags and in the extra offset to strip, 0 against 8. addRequest sizes its
// request by this list, so a row added here also raises the number of entries asked for on each
// TCAM.
const std::vector<SupportedGreTrafficType>& supportedGreTrafficTypes() {
  static const std::vector<SupportedGreTrafficType> types{
      {0x0800, 0xFFFF, 0xFFFF, 15, 0, false, false}, {0x6558, 0xFFFF, 0xFFFF, 15, 0, true, false},
      {0xD28B, 0xFFFF, 0xFFFF, 15, 12, true, false}, {0x88BE, 0x0000, 0xEFFF, 15, 0, true, false},
      {0x88BE, 0x1000, 0xFFFF, 15, 8, true, false},
  };
  return types;
}

// Dereferences the system status without a test, so records may be worked on only while it exists.
const Status& TapGreContext::status() const { return *smcd->duveSystemStatus(); }

Pelto::Ptr<const VazaVivo::TcamDbInfo> TapGreContext::dbInfo(FapId fap) const {
  return VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(dbType, fap);
}

// A missing system status or a null dbInfo answers false. addRequest adds one entry to its count
// on a true answer, so the code that fills the entries has to reach the same answer.
bool isMvGreSupported(const DuveMivoCommonData& smcd, const Pelto::Ptr<const VazaVivo::TcamDbInfo>& dbInfo) {
  if (!VeskToggles::getToggleState("Duve.json", "J2TapAggMvGreDecode")) {
    return false;
  }
  const auto& status = smcd.duveSystemStatus();
  if (!status || status->oldestFapInSystem() != fapTypeJericho2 || !dbInfo) {
    return false;
  }
  return dbInfo->qualifierHas(VazaVivo::qualifierIpv4TunnelType) && dbInfo->actionHas(VazaVivo::actionTailEditing);
}

// The index layout depends on the major revision of the FAP that owns the TCAM; a FAP without a
// known revision is treated as a default FapRevision. The core is the one local to that FAP.
CounterIndexInfo getCounterIndexInfo(const Status& status, SystemTcamId tcamId, U32 index) {
  const FapId fap = systemTcamIdToFapId(status, tcamId);
  IngressAclCrpsIndex crpsIndex(status.fapRevision.get(fap).value_or(FapRevision()).revMajor());
  crpsIndex.offsetIs(index);
  return {.featureId = tapTunnelCounterFeature,
          .offset = crpsIndex.offset(),
          .fapId = fap,
          .coreId = systemTcamIdToLocalCoreId(status, tcamId)};
}

// Uses the same revision rule as getCounterIndexInfo, so an index made here can be handed to that
// function for a TCAM of the same FAP.
U32 entryCounterIndex(const Status& status, FapId fap, U8 bank, U32 offset) {
  IngressAclCrpsIndex crpsIndex(status.fapRevision.get(fap).value_or(FapRevision()).revMajor());
  crpsIndex.offsetIs(CrpsCounters::aclEntryOffset(bank, offset));
  return crpsIndex.offset();
}

// --- TcamIdInfo

std::optional<RuviVO::Request> TcamIdInfo::addRequest() {
  TRACE(6, "addRequest intfId: {} tcam: {} fapId: {} key: {}", intfId, tcamId, fapId, greTunnelKey);
  const Status& status = context_.status();
  // A tunnel interface has no port of its own, so its request keeps port 0 and skips the port
  // lookups.
  FapPortId fapPortId(0);
  if (!Vorin::TunnelIntfId::isTunnelIntfId(intfId)) {
    const SystemPhyPortId sppid = status.systemPhyPortId.get(intfId).value_or(noSystemPhyPort);
    if (sppid == noSystemPhyPort) {
      TRACE(2, "SystemPhyPortId for {} is not ready.", intfId);
      return std::nullopt;
    }
    const std::optional<PortMap> portMap = status.portMap.get(sppid);
    // A default PortMap counts as not ready, just like a missing one; otherwise the request would
    // carry the port of an empty map.
    if (!portMap || *portMap == PortMap()) {
      TRACE(2, "PortMap for {} is not ready.", intfId);
      return std::nullopt;
    }
    fapPortId = portMap->fapPortId;
  }
  const auto dbInfo = context_.dbInfo(fapId);
  if (!dbInfo) {
    TRACE(2, "TCAM profile doesn't have DB {}", context_.dbType);
    return std::nullopt;
  }
  RuviVO::EntryRequest& entryRequest = *context_.dbData->entryRequest();
  // The id is created only after the checks above, so an early return leaves neither a request nor
  // a map entry behind. The id is mapped to the key before the request is filed, so it can be
  // resolved as soon as the request is visible.
  const U32 id = entryRequest.createId();
  context_.tgcd->tapIntfInfoKeyMapIs(id, key());
  // A single protocol needs one entry. Without a protocol there is one per row of the table, so 5,
  // or 6 where MvGre is supported.
  const U32 count = greTunnelKey.protocol != TapGreTunnelAclKey::protocolNull ? 1
                    : isMvGreSupported(*context_.smcd, dbInfo)                ? supportedGreTrafficTypes().size() + 1
                                                                              : supportedGreTrafficTypes().size();
  RuviVO::Request request{.id = id,
                          .dbType = context_.dbType,
                          .feature = RuviVO::featureTapAgg,
                          .tcamId = tcamId,
                          .fapPortId = fapPortId,
                          .nofEntries = count};
  entryRequest.requestIs(request);
  return request;
}

bool TcamIdInfo::allocEntries() {
  TRACE(8, "TcamIdInfo:: allocEntries tcamId: {}", tcamId);
  // An outstanding request is kept, so repeated calls do not ask twice. After a failure req is
  // still empty, and the next call tries again.
  if (req) {
    return true;
  }
  req = addRequest();
  if (!req) {
    state = EntriesState::entriesAllocFailed;
    return false;
  }
  // A reply handled while the request was being filed has already moved the state on, and pending
  // must not overwrite that.
  if (!rep) {
    state = EntriesState::entriesAllocPending;
  }
  return true;
}

// Queues the key only from the allocated state. An installed record answers true without queueing
// again, and the other states answer false.
bool TcamIdInfo::installEntries() {
  TRACE(8, "TcamIdInfo::installEntries tcamId: {}", tcamId);
  if (state == EntriesState::entriesInstalled) {
    return true;
  }
  if (state == EntriesState::entriesAllocated) {
    updateEntries();
    return true;
  }
  TRACE(5, "TcamIdInfo::installEntries Entries are not allocated.  tcamId: {}", tcamId);
  return false;
}

void TcamIdInfo::updateEntries() {
  TRACE(8, "TcamIdInfo::updateEntries tcamId: {}", tcamId);
  // Installed means that the key is queued, not that the hardware has been written. The set holds
  // a key once, so updates that come before it is worked off fall together.
  state = EntriesState::entriesInstalled;
  context_.tgcd->installHwEntryIs(key());
}

void TcamIdInfo::freeEntries(bool invalidate) {
  TRACE(8, "TcamIdInfo::freeEntries tcamId: {}", tcamId);
  if (!req) {
    return;
  }
  // Without a reply no entries were given, so there is nothing to overwrite.
  if (rep && invalidate) {
    context_.tgcd->installInvalidHwEntryIs(key());
  }
  // Both deletions need the request's id, so req is reset only after them. Back in the init state,
  // the record can ask again through allocEntries.
  context_.tgcd->tapIntfInfoKeyMapDel(req->id);
  context_.dbData->entryRequest()->requestDel(req->id);
  state = EntriesState::entriesInit;
  req.reset();
  rep.reset();
  given.clear();
}

// --- TapIntfInfo

Pelto::Ptr<TcamIdInfo> TapIntfInfo::tcamIdInfoIs(SystemTcamId tcamId, FapId fapId) {
  // Indexing creates a null slot for a new TCAM, which is filled below before returning. A
  // record's FAP is const, so a change of FAP needs a new record.
  auto& record = tcamIdInfo[tcamId];
  if (record && record->fapId != fapId) {
    // The TCAM belongs to another FAP now: what was asked for there is given back first.
    record->freeEntries(true);
    record.reset();
  }
  if (!record) {
    record = std::make_shared<TcamIdInfo>(context_, tcamId, greTunnelKey, intfId, fapId);
  }
  return record;
}

void TapIntfInfo::dropFirstRecord() {
  if (!tcamIdInfo.empty()) {
    const auto first = tcamIdInfo.begin();
    const Pelto::Ptr<TcamIdInfo> record = first->second;
    record->freeEntries(true);
    tcamIdInfo.erase(first);
  }
}

void TapIntfInfo::allocEntries() {
  TRACE(8, "TapIntfInfo:: allocEntries intfId: {} parentIntfId: {}", intfId, parentIntfId);
  const Status& status = context_.status();
  if (Vorin::TunnelIntfId::isTunnelIntfId(intfId)) {
    // Mark and sweep: records that the walk over the current FAPs does not reach stay stale and
    // are freed below. If the mask shrinks from FAPs 0 and 1 to FAP 0, the records of FAP 1 go,
    // while those of FAP 0 keep their requests.
    for (auto& [tcamId, record] : tcamIdInfo) {
      record->stale = true;
    }
    for (const FapId fap : context_.tgcd->normalFapmask().fapIds()) {
      for (const U32 tcam : getAllValidTcamIds(status, SchanAccel::Fapmask::of(fap.value()))) {
        const auto record = tcamIdInfoIs(SystemTcamId(tcam), fap);
        record->stale = false;
        record->allocEntries();
      }
    }
    for (auto position = tcamIdInfo.begin(); position != tcamIdInfo.end();) {
      if (const Pelto::Ptr<TcamIdInfo> record = position->second; record->stale) {
        record->freeEntries(true);
        position = tcamIdInfo.erase(position);
      } else {
        ++position;
      }
    }
    return;
  }
  // placementStale uses the same fallback, so a port without a TCAM mapping is not taken for one
  // that has moved.
  const SystemTcamId tcamId = status.intfIdToSystemTcamId.get(intfId).value_or(SystemTcamId(TapIntfInfoKey::noTcam));
  const SystemPhyPortId sppid = status.systemPhyPortId.get(intfId).value_or(noSystemPhyPort);
  if (sppid == noSystemPhyPort) {
    TRACE(2, "SystemPhyPortId for {} is not ready.", intfId);
    dropFirstRecord();
    return;
  }
  const std::optional<PortMap> portMap = status.portMap.get(sppid);
  if (!portMap || *portMap == PortMap()) {
    TRACE(2, "PortMap for {} is not ready, sppid: {}", intfId, sppid);
    dropFirstRecord();
    return;
  }
  tcamIdInfoIs(tcamId, portMap->fapId)->allocEntries();
}

bool TapIntfInfo::placementStale() const {
  if (Vorin::TunnelIntfId::isTunnelIntfId(intfId)) {
    return false;
  }
  const Status& status = context_.status();
  const SystemPhyPortId sppid = status.systemPhyPortId.get(intfId).value_or(noSystemPhyPort);
  const std::optional<PortMap> portMap = sppid == noSystemPhyPort ? std::nullopt : status.portMap.get(sppid);
  const bool placed = portMap && *portMap != PortMap();
  const SystemTcamId tcamId = status.intfIdToSystemTcamId.get(intfId).value_or(SystemTcamId(TapIntfInfoKey::noTcam));
  bool current = false;
  for (const auto& [tcam, record] : tcamIdInfo) {
    // Records without a request hold no place and are passed over. If the port has a place but no
    // record has asked for it, the last line reports stale, so that allocation is tried.
    if (!record->req) {
      continue;
    }
    // A request made for port 5 is stale once the port map says 7, even on the same TCAM and FAP.
    // Testing placed first keeps the empty portMap from being read.
    if (!placed || tcam != tcamId || record->fapId != portMap->fapId || record->req->fapPortId != portMap->fapPortId) {
      return true;
    }
    current = true;
  }
  return placed && !current;
}

void TapIntfInfo::handleEntryReply(const Pelto::Ptr<const RuviVO::Reply>& reply) {
  TRACE(8, "TapIntfInfo:: handleEntryReply");
  const auto record = tcamIdInfo.find(reply->tcamId());
  if (record == tcamIdInfo.end()) {
    return;
  }
  record->second->rep = reply;
  record->second->given = reply->entries();
  // Going back to allocated, even from installed, makes installEntries queue the key again;
  // otherwise a changed reply would not reach the hardware.
  record->second->state = EntriesState::entriesAllocated;
  record->second->installEntries();
}

void TapIntfInfo::updateEntries() {
  TRACE(8, "TapIntfInfo::updateEntries intfId: {}", intfId);
  // Walks a copy, so the loop holds even if queueing a key leads to a change of the map.
  for (const auto& [tcamId, record] : std::map(tcamIdInfo)) {
    if (record->state == EntriesState::entriesInstalled) {
      record->updateEntries();
    }
  }
}

void TapIntfInfo::freeEntries(bool invalidate) {
  TRACE(8, "TapIntfInfo::freeEntries intfId: {} parentIntfId:{}", intfId, parentIntfId);
  // The records stay in the map after they are freed, ready for a later allocEntries.
  for (const auto& [tcamId, record] : std::map(tcamIdInfo)) {
    record->freeEntries(invalidate);
  }
}

// --- TapGreTunnelAclData: its interfaces

Pelto::Ptr<TapIntfInfo> TapGreTunnelAclData::tapIntfInfo(Vorin::IntfId intfId) const {
  const auto position = tapIntfInfo_.find(intfId);
  return position == tapIntfInfo_.end() ? nullptr : position->second;
}

Pelto::Ptr<TapIntfInfo> TapGreTunnelAclData::addIntfToAcl(Vorin::IntfId intfId, Vorin::IntfId parentIntfId) {
  TRACE(8, "TapGreTunnelAclData:: addIntfToAcl");
  auto& record = tapIntfInfo_[intfId];
  if (!record) {
    record = std::make_shared<TapIntfInfo>(context_, intfId, key);
  }
  // The parent of the latest call wins, also for an existing record. It decides the pass in which
  // allocEntries serves the interface.
  record->parentIntfId = parentIntfId;
  return record;
}

// Tap members of TAP tunnels first, then the tunnels themselves, then tap ports.
void TapGreTunnelAclData::allocEntries() {
  TRACE(8, "TapGreTunnelAclData:: allocEntries");
  // Tunnels and tap ports are their own parents, so a differing parent marks a member.
  const auto isMember = [](const TapIntfInfo& info) { return info.intfId != info.parentIntfId; };
  const auto isTunnel = [](const TapIntfInfo& info) { return Vorin::TunnelIntfId::isTunnelIntfId(info.intfId); };
  const auto records = tapIntfInfo_;
  for (const auto& [intfId, record] : records) {
    if (isMember(*record)) {
      record->allocEntries();
    }
  }
  for (const auto& [intfId, record] : records) {
    if (isTunnel(*record)) {
      record->allocEntries();
    }
  }
  for (const auto& [intfId, record] : records) {
    if (!isMember(*record) && !isTunnel(*record)) {
      record->allocEntries();
    }
  }
}

bool TapGreTunnelAclData::placementStale() const {
  return std::ranges::any_of(tapIntfInfo_, [](const auto& entry) { return entry.second->placementStale(); });
}

void TapGreTunnelAclData::freeEntries(bool invalidate) {
  TRACE(8, "TapGreTunnelAclData:: freeEntries");
  for (const auto& [intfId, record] : std::map(tapIntfInfo_)) {
    // Entries given up without being written invalid still give their counters back.
    if (!invalidate) {
      // This has to come before the record is freed, because freeing clears the list of given
      // entries.
      for (const auto& [tcamId, tcam] : record->tcamIdInfo) {
        releaseCounterIndexes(*tcam);
      }
    }
    record->freeEntries(invalidate);
  }
}

}  // namespace Hardware::Duve::Mivo
