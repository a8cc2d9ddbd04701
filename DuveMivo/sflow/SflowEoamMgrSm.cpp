/*
 * Keeps the egress OAM counter entries on the chips, and the indexes they carry, in step with the
 * non-egress ESEM entries. A changed ESEM entry makes the manager take or give back a reference on
 * the interface's index, then has the record write or delete the entry of the key's system port.
 * The record enqueues on the write ring and forgets a port once the ring's completed version
 * reaches its latest delete. Indexes and recorded ports both live in `sflowPPMapping`, so a new
 * manager first claims the indexes found there.
 */
#include "DuveMivo/sflow/SflowEoamMgrSm.h"

#include <cstdlib>

#include "DuveMivo/sflow/SflowSchanCmdTypes.h"
#include "platform/duve/CmdRing.h"
#include "platform/entities/DuveSflow.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowEoamMgrSm");

/// What the counter manager hands the egress OAM write; the chips do not read it.
constexpr U8 counterKeyPrefix = 12;

}  // namespace

SflowEoamCounterRecord::SflowEoamCounterRecord(Inputs inputs)
    : Reactor("SflowEoamCounterRecord"), inputs_(std::move(inputs)) {
  watch(inputs_.writeCmdRingStatus->completedVersion, &SflowEoamCounterRecord::handleCompletedVersion);
}

void SflowEoamCounterRecord::writeCounter(U16 sysPort, U32 index) {
  // Forgetting the last delete makes one that is still in the ring leave the record alone when it
  // completes: the entry written here comes after it and stays on the chips.
  lastDelete_.erase(sysPort);
  inputs_.sflowPPMapping->counterEntryIs(sysPort);
  EgressOamCounterConfig{inputs_.duveStatus,
                         {.sysPhyPort = sysPort, .keyPrefix = counterKeyPrefix, .counterBase = index}}
      .writeAllHw(inputs_.writeCmdRingConfig, emDbsInsert);
}

void SflowEoamCounterRecord::deleteCounter(U16 sysPort) {
  EgressOamCounterConfig{inputs_.duveStatus, {.sysPhyPort = sysPort, .keyPrefix = counterKeyPrefix}}.writeAllHw(
      inputs_.writeCmdRingConfig, emDbsDelete);
  // The chip delete above goes out for an unrecorded port too; just the tracking is skipped, as
  // there is no record to remove.
  if (!inputs_.sflowPPMapping->counterEntry.has(sysPort)) {
    return;
  }
  // Every batch enqueued so far is done when the completed version reaches this one.
  const U64 version = inputs_.writeCmdRingConfig->enqueueVersion();
  deletesSent_.emplace_back(version, sysPort);
  lastDelete_[sysPort] = version;
  // The ring may have completed this version already, and then no further change of
  // `completedVersion` need come to remove the record.
  handleCompletedVersion();
}

void SflowEoamCounterRecord::deleteLeftCounters(const std::function<bool(U16)>& needed) {
  for (const U16 sysPort : inputs_.sflowPPMapping->counterEntry.keys()) {
    if (!lastDelete_.contains(sysPort) && !needed(sysPort)) {
      TRACE(8, "SflowEoamCounterRecord::deleteLeftCounters sysPort {}", sysPort);
      deleteCounter(sysPort);
    }
  }
}

bool SflowEoamCounterRecord::empty() const { return inputs_.sflowPPMapping->counterEntry.empty(); }

void SflowEoamCounterRecord::handleCompletedVersion() {
  const U64 completed = inputs_.writeCmdRingStatus->completedVersion();
  // Deletes are queued in the order sent, so the first one whose version is not reached ends the
  // search.
  while (!deletesSent_.empty() && deletesSent_.front().first <= completed) {
    const auto [version, sysPort] = deletesSent_.front();
    deletesSent_.pop_front();
    // A later write or delete of the port outdates this one. With deletes at versions 7 and 9,
    // completing 7 finds 9 in `lastDelete_` and keeps the record; completing 9 removes it.
    if (const auto last = lastDelete_.find(sysPort); last != lastDelete_.end() && last->second == version) {
      lastDelete_.erase(last);
      inputs_.sflowPPMapping->counterEntryDel(sysPort);
    }
  }
}

SflowEoamMgrSm::SflowEoamMgrSm(Inputs inputs) : Reactor("SflowEoamMgrSm"), inputs_(std::move(inputs)) {
  TRACE(8, "SflowEoamMgrSm::handleInitialized");
  counterIdxAllocator_ = sflowAccelAllocatorFactory(
      std::getenv("SFLOW_INTF_COUNTER_EXHAUSTION") != nullptr ? numCountersWhenExhausting : numCounters);
  // The records outlive a manager: a new one must not hand out an index that an interface already has.
  for (const auto& [intf, index] : inputs_.sflowPPMapping->intfToCounterIdx) {
    counterIdxAllocator_->allocateIndexAtPos(index & 0xFFFF);
  }
  watch(inputs_.sflowEsemEntries->esem, &SflowEoamMgrSm::handleEsemEntry);
  handlePortMapVersion();
}

Pelto::Ptr<SflowEoamMgrSm> SflowEoamMgrSmIs(SflowEoamMgrSm::Inputs inputs) {
  return std::make_shared<SflowEoamMgrSm>(std::move(inputs));
}

U32 SflowEoamMgrSm::counterIdxRefCount(Vorin::IntfId intf) const {
  const auto found = counterIdxRefCount_.find(intf);
  return found == counterIdxRefCount_.end() ? 0 : found->second;
}

