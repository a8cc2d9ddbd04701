/*
 * Gives pending entries of the ordered table an outlif and mirrors the placed ones in the state
 * entity. Changes of the table reach `handleEntry`, which frees the outlif of an entry that went
 * or is pending again, and then `serveWaiting`, which works through `waiting_` from the front.
 * `placed_`, `outlifs_` and the mirrored entries must change together.
 */
#include "sim/ResourceTableService.h"

#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {

using Hardware::RavaRare::ResourceEntry;

namespace {

constexpr const char* statePath = "sim/resourceTable";

}  // namespace

QEL_DEFINE(ResourceTableEntry);
QEL_DEFINE(ResourceTableState);

ResourceTableService::ResourceTableService(Switch& sw)
    : Service("ResourceTableService", sw.entity<ResourceTableState>(statePath)),
      state_(sw.entity<ResourceTableState>(statePath)),
      table_(sw.entity<Hardware::RavaRare::OrderedTable>("hardware/duve/resourceMgr/AsicResourceMgrDuve/Default")) {
  watch(table_->entry, [this](const Key& key) { handleEntry(key); });
  for (const Key& key : table_->entry.keys()) {
    handleEntry(key);
  }
  const auto retry = [this] { later([this] { serveWaiting(); }); };
  watch(state_->fail, retry);
  watch(state_->capacity, retry);
}

void ResourceTableService::handleEntry(const Key& key) {
  later([this, key] {
    // A new request of a key replaces its entry: the old one's outlif goes back first.
    if (const auto outlif = placed_.find(key); outlif != placed_.end()) {
      const auto entry = table_->entry(key);
      if (!entry || entry->entryState() == Asic::SwTableBase::pending()) {
        outlifs_.free(outlif->second);
        placed_.erase(outlif);
        state_->entryDel(key);
      }
    }
    if (const auto entry = table_->entry(key); entry && entry->entryState() == Asic::SwTableBase::pending()) {
      waiting_.push_back(key);
    }
    serveWaiting();
  });
}

void ResourceTableService::serveWaiting() {
  while (!waiting_.empty()) {
    const Key key = waiting_.front();
    const auto entry = std::const_pointer_cast<ResourceEntry>(table_->entry(key));
    // A key can stand in the queue twice or outlive its entry; such leftovers are dropped here, so
    // that no key is given two outlifs.
    if (!entry || entry->entryState() != Asic::SwTableBase::pending() || placed_.contains(key)) {
      waiting_.pop_front();
      continue;
    }
    // Tested before the room, so `fail` also answers the entries that a full pool holds back.
    if (failing()) {
      waiting_.pop_front();
      entry->entryStateIs(Asic::SwTableBase::failure());
      entry->versionIs(entry->version() + 1);
      continue;
    }
    if (!hasRoom(placed_.size()) || outlifs_.freeCount() == 0) {
      // The key stays at the front and keeps its turn until `capacity` changes or another entry is
      // handled.
      return;
    }
    waiting_.pop_front();
    const U32 outlif = *outlifs_.alloc();
    placed_.emplace(key, outlif);
    const auto shown = state_->entryIs(key);
    shown->fapMaskIs(entry->fapMask());
    shown->contentIs(entry->content());
    shown->outlifIs(outlif);
    entry->outlifIs(outlif);
    entry->entryStateIs(Asic::SwTableBase::success());
    entry->versionIs(entry->version() + 1);
    shown->versionIs(entry->version());
  }
}

}  // namespace Sim
