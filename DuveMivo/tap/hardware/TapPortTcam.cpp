/*
 * Gives each tap port a TCAM entry that matches its FAP port and an action that says where its
 * frames go. `doRequestReleaseTcamBank` asks for entries once per TCAM and keeps the request ids
 * in `dbReqId_`; a reply brings the bank, and `programTcamTapPort` then writes entry and action,
 * first into the shadow and then to the chip through the command ring. `tcamPlace_` remembers
 * where each active port was written, so that a port that moves or goes has its old entry made
 * invalid. A new TCAM key version drops the ids and the entry manager, and the requests start
 * again once every FAP concerned is ready.
 */
#include <set>

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/VazaVivoInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/entities/Errdisable.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/Redundancy.h"
#include "platform/entities/SwTable.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/BitStream.h"
#include "platform/framework/Trace.h"

// The tap-port TCAM database: when it is ready, the requests for its entries, and the entry and action of each port.

QEL_TRACE_FACILITY("TapAggResourceMgr");

namespace Hardware::Duve::Mivo {
namespace {

using namespace VazaVivo;
using Vorin::IntfId;

/// The key qualifiers that the database may list and that a tap port leaves open.
constexpr TcamQualifier dontCareQualifiers[] = {TcamQualifier{30}, TcamQualifier{39}, TcamQualifier{160},
                                                TcamQualifier{254}, TcamQualifier{272}};
/// Bit 7 of the header-removal action keeps the Ethernet header; the size goes in pairs of bytes below it.
constexpr U32 removeEthernetHeader = 0x80;
/// The tail edit that every tap port's frames get.
constexpr U32 tailEditTapAgg = 3;
// Stands for "no value" in a destination or an outlif: `buildTcamAction` leaves such a field out
// of the action when it goes through the profile's fields.
constexpr U32 allOnes = 0xFFFFFFFF;

// A mask of `length` ones: 9 gives 0x1FF and 0 gives 0. Lengths from 64 up are handled apart,
// because shifting a 64-bit value by 64 or more is undefined.
U64 lowBits(U32 length) { return length >= 64 ? ~U64{0} : (U64{1} << length) - 1; }

}  // namespace

// Null when the FAP has no tap-port database at present, for instance during a profile change.
// Callers ask again each time and test the result, so no layout of an earlier profile is kept.
Pelto::Ptr<const TcamDbInfo> TapAggResourceMgrSm::dbInfo(FapId fap) const {
  return TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(dbTapPort, fap);
}

// A FAP without the database answers false too, so false does not prove a 160-bit key.
bool TapAggResourceMgrSm::isDbTapPortKeySize320(FapId fap) const {
  const auto info = dbInfo(fap);
  return info && info->keySize() == dbKeySize320;
}

// Looks at the FAPs that are both of a managed revision and in the TAP-mode mask; one that is not
// ready makes the whole answer false. If FAPs exist but none of them qualifies, the answer is
// true.
bool TapAggResourceMgrSm::tapAggFapDbInfoReady() const {
  const Status& status = *in_.duveStatus;
  // Without this test the loop would have nothing to check and an empty system would count as
  // ready.
  if (status.fapId.empty()) {
    TRACE(8, "TapAggResourceMgrSm::tapAggFapDbInfoReady fap list is empty");
    return false;
  }
  const SchanAccel::Fapmask tapFaps = getTapAggFapmask(status, *in_.tapAggCliConfig);
  for (const auto& [name, fap] : status.fapId) {
    if (!in_.fapRevMajorList->has(status.fapRevision(fap)) || (SchanAccel::Fapmask::of(fap) & tapFaps).empty()) {
      continue;
    }
    if (!dbInfo(fap)) {
      TRACE(8, "TapAggResourceMgrSm::tapAggFapDbInfoReady {} does not have dbTapPort", fap);
      return false;
    }
    const Pelto::String slice = fapIdToSliceId(fap, status);
    const auto dir = in_.tcamDbStatusDirBySlice ? in_.tcamDbStatusDirBySlice->tcamDbStatusDir(slice) : nullptr;
    // Database information alone is not enough: the slice's directory must also be known here,
    // report itself ready and list the database, or the TCAM block may still be in the middle of
    // programming.
    if (!tcamDbStatusDir_(slice) || !dir || !dir->ready() || !dir->dbInfoHas(dbTapPort)) {
      TRACE(8, "TapAggResourceMgrSm::tapAggFapDbInfoReady {} still programming TCAM block", fap);
      return false;
    }
  }
  TRACE(8, "TapAggResourceMgrSm::tapAggFapDbInfoReady all faps are ready");
  return true;
}

// Brings the requests into line with `tapAggEnabled_`: one for each TCAM of the managed FAPs while
// it is on, none while it is off. Calling it again changes nothing, since a TCAM that already
// holds an id is passed over.
void TapAggResourceMgrSm::doRequestReleaseTcamBank() {
  TRACE(8, "TapAggResourceMgrSm::doRequestReleaseTcamBank");
  const Status& status = *in_.duveStatus;
  RuviVO::EntryRequest& entryRequest = *in_.dbData->entryRequest();
  std::set<SystemTcamId> present;
  for (const auto& [fap, revision] : status.fapRevision) {
    if (!in_.fapRevMajorList->has(revision)) {
      continue;
    }
    // Collected before the database is looked up. A FAP whose database is missing for a moment
    // thus still counts as present, and the sweep at the end does not release its requests.
    for (const U32 id : getAllValidTcamIds(status, SchanAccel::Fapmask::of(fap))) {
      present.insert(SystemTcamId(id));
    }
    const auto dir =
        in_.tcamDbStatusDirBySlice ? in_.tcamDbStatusDirBySlice->tcamDbStatusDir(fapIdToSliceId(fap, status)) : nullptr;
    if (!dir || !dir->dbInfoHas(dbTapPort)) {
      TRACE(3, "TCAM database is not currently available. TCAM profile change may be in progress.");
      continue;
    }
    for (const U32 id : getAllValidTcamIds(status, SchanAccel::Fapmask::of(fap))) {
      const SystemTcamId tcam(id);
      const auto held = dbReqId_.find(tcam);
      if (tapAggEnabled_) {
        if (held != dbReqId_.end()) {
          continue;
        }
        const U32 reqId = entryRequest.createId();
        // Stored before the request goes out, so that a lookup by TCAM finds the id even if the
        // reply should come at once.
        dbReqId_[tcam] = reqId;
        TRACE(8, "Requesting {} on fap {} tcam {} reqId {}", dbTapPort, fap, tcam, reqId);
        entryRequest.requestIs({.id = reqId,
                                .dbType = dbTapPort,
                                .feature = RuviVO::featureTapAgg,
                                .tcamId = tcam,
                                .fapPortId = FapPortId(0),
                                .nofEntries = TcamHwConstants::noOfDefaultEntries});
      } else if (held == dbReqId_.end()) {
        TRACE(8, "reqId not found for {}", tcam);
      } else {
        TRACE(8, "Releasing reqId {}", held->second);
        // The id is read through `held`, so the release has to come before the erase, which ends
        // the iterator's life.
        entryRequest.requestDel(held->second);
        dbReqId_.erase(held);
      }
    }
  }
  // The TCAMs of a FAP that has left: a start would ask for none of them.
  std::erase_if(dbReqId_, [&](const auto& held) {
    // `std::erase_if` drops an element when the function returns true, so the request is withdrawn
    // in the same step that forgets its id.
    if (present.contains(held.first)) {
      return false;
    }
    TRACE(8, "Releasing reqId {}", held.second);
    entryRequest.requestDel(held.second);
    return true;
  });
}

// A new key version is a new TCAM profile: the entries move, so they are asked for again from a new entry manager.
void TapAggResourceMgrSm::handleTcamKeyVersion() {
  TRACE(8, "TapAggResourceMgrSm::handleTcamKeyVersion {}", in_.duveStatus->tcamKeyVersion());
  // Before the start is complete there is nothing to move; the event serves as another chance to
  // finish the start. `handleTcamDbStatusDir` does the same.
  if (!initialized_) {
    handleInitialized();
    return;
  }
  const auto entry = in_.dbData->dbDataEntry(dbTapPort);
  // The local pointer keeps the old manager alive after `removeDbSm`, which the closing
  // `resetAclFeature` call needs.
  if (const Pelto::Ptr<RuviVO::DbSm> dbSm = entry ? entry->dbSm() : nullptr) {
    // Each TCAM is wound up while the old manager still exists: its pending request is cancelled,
    // growth is forbidden, the request is withdrawn, and then the count of needed banks is
    // refreshed so that the check for returning banks works with the new figure.
    for (const auto& [tcam, reqId] : dbReqId_) {
      TRACE(8, "handleTcamKeyVersion deleting entry request for tcamId: {}", tcam);
      dbSm->cancelPendingRequest(tcam);
      if (RuviVO::TcamReqInfo* info = dbSm->tcamReqInfo(tcam)) {
        info->mayGrow = false;
      }
      in_.dbData->entryRequest()->requestDel(reqId);
      dbSm->banksNeededCacheIs(tcam, dbSm->banksNeededFromDbInfo(tcam));
      dbSm->checkForBankReturn(tcam);
    }
    in_.tcamDbManagerSm->removeDbSm(dbTapPort);
    dbSm->resetAclFeature();
  }
  // Cleared even when there was no manager. A stale id would make `doRequestReleaseTcamBank` take
  // the TCAM as served and ask for nothing.
  dbReqId_.clear();
  recreateDbSmIfGone();
}

// Without an entry manager no tap port can be programmed. One that a key version removed while the profile was
// changing comes back with the first trigger that finds every FAP ready.
void TapAggResourceMgrSm::recreateDbSmIfGone() {
  // Does nothing while a manager exists, so any trigger may call it as often as it likes.
  const auto entry = in_.dbData->dbDataEntry(dbTapPort);
  if ((entry && entry->dbSm()) || !tapAggFapDbInfoReady()) {
    return;
  }
  // The manager comes before the requests that it is to serve.
  in_.tcamDbManagerSm->createDbSm(dbTapPort);
  doRequestReleaseTcamBank();
}

void TapAggResourceMgrSm::handleTcamDbStatusDir() {
  TRACE(8, "TapAggResourceMgrSm::handleTcamDbStatusDir");
  if (!initialized_) {
    handleInitialized();
    return;
  }
  recreateDbSmIfGone();
}

// Acts on removal alone, and clears just the software tables. The FAP's request ids are dropped by
// the sweep in `doRequestReleaseTcamBank`, and the places of its ports by
// `invalidateOldTcamEntry`.
void TapAggResourceMgrSm::handleFapChange(FapId fap, bool added) {
  TRACE(0,
        "void Hardware::Duve::Mivo::TapAggResourceMgrSm::handleFapChange(Hardware::Duve::FapId, bool) FapId: {} "
        "Added: {}",
        fap, added);
  if (added) {
    return;
  }
  TRACE(0,
        "void Hardware::Duve::Mivo::TapAggResourceMgrSm::handleFapChange(Hardware::Duve::FapId, bool) Removing "
        "entries for FAP {}",
        fap);
  // The ESEM commands go too: a FAP that takes the place of this one must not inherit them.
  for (SwTable* table :
       {in_.mivoFilteringAct.get(), in_.egressLlvpTable.get(), in_.egressPerPortTableLlvp.get(),
        in_.egressPerPortTableTermCtx.get(), in_.egressPerPortTableFwdCtx.get(), in_.egressProtocolMap.get(),
        in_.etppaPphBaseFieldsCg2.get(), in_.ingressLlrLlvpTable.get(), in_.ippaVttTrapStrengths0.get(),
        in_.ippfVttTrapStrengths0.get(), in_.egressPerPortTableEmCmd.get()}) {
    // Each table in the list is used without a test, so all of them must be set.
    table->removeEntriesForFap(fap);
  }
}

// A snapshot of where the port sits now. `programTcamTapPort` takes it once the port is known to
// be valid and hands the same one to every write, so that entry and action agree on the place.
Pelto::Ptr<const IntfIdMapping> TapAggResourceMgrSm::intfIdMapping(IntfId intf) const {
  const FapPortData& ports = *in_.fapPortData;
  const PortMap portMap = ports.intfToPortMap(intf);
  return std::make_shared<IntfIdMapping>(intf, portMap.fapId, ports.intfToSystemTcamId(intf), portMap.fapPortId,
                                         ports.intfToSystemPhyPortId(intf), ports.intfToLocalCoreId(intf));
}

// The one way in for every change that touches a port's entry. It works from the current state
// instead of being told what changed: an active port gets entry and action, a port that is no
// longer a tap port gets an invalid entry, and a port that is not valid only loses its old one.
void TapAggResourceMgrSm::programTcamTapPort(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::programTcamTapPort intf {}", intf);
  const bool valid = validPortOnManagedFapType(intf);
  if (entryPass_) {
    // A port that is not valid has at most the entry of its old place to make invalid.
    const auto recorded = tcamPlace_.find(intf);
    const std::optional<SystemTcamId> tcam = valid ? std::optional(in_.fapPortData->intfToSystemTcamId(intf))
                                             : recorded != tcamPlace_.end() ? std::optional(recorded->second.tcamId)
                                                                            : std::nullopt;
    // During a pass each port is written once, even if several of its triggers fire. The TCAM is
    // compared first, so a port of another TCAM is turned away without being marked as written. A
    // pass that names no TCAM takes them all.
    if ((entryPass_->tcam && tcam != entryPass_->tcam) || !entryPass_->written.insert(intf).second) {
      return;
    }
  }
  if (!valid) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    // No current place is given, so whatever place is recorded counts as old.
    invalidateOldTcamEntry(intf, std::nullopt);
    return;
  }
  const auto mapping = intfIdMapping(intf);
  const auto held = dbReqId_.find(mapping->tcamId);
  // A TCAM without a request gives id 0. The reply is therefore tested for its database and its
  // entries before a bank is taken from it.
  const U32 reqId = held == dbReqId_.end() ? 0 : held->second;
  const auto reply = in_.dbData->entryReply() ? in_.dbData->entryReply()->reply(reqId) : nullptr;
  if (!reply || reply->dbType() != dbTapPort || reply->entries().empty()) {
    TRACE(5, "TapAggResourceMgrSm::programTcamTapPort No entries allocated for tcam {} requestId {}", mapping->tcamId,
          reqId);
    // Nothing is lost by leaving here: when the entries are granted, `handleEntryReply` has the
    // whole TCAM programmed.
    return;
  }
  const U8 bank = reply->entries().front().bank;
  // The row in the bank is the FAP port number itself, cut to 16 bits: port 37 goes to row 37. No
  // list of free rows is needed, and a port that moves changes its row.
  const auto offset = static_cast<U16>(mapping->fapPortId.value() & 0xFFFF);
  const bool active = in_.mivoStatus->tapPortHas(intf);
  // Must run before the new place is recorded below, which would overwrite the only note of the
  // old one.
  invalidateOldTcamEntry(intf, TcamPlace{mapping->tcamId, mapping->fapId, mapping->fapPortId, bank});
  updateHwShadowTcamEntry(bank, offset, *mapping, active);
  updateHwTcamEntry(bank, offset, *mapping);
  if (active) {
    updateHwShadowTcamActionEntry(bank, offset, *mapping);
    updateHwTcamActionEntry(bank, offset, *mapping);
    tcamPlace_.insert_or_assign(intf, TcamPlace{mapping->tcamId, mapping->fapId, mapping->fapPortId, bank});
  } else {
    // An inactive port keeps no record, since its entry has just been written as invalid and there
    // is nothing left to clean up.
    tcamPlace_.erase(intf);
  }
}

