#include "platform/duve/StatusQueries.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {
namespace {

/// Each FAP has this many TCAM ids set aside, however many cores it has.
constexpr U32 tcamIdsPerFap = LocalCoreId::null;

}  // namespace

QEL_DEFINE(FapRevMajorList);

std::optional<PortPlace> portPlace(const Status& status, SystemPhyPortId port) {
  const PortMap portMap = status.portMap(port);
  const CoreMap coreMap = status.coreMap(port);
  if (!portMap.valid() || !coreMap.valid()) {
    return std::nullopt;
  }
  return PortPlace{.fapId = portMap.fapId, .fapPortId = portMap.fapPortId, .core = coreMap.core};
}

std::optional<PortPlace> portPlace(const Status& status, Vorin::IntfId intf) {
  return portPlace(status, status.systemPhyPortId(intf));
}

bool isFapTypeSupported(const Status& status, FapType fapType) {
  return std::ranges::any_of(status.fapRevMajor(), [=](const auto& entry) { return entry.second == fapType; });
}

// Every revision of the family, whether a FAP of it is present yet or not: a FAP of another revision that comes after
// the start is managed as it would be after a restart.
Pelto::Ptr<FapRevMajorList> supportedFapRevMajors(const Status&, FapType fapType) {
  auto list = std::make_shared<FapRevMajorList>();
  for (const FapRevision& revision : knownFapRevisions()) {
    if (revision.fapType() == fapType || fapType == fapTypeUnknown) {
      list->fapRevMajorIs(revision.revMajor());
    }
  }
  return list;
}

SchanAccel::Fapmask getSystemFapmask(const Status& status) {
  SchanAccel::Fapmask faps;
  for (const auto& [fap, revision] : status.fapRevision) {
    faps.fapIdIs(fap, true);
  }
  return faps;
}

Pelto::String slotIdToSliceId(Fru::SlotId slot, const Status& status) { return status.sliceId(slot); }

Pelto::String fapIdToSliceId(FapId fap, const Status& status) {
  const Fru::SlotId* slot = status.fapSlotId.find(fap);
  return slot ? slotIdToSliceId(*slot, status) : Pelto::String();
}

SystemTcamId getSystemTcamId(FapId fap, LocalCoreId core) {
  return fap.valid() && core.valid() ? SystemTcamId(fap * tcamIdsPerFap + core) : SystemTcamId();
}

FapId systemTcamIdToFapId(const Status&, SystemTcamId tcam) {
  return FapId(std::min<U32>(tcam / tcamIdsPerFap, FapId::null));
}

LocalCoreId systemTcamIdToLocalCoreId(const Status&, SystemTcamId tcam) {
  return tcam.valid() ? LocalCoreId(tcam % tcamIdsPerFap) : LocalCoreId();
}

Pelto::String fapTcamName(const Status& status, SystemTcamId tcam) {
  return status.fapName(systemTcamIdToFapId(status, tcam));
}

Ruk::IdSet getAllValidTcamIds(const Status& status, const SchanAccel::Fapmask& fapmask) {
  Ruk::IdSet tcams;
  for (const FapId fap : fapmask.fapIds()) {
    for (U32 core = 0; core < std::min<U32>(status.numCores(fap), tcamIdsPerFap); ++core) {
      tcams.insert(getSystemTcamId(fap, LocalCoreId(core)));
    }
  }
  return tcams;
}

}  // namespace Hardware::Duve
