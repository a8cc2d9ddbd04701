#pragma once

#include <array>
#include <bitset>
#include <map>
#include <optional>

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/PortMirrorInfo.h"

// The writers of what one port, or one core, mirrors. Each is built for one `writeHw`, which enqueues one batch for one
// FAP. For a FAP that the accelerator cannot address it throws `Qel::RangeException` and enqueues nothing. Each notes
// what it writes in its `record`, which it needs.

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

/// What the agent last wrote in the port mirror tables of each FAP, since the FAP came. In the TX tables: the TX
/// profiles of each port place, whichever feature wrote them (a session's source, egress sFlow, the reset of a port
/// that no source holds, a blank), and the FAP's TX profile map. In the RX table: the RX profile of each port place and
/// VLAN index, a session's source's or the 0 of a port that no RX source holds. The writers below note each write here
/// as they enqueue it, so that once the ring has carried out what waits the chips hold what the record does; a fault in
/// the block of the TX tables, or in that of the RX table, has its part written again, behind what waits and before
/// what comes later. A FAP that leaves, or whose id another chip takes, drops what it held.
class PortMirrorTablesRecord {
 public:
  void profilesWritten(const Status& status, const TxPortMirrorInfo& port);
  void mapWritten(const Status& status, FapId fap, const TxMirrorProfileMap& map);
  void rxProfileWritten(const Status& status, FapId fap, LocalCoreId core, U32 localPortId, VidIndex vid,
                        SnifProfile profile);
  /// The cleanup writes every FAP's map empty and every RX profile 0, on a ring of its own.
  void cleanedUp();
  void fapDel(FapId fap) { faps_.erase(fap); }
  /// One batch for the FAP with all that the record holds of its TX tables: the TX profiles by core and FAP port, then
  /// the map.
  void writeTxAgain(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& status,
                    FapId fap);
  /// One batch for the FAP with every RX profile that the record holds of it, by core, FAP port and VLAN index.
  void writeRxAgain(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& status,
                    FapId fap);
  /// The entries held: the TX and RX port places and the maps.
  std::size_t entries() const;

 private:
  /// A port place's RX profiles, of the VLAN indexes written.
  struct RxProfiles {
    std::array<SnifProfile, VidIndex::max + 1> ofVid{};
    std::bitset<VidIndex::max + 1> written;
  };
  struct OfFap {
    /// The FAP's arrival when its entries were written.
    U64 arrival = 0;
    /// By core and FAP port.
    std::map<std::pair<U8, U32>, U32> profiles;
    std::optional<TxMirrorProfileMap> map;
    /// By core and FAP port.
    std::map<std::pair<U8, U32>, RxProfiles> rxProfiles;
  };
  /// The FAP's record, dropped first if it holds what the chip before it under the id was given.
  OfFap& current(const Status& status, FapId fap);
  /// The FAP's record, or none, dropped, when the FAP has gone.
  const OfFap* present(const Status& status, FapId fap);

  std::map<FapId, OfFap> faps_;
};

/// A port's ingress mirror profiles: one table entry for each VLAN index that the record names.
struct RxPortMirrorConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  /// The entry of a port and VLAN index in the IHP LL mirror profile table.
  static U32 offset(U32 vid, U32 localPortId, const FapRevision& fapRev);

  Pelto::Ptr<const Status> duveStatus;
  PortMirrorTablesRecord* record = nullptr;
  RxPortMirrorInfo rxPortMirrorInfo;

  explicit operator bool() const { return *this != RxPortMirrorConfig(); }
  bool operator==(const RxPortMirrorConfig&) const = default;
};

/// A port's egress mirror profiles, and what the profiles of its FAP stand for.
struct TxPortMirrorConfig {
  /// The profile of untagged packets must be one that the chip has, and not 0.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  PortMirrorTablesRecord* record = nullptr;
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
  PortMirrorTablesRecord* record = nullptr;
  TxMirrorProfileMap txMirrorProfileMap;
  FapId fapId;

  bool operator==(const TxMirrorProfileMappingConfig&) const = default;
};

/// The way from a core's egress PMF profiles to the TX mirror profiles, and what those stand for.
struct EpmfPortMirrorConfig {
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  PortMirrorTablesRecord* record = nullptr;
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
  PortMirrorTablesRecord* record = nullptr;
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
  PortMirrorTablesRecord* record = nullptr;
  Vorin::IntfId intfId;
  SnifProfile snifProfile;

  explicit operator bool() const { return *this != SflowTxPortConfig(); }
  bool operator==(const SflowTxPortConfig&) const = default;
};

}  // namespace Hardware::Duve::Mivo