// Tells whether some configured tap port now sits at this place. Callers that clean up an old
// place ask it first, so as not to wipe the settings of the port that has moved in.
bool TapAggResourceMgrSm::tapPortAt(FapId fap, FapPortId fapPortId) const {
  for (const IntfId intf : in_.mivoStatus->tapPort.keys()) {
    const PortMap portMap = in_.fapPortData->intfToPortMap(intf);
    if (portMap.fapId == fap && portMap.fapPortId == fapPortId) {
      return true;
    }
  }
  return false;
}

// Example: a port moves from FAP port 5 to 9 in the same bank. Row 5 is made invalid, unless
// another tap port now sits at 5. The record is erased whether or not anything is written, so an
// old place is dealt with once.
void TapAggResourceMgrSm::invalidateOldTcamEntry(IntfId intf, const std::optional<TcamPlace>& current) {
  const auto recorded = tcamPlace_.find(intf);
  if (recorded == tcamPlace_.end() || recorded->second == current) {
    return;
  }
  // A copy, because the erase on the next line destroys the record.
  const TcamPlace old = recorded->second;
  tcamPlace_.erase(recorded);
  // A bank that was given back may hold another database's entries by now.
  const auto held = dbReqId_.find(old.tcamId);
  const auto reply = held == dbReqId_.end() ? nullptr : in_.dbData->entryReply()->reply(held->second);
  // The row is left alone if the request or its entries are gone, if the bank is no longer the one
  // written to, or if another tap port has the place, whose live entry would be wiped.
  if (!reply || reply->entries().empty() || reply->entries().front().bank != old.bank ||
      tapPortAt(old.fapId, old.fapPortId)) {
    return;
  }
  TRACE(5, "TapAggResourceMgrSm::invalidateOldTcamEntry {} left tcam {} offset {}", intf, old.tcamId, old.fapPortId);
  // The system port and the core stay at their defaults: writing an invalid entry needs only the
  // interface, the FAP, the TCAM and the FAP port.
  const IntfIdMapping mapping(intf, old.fapId, old.tcamId, old.fapPortId, SystemPhyPortId(), LocalCoreId());
  const auto offset = static_cast<U16>(old.fapPortId.value() & 0xFFFF);
  updateHwShadowTcamEntry(old.bank, offset, mapping, false);
  updateHwTcamEntry(old.bank, offset, mapping);
}