void SflowEoamMgrSm::handlePortMapVersion() {
  TRACE(8, "SflowEoamMgrSm::handlePortMapVersion");
  for (const SflowEsemKey& key : inputs_.sflowEsemEntries->esem.keys()) {
    handleEsemEntry(key);
  }
}

void SflowEoamMgrSm::dropUnclaimedCounters() {
  for (const Vorin::IntfId intf : inputs_.sflowPPMapping->intfToCounterIdx.keys()) {
    // An index that the constructor claimed has no reference count until a key of its interface is
    // added. Run before the ESEM entries are in, this would free indexes that are still wanted.
    if (!counterIdxRefCount_.contains(intf)) {
      TRACE(8, "SflowEoamMgrSm::dropUnclaimedCounters {}", intf);
      counterIdxAllocator_->freeIndex(inputs_.sflowPPMapping->intfToCounterIdx(intf) & 0xFFFF);
      inputs_.sflowPPMapping->intfToCounterIdxDel(intf);
    }
  }
  // The entries that an earlier run left, when its deletes were dropped by a restart or never sent.
  inputs_.counterRecord->deleteLeftCounters([this](U16 sysPort) { return counterHolder(sysPort).has_value(); });
}

void SflowEoamMgrSm::handleEsemEntry(const SflowEsemKey& key) {
  TRACE(8, "SflowEoamMgrSm::handleEsemEntry {}", key);
  if (key.type == egress) {
    return;
  }
  inputs_.sflowEsemEntries->esemHas(key) ? addEntry(key) : delEntry(key);
}

void SflowEoamMgrSm::addEntry(const SflowEsemKey& key) {
  TRACE(8, "SflowEoamMgrSm::addEntry {}", key);
  if (!counted_.contains(key)) {
    if (allocateIdx(key.intfId) == noCounter) {
      TRACE(0, "SflowEoamMgrSm::addEntry No counter available ");
      // Without an index the key stays out of `counted_`: its delete then gives back no reference,
      // and a repeated add, as from `handlePortMapVersion`, tries to allocate again.
      return;
    }
    counted_.insert(key);
  }
  writeHeldCounter(key.sysPort());
}

void SflowEoamMgrSm::delEntry(const SflowEsemKey& key) {
  TRACE(8, "SflowEoamMgrSm::delEntry {}", key);
  // Erasing the key first takes it out of the search for a holder, so the entry below passes to
  // another key at the system port or is deleted.
  if (counted_.erase(key) != 0) {
    deallocateIdx(key.intfId);
  }
  writeHeldCounter(key.sysPort());
}

// The entry is keyed by the system port alone, and several keys may count there: it carries the index of the one that
// `counterHolder` names, whichever of them changed last, as a start that adds them all in any order leaves it.
void SflowEoamMgrSm::writeHeldCounter(U16 sysPort) {
  if (const auto holder = counterHolder(sysPort)) {
    // The holder comes from `counted_`, where each key has a reference on its interface's index,
    // so the index is still recorded.
    inputs_.counterRecord->writeCounter(sysPort, inputs_.sflowPPMapping->intfToCounterIdx(holder->intfId));
  } else {
    inputs_.counterRecord->deleteCounter(sysPort);
  }
}

U16 SflowEoamMgrSm::allocateIdx(Vorin::IntfId intf) {
  TRACE(8, "SflowEoamMgrSm::allocateIdx {}", intf);
  U16 index = 0;
  if (const auto recorded = inputs_.sflowPPMapping->intfToCounterIdx.get(intf)) {
    index = static_cast<U16>(*recorded);
    // The position may be claimed already, by the constructor or by another key of the interface,
    // yet `deallocateIdx` frees it once. This relies on repeated claims counting as one.
    counterIdxAllocator_->allocateIndexAtPos(index);
  } else {
    const U32 allocated = counterIdxAllocator_->allocateIndex();
    if (allocated == SflowAccelAllocator::invalidIdx) {
      TRACE(0, "SflowEoamMgrSm::allocateIdx No counter available ");
      return noCounter;
    }
    index = static_cast<U16>(allocated);
    inputs_.sflowPPMapping->intfToCounterIdxIs(intf, index);
  }
  ++counterIdxRefCount_[intf];
  return index;
}

void SflowEoamMgrSm::deallocateIdx(Vorin::IntfId intf) {
  TRACE(8, "SflowEoamMgrSm::deallocateIdx {}", intf);
  const auto recorded = inputs_.sflowPPMapping->intfToCounterIdx.get(intf);
  if (!recorded) {
    return;
  }
  const auto count = counterIdxRefCount_.find(intf);
  QEL_ASSERT_AS(count != counterIdxRefCount_.end(), "counterIdxRefCountHas( intf )");
  // With two keys on one interface, the first delete takes the count from 2 to 1 and the index
  // stays; the second brings it to 0, and index and record go together.
  if (--count->second == 0) {
    counterIdxRefCount_.erase(count);
    counterIdxAllocator_->freeIndex(*recorded & 0xFFFF);
    inputs_.sflowPPMapping->intfToCounterIdxDel(intf);
  }
}

std::optional<SflowEsemKey> SflowEoamMgrSm::counterHolder(U16 sysPort) const {
  for (const SflowEsemKeyType type : {both, ingress}) {
    for (const U32 destination : destinationsAtSysPort(sysPort)) {
      const SflowEsemKey from{.type = type, .destination = Qel::UBits<21>(destination)};
      // The search key sets just type and destination, so this finds the first counted key with
      // both, as long as those two lead the ordering and the unset fields sort lowest. The checks
      // below reject a hit on another type or destination.
      const auto found = counted_.lower_bound(from);
      if (found != counted_.end() && found->type == type && found->destination == destination) {
        return *found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace Hardware::Duve::Mivo
