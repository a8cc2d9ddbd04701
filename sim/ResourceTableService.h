#pragma once

#include "platform/duve/ResourceTable.h"
#include "platform/framework/Bitmap.h"
#include "sim/Service.h"

namespace Sim {

/// An entry of the ordered table as the manager placed it.
struct ResourceTableEntry : Qel::Entity {
  QEL_ENTITY(ResourceTableEntry);
  QEL_ATTR(SchanAccel::Fapmask, fapMask);
  QEL_ATTR(Pelto::String, content);
  QEL_ATTR(U32, outlif);
  QEL_ATTR(U32, version);
};

/// "sim/resourceTable": the knobs, and every placed entry by application and key.
struct ResourceTableState : ServiceKnobs {
  QEL_ENTITY(ResourceTableState, ServiceKnobs);
  QEL_ENTITIES(Hardware::RavaRare::ResourceEntryKey, ResourceTableEntry, entry);
};

/// The manager of the ordered table "AsicResourceMgrDuve". It places each pending entry from a later task: the lowest
/// free outlif from 0x30000, then the state, then a new version; a refused entry ("fail") gets the failure state. An
/// entry held back ("hold") or beyond `capacity` waits. An entry released gives its outlif back.
class ResourceTableService : public Service {
 public:
  static constexpr U32 firstOutlif = 0x30000;
  static constexpr U32 lastOutlif = firstOutlif + 0xFFFF;

  explicit ResourceTableService(Switch& sw);

 private:
  using Key = Hardware::RavaRare::ResourceEntryKey;

  void handleEntry(const Key& key);
  void serveWaiting();

  const Pelto::Ptr<ResourceTableState> state_;
  const Pelto::Ptr<const Hardware::RavaRare::OrderedTable> table_;
  /// The outlif of each placed entry.
  std::map<Key, U32> placed_;
  std::deque<Key> waiting_;
  Ruk::NumAllocator outlifs_{firstOutlif, lastOutlif};
};

}  // namespace Sim