// Builds key and mask from the layout that the current profile gives for this FAP. Null means that
// the database is absent, and the caller then writes nothing.
Pelto::Ptr<ZavaRurera::TcamHwEntry> TapAggResourceMgrSm::buildTcamEntryForTapPort(const IntfIdMapping& mapping,
                                                                                  bool isActive) const {
  TRACE(8, "TapAggResourceMgrSm::buildTcamEntryForTapPort intf {}", mapping.intfId);
  const auto info = dbInfo(mapping.fapId);
  if (!info) {
    TRACE(3, "dbTapPort not ready yet or no dbTapPort in profile");
    return nullptr;
  }
  auto key = ZavaRurera::tcamHwEntryFactory(info);
  key->validIs(isActive);
  // An entry that is not valid needs no match fields, so the qualifiers and the prefix are
  // skipped.
  if (!isActive) {
    key->encode();
    return key;
  }
  for (const auto& [qualifier, field] : info->qualifier) {
    const U32 width = field->numberOfCopyBits();
    if (qualifier == qualifierInPort) {
      // The port is cut to the width of the field and the mask covers all of it. With a 9-bit
      // field, port 37 gives key 37 and mask 0x1FF.
      Ruk::bitStreamSet(key->key(), field->keyOffset(), width, mapping.fapPortId.value() & lowBits(width));
      Ruk::bitStreamSet(key->mask(), field->keyOffset(), width, lowBits(width));
    } else if (std::ranges::find(dontCareQualifiers, qualifier) == std::end(dontCareQualifiers)) {
      // An unknown qualifier is only traced. Its key and mask bits stay as the factory made them,
      // just like those of the qualifiers that are left open on purpose.
      TRACE(5, "Unexpected qualifier while creating key: {}", qualifier);
    }
  }
  TRACE(8, "TapAggResourceMgrSm::buildTcamEntryForTapPort key.value={} key.mask={} prefixLen={} prefixBits={}",
        key->key()[0], key->mask()[0], info->prefixLen(), info->prefixBits());
  if (const U32 prefixLen = info->prefixLen(); prefixLen != 0) {
    // The prefix takes the last bits of the first bank's share of the key. If a bank held 20 key
    // bytes, a 4-bit prefix would start at bit 160 - 4 = 156.
    const U32 start = keyBytesPerBank * 8 - prefixLen;
    Ruk::bitStreamSet(key->key(), start, prefixLen, info->prefixBits());
    Ruk::bitStreamSet(key->mask(), start, prefixLen, lowBits(prefixLen));
  }
  // Has to follow the last change to key and mask, so that it works on the finished bits.
  key->encode();
  return key;
}

