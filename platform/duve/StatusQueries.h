#pragma once

#include <optional>

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Bitmap.h"

// Questions about the Duve status.

namespace Hardware::Duve {

inline bool isJerichoMode(const Status& status) { return status.oldestFapInSystem() == fapTypeJericho; }
inline bool isJericho2Mode(const Status& status) { return status.oldestFapInSystem() == fapTypeJericho2; }

/// Where a port sits: its FAP and FAP port from the port map, its core from the core map.
struct PortPlace {
  FapId fapId;
  FapPortId fapPortId;
  LocalCoreId core;

  auto operator<=>(const PortPlace&) const = default;
};
/// Nothing for a port whose port map or core map is not valid.
std::optional<PortPlace> portPlace(const Status& status, SystemPhyPortId port);
std::optional<PortPlace> portPlace(const Status& status, Vorin::IntfId intf);

/// Whether a FAP of that type is present.
bool isFapTypeSupported(const Status& status, FapType fapType);

/// The major revisions that a component manages.
struct FapRevMajorList : Qel::Entity {
  QEL_ENTITY(FapRevMajorList);
  QEL_SET(FapRevMajor, fapRevMajor);

  bool has(const FapRevision& revision) const { return fapRevMajorHas(revision.revMajor()); }
};

/// The major revisions of that type that the system supports, present or not; those of every type for `fapTypeUnknown`.
Pelto::Ptr<FapRevMajorList> supportedFapRevMajors(const Status& status, FapType fapType);

/// The FAPs that are present.
SchanAccel::Fapmask getSystemFapmask(const Status& status);

/// Each is empty for a slot or a FAP that the status does not know.
Pelto::String slotIdToSliceId(Fru::SlotId slot, const Status& status);
Pelto::String fapIdToSliceId(FapId fap, const Status& status);

/// Every core has a TCAM. Null ids give a null id.
SystemTcamId getSystemTcamId(FapId fap, LocalCoreId core);
FapId systemTcamIdToFapId(const Status& status, SystemTcamId tcam);
LocalCoreId systemTcamIdToLocalCoreId(const Status& status, SystemTcamId tcam);
/// The name of the TCAM's FAP, for messages.
Pelto::String fapTcamName(const Status& status, SystemTcamId tcam);
/// The TCAMs of those FAPs of the mask that are present.
Ruk::IdSet getAllValidTcamIds(const Status& status, const SchanAccel::Fapmask& fapmask);

}  // namespace Hardware::Duve
