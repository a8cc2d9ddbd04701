#pragma once

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/PortMirrorInfo.h"

// The writers of what one port, or one core, mirrors. Each is built for one `writeHw`, which enqueues one batch for one
// FAP. For a FAP that the accelerator cannot address it throws `Qel::RangeException` and enqueues nothing.

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

/// A port's ingress mirror profiles: one table entry for each VLAN index that the record names.
struct RxPortMirrorConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  /// The entry of a port and VLAN index in the IHP LL mirror profile table.
  static U32 offset(U32 vid, U32 localPortId, const FapRevision& fapRev);

  Pelto::Ptr<const Status> duveStatus;
  RxPortMirrorInfo rxPortMirrorInfo;

  explicit operator bool() const { return *this != RxPortMirrorConfig(); }
  bool operator==(const RxPortMirrorConfig&) const = default;
};

/// A port's egress mirror profiles, and what the profiles of its FAP stand for.
struct TxPortMirrorConfig {
  /// The profile of untagged packets must be one that the chip has, and not 0.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  TxPortMirrorInfo txPortMirrorInfo;
  TxMirrorProfileMap txMirrorProfileMap;
  /// Clear when the caller writes the map once for many ports of the FAP.
  bool withProfileMap = true;

  explicit operator bool() const { return *this != TxPortMirrorConfig(); }
  bool operator==(const TxPortMirrorConfig&) const = default;
};

/// What the TX mirror profiles of a FAP stand for, on every core.
struct TxMirrorProfileMappingConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  TxMirrorProfileMap txMirrorProfileMap;
  FapId fapId;

  bool operator==(const TxMirrorProfileMappingConfig&) const = default;
};

/// The way from a core's egress PMF profiles to the TX mirror profiles, and what those stand for.
struct EpmfPortMirrorConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  Pelto::Ptr<const TxMirrorInfo> txMirrorInfo;
  TxMirrorProfileMap txMirrorProfileMap;
  Pelto::Ptr<const EpmfMirrorInfo> epmfMirrorInfo;
  FapId fapId;
  LocalCoreId localCoreId{0};
  /// Clear when the caller writes the map of the FAP, which reaches every core, with another core's.
  bool withProfileMap = true;

  explicit operator bool() const { return *this != EpmfPortMirrorConfig(); }
  bool operator==(const EpmfPortMirrorConfig&) const = default;
};

/// A FAP port that mirrors nothing as a start leaves it, with no profile written: a place that no port holds any more,
/// or a port while no session exists. Its RX profiles go too where asked, on a FAP that mirroring manages.
struct BlankPortMirrorConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  FapId fapId;
  U32 localPortId = 0;
  LocalCoreId localCoreId{0};
  bool withRx = true;

  bool operator==(const BlankPortMirrorConfig&) const = default;
};

/// Egress sFlow: gives all VLAN indexes of a port one egress mirror profile, or 0 to stop.
struct SflowTxPortConfig {
  /// A port that the status does not know is on no FAP, so it throws.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  Vorin::IntfId intfId;
  SnifProfile snifProfile;

  explicit operator bool() const { return *this != SflowTxPortConfig(); }
  bool operator==(const SflowTxPortConfig&) const = default;
};

}  // namespace Hardware::Duve::Mivo