VaveZirUze::GroupId TapAggResourceMgrSm::tapPortGroupId(IntfId intf) const {
  Pelto::String name = intf.stringValue();
  // A member is looked up under the name of its LAG. An entry that holds no LAG counts as no
  // membership, and the port's own name is used.
  if (const IntfId* lag = in_.smcd->portToLag.find(intf); lag && *lag) {
    name = lag->stringValue();
  }
  // A system of first-generation FAPs has no forwarding information: then there is no group.
  if (!in_.fwdInfo) {
    return VaveZirUze::GroupId(noGroup);
  }
  const auto key = in_.fwdInfo->componentSourceKeyMap.get(name);
  const auto component = key ? in_.fwdInfo->component(*key) : nullptr;
  // A name without a key and a key without a component both end as `noGroup`, so callers have a
  // single case to test.
  return VaveZirUze::GroupId(component ? component->groupId() : noGroup);
}

// Chooses what happens to the port's frames, without regard to what the TCAM profile can express;
// `buildTcamAction` fits the choice to the profile. Where something is missing the action keeps
// its initial values.
TapAggResourceMgrSm::TapPortAction TapAggResourceMgrSm::tapPortAction(IntfId intf) const {
  TapPortAction action;
  const auto settings = in_.mivoStatus->tapPort(intf);
  const VaveZirUze::GroupId groupId = tapPortGroupId(intf);
  // A destination record for the group takes precedence. If it exists but the settings, the group
  // or the outlif are missing, the port gets no destination; the nexthop groups are not tried
  // instead.
  if (const auto record = in_.mivoStatus->destination(groupId)) {
    const auto outlif = in_.tunnelStatus ? in_.tunnelStatus->groupIdOutlifMap.get(groupId) : std::nullopt;
    if (!settings) {
      TRACE(3, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort no tap port configured");
    } else if (groupId == noGroup) {
      TRACE(3, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort no groupId found for intf: {}", intf);
    } else if (!outlif) {
      TRACE(3, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort no outlif available");
    } else {
      // Outlif and destination are set together, so a group whose outlif has not arrived yet does
      // not get half an action.
      action.outlif = outlif->outlif.value();
      action.destination = record->destination();
      TRACE(8, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort group: {} destination: {}", groupId,
            action.destination);
      if (const auto& remove = settings->tapHeaderRemove(); remove.size != 0) {
        // The division binds before the OR. Removing 14 bytes gives 7, or 0x87 when the Ethernet
        // header goes too; an odd size is rounded down, so 15 also gives 7.
        action.headerRemove = (remove.preserveEth ? 0 : removeEthernetHeader) | remove.size / 2U;
      }
    }
  } else if (!settings) {
    TRACE(3, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort no tap port configured");
  } else if (const auto nexthopGroups = in_.mivoStatus->tapNexthopGroupDestination(intf.stringValue())) {
    action.destination = nexthopGroups->destination();
    // Lets the shadow write note the port in `nexthopGroupsWritten_`, which
    // `handleTapNexthopGroupDestination` consults before it programs the port again.
    action.fromNexthopGroups = true;
  } else {
    TRACE(3, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort no destination found for groupId {}", groupId);
  }
  return action;
}

// The destination that a write would choose at this moment, worked out by the same rules but
// without needing a bank or a ready database.
DestinationId TapAggResourceMgrSm::tapPortDestination(IntfId intf) const { return tapPortAction(intf).destination; }

Pelto::Ptr<ZavaRurera::TcamHwAction> TapAggResourceMgrSm::buildTcamActionEntryForTapPort(
    U8 bank, const IntfIdMapping& mapping) const {
  TRACE(8, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort");
  return buildTcamAction(bank, mapping, tapPortAction(mapping.intfId));
}

// Goes through the fields that the profile lists, so a field that the profile lacks is dropped
// without an error. The decision is passed in, which lets the caller record the very choice that
// was written.
Pelto::Ptr<ZavaRurera::TcamHwAction> TapAggResourceMgrSm::buildTcamAction(U8 bank, const IntfIdMapping& mapping,
                                                                          const TapPortAction& action) const {
  const IntfId intf = mapping.intfId;
  const auto info = dbInfo(mapping.fapId);
  if (!info) {
    TRACE(3, "dbTapPort not ready yet or no dbTapPort in profile");
    return nullptr;
  }
  const FapType fapType = in_.duveStatus->fapType(mapping.fapId);
  const auto settings = in_.mivoStatus->tapPort(intf);
  auto result = ZavaRurera::tcamHwActionFactory(dbTapPort);
  const auto write = [&](TcamAction field, U32 value) {
    TRACE(6, "TapPort : {}, TcamBank : {}, TcamAction : {}, ActionValue : {}", intf, bank, field, value);
    result->fieldIs(field, value);
  };
  for (const auto& [field, layout] : info->action) {
    switch (field) {
      case actionDestination:
        // The encoding depends on the FAP type. A destination that comes out as all ones is not
        // written, and the field stays as the factory made it.
        if (const U32 value = tapAggTcamDestination(action.destination, fapType); value != allOnes) {
          write(field, value);
        }
        break;
      case actionOutlif:
        if (action.outlif != allOnes) {
          write(field, action.outlif);
        }
        break;
      case actionTapForward: write(field, 1); break;
      case actionHeaderRemove:
        if (action.headerRemove != 0) {
          write(field, action.headerRemove);
        }
        break;
      // The counter follows from bank and FAP port, so a port that moves to another bank or row is
      // given its counter anew.
      case actionCounter: write(field, CrpsCounters::aclEntryOffset(bank, mapping.fapPortId.value())); break;
      case actionStatIdProfile: write(field, ZavaRurera::updateStatIdProfile(0, 0, 0, 1) & 0xFFFF); break;
      case actionTailEditing:
        // Frames on an internal recirculation interface do not get the tail edit.
        if (!Vorin::InternalRecircIntfId::isInternalRecircIntfId(intf)) {
          write(field, tailEditTapAgg);
        }
        break;
      // The settings can be absent, since a destination can be asked for a port that is not
      // configured; the id is then 0.
      case actionMvGrePortId: write(field, settings ? settings->mvGrePortId() : 0); break;
      default: TRACE(5, "Unexpected action while creating key: {}", field);
    }
  }
  // A port or a LAG has its outlif in the destination's encoding too; it is written again for those.
  const auto idType = action.destination.idType();
  if ((idType == DestinationId::idTypeSysPort || idType == DestinationId::idTypeLag) && info->actionHas(actionOutlif)) {
    write(actionOutlif, action.outlif);
  }
  return result;
}

// Writes the entry into the shadow only; `updateHwTcamEntry` must follow with the same bank and
// offset to bring it to the chip.
void TapAggResourceMgrSm::updateHwShadowTcamEntry(U8 bank, U16 offset, const IntfIdMapping& mapping, bool isActive) {
  TRACE(8, "TapAggResourceMgrSm::updateHwShadowTcamEntry intf: {}, isActive: {}", mapping.intfId, isActive);
  const auto key = buildTcamEntryForTapPort(mapping, isActive);
  if (!key) {
    return;
  }
  const FapRevision revision = in_.duveStatus->fapRevision(mapping.fapId);
  // The entry format below is used for this chip type alone, so any other stops here before the
  // shadow is touched.
  QEL_ASSERT(revision.fapType() == fapTypeJericho2, "Unexpected chip type " << revision.chipType());
  const DbKeySize keySize = key->dbInfo()->keySize();
  for (U8 half = 0; half < banksPerEntry(keySize); ++half) {
    TRACE(8, "TapAggResourceMgrSm::updateHwShadowTcamEntry programming {} bank", half == 0 ? "first" : "second");
    WideTcamEntry wide;
    NarrowTcamEntry narrow;
    // A wide key is split over neighbouring banks at the same row. With two banks per entry and
    // bank 6, the first `keyBytesPerBank` bytes go to bank 6 and the next to bank 7.
    const U32 first = half * keyBytesPerBank;
    ZavaRurera::doProgramSingleEntry(wide, &narrow, key->key() + first, key->mask() + first, keyBytesPerBank, isActive,
                                     keySize);
    in_.sharedHwShadow->bankHwIs(mapping.tcamId, bank + half, offset, wide, &narrow);
    TRACE(8, "bankHwIs tcam {} bankNo: {} offset: {} key size {} is valid {} dbKeySize {}", mapping.tcamId, bank + half,
          offset, key->keySize(), key->valid(), keySize);
  }
}

void TapAggResourceMgrSm::updateHwShadowTcamActionEntry(U8 bank, U16 offset, const IntfIdMapping& mapping) {
  TRACE(8, "TapAggResourceMgrSm::updateHwShadowTcamActionEntry intf: {}", mapping.intfId);
  TRACE(8, "TapAggResourceMgrSm::buildTcamActionEntryForTapPort");
  const TapPortAction taken = tapPortAction(mapping.intfId);
  const auto action = buildTcamAction(bank, mapping, taken);
  if (!action) {
    return;
  }
  // Recorded only after the action could be built, so a port whose database is missing is not
  // marked as written. A later write with another kind of destination takes the mark away.
  if (taken.fromNexthopGroups) {
    nexthopGroupsWritten_.insert(mapping.intfId);
  } else {
    nexthopGroupsWritten_.erase(mapping.intfId);
  }
  const TcamActionWords words = action->buildAction(*in_.duveStatus, mapping.tcamId);
  // Any size other than 320 is treated as 160, and this sets how many action tables one entry
  // fills.
  const U16 tables = actionBanksPerEntry(isDbTapPortKeySize320(mapping.fapId) ? dbKeySize320 : dbKeySize160);
  for (U16 table = 0; table < tables; ++table) {
    // Each table takes one element of the built action, all at the same row.
    in_.sharedHwShadow->actionBankHwIs(mapping.tcamId, firstActionBank(bank) + table, offset, &words[table], 1);
  }
}

// Each chip write is one batch, which copies from the shadow what was written there just before.
template <class AddCommands>
void TapAggResourceMgrSm::enqueueFromShadow(const IntfIdMapping& mapping, std::string_view what,
                                            const AddCommands& addCommands) {
  const auto info = dbInfo(mapping.fapId);
  if (!info) {
    TRACE(3, "dbTapPort not ready yet or no dbTapPort in profile");
    return;
  }
  const RuviVO::FapTcam& fapTcam = RuviVO::VazaVivoInterface::tcamIface()->getFapTcamByDbType(mapping.tcamId, *info);
  const auto cmds = ZavaRurera::tcamBulkCmdsFactory();
  // The callback runs here, before the batch is queued, and adds its commands for the key size in
  // force now. If the database has gone, the function has already returned and nothing is queued.
  addCommands(fapTcam, *cmds, info->keySize());
  Duve::cmdBatchEnqHelper(in_.writeCmdRingConfig, cmds);
  TRACE(3, "Num cmds batch enqueued in TCAM {}: {} Enq version num: {}", what,
        in_.writeCmdRingConfig->cmdBatch().size(), in_.writeCmdRingConfig->enqueueVersion());
}

void TapAggResourceMgrSm::updateHwTcamEntry(U8 bank, U16 offset, const IntfIdMapping& mapping) {
  TRACE(8, "TapAggResourceMgrSm::updateHwTcamEntry intf: {}", mapping.intfId);
  enqueueFromShadow(mapping, "entry",
                    [&](const RuviVO::FapTcam& fapTcam, SchanAccel::SchanCmds& cmds, DbKeySize keySize) {
                      // Covers the same banks as the loop in `updateHwShadowTcamEntry`; both take
                      // their number from the key size, so the whole of a wide entry reaches the
                      // chip in one batch.
                      for (U8 half = 0; half < banksPerEntry(keySize); ++half) {
                        fapTcam.bulkWriteEntries(cmds, bank + half, offset, 1);
                      }
                    });
}

void TapAggResourceMgrSm::updateHwTcamActionEntry(U8 bank, U16 offset, const IntfIdMapping& mapping) {
  TRACE(8, "TapAggResourceMgrSm::updateHwTcamActionEntry intf: {}", mapping.intfId);
  enqueueFromShadow(
      mapping, "entry action", [&](const RuviVO::FapTcam& fapTcam, SchanAccel::SchanCmds& cmds, DbKeySize keySize) {
        for (U16 table = 0; table < actionBanksPerEntry(keySize); ++table) {
          const U16 actionBank = firstActionBank(bank) + table;
          // The command carries the address of the shadow's copy and not the data, so
          // `updateHwShadowTcamActionEntry` has to run first.
          const U64 dmaAddress = in_.sharedHwShadow->getDmaAddress(fapTcam.actionLocation(actionBank, offset));
          fapTcam.bulkWriteActions(cmds, dmaAddress, actionBank, offset, 1, actionBank % 2 == 0, true);
        }
      });
}

// A reply is where waiting ports get their entries: those that found none in `programTcamTapPort`
// are written from here.
void TapAggResourceMgrSm::handleEntryReply(U32 id) {
  TRACE(8, "TapAggResourceMgrSm::handleEntryReply id: {}", id);
  // A reply can still arrive after TAP aggregation was turned off; its entries must then stay
  // unused.
  if (!tapAggEnabled_) {
    TRACE(5, "Not in TapAgg mode");
    return;
  }
  const auto reply = in_.dbData->entryReply()->reply(id);
  if (!reply || reply->dbType() != dbTapPort || reply->entries().empty()) {
    TRACE(5, "TapAggResourceMgrSm::handleEntryReply No dbTapPort with entries for reply {}", id);
    return;
  }
  // Only the active supervisor clears the port causes; one in another mode leaves them as they
  // are.
  if (in_.redStatus->mode() == Redundancy::Mode::active) {
    in_.tapAggPortCauseStatus->intfStatusDelAll();
  }
  // Requests are made for each TCAM separately, so just the one that this reply serves is
  // programmed.
  programTcam(reply->tcamId());
}

}  // namespace Hardware::Duve::Mivo
