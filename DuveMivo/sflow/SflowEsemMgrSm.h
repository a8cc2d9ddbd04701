#pragma once

#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"

namespace DuveTm {
struct TmMapping;
}

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
struct MdbStatus;
}

namespace Hardware::Duve::Mivo {

/// Keeps the ESEM SNMP source and destination tables of the chips in step with the entries that accelerated sFlow
/// wants, and with the fixed entries of the ports toward the CPU and their VOQs. The tables are a function of those:
/// nothing that was written is remembered.
///
/// The tables' physical table is shared with MvGre, and a clear removes its entries too; `rewriteOtherWriters`, when
/// given, writes them again after each.
class SflowEsemMgrSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const SflowEsemEntries> sflowEsemEntries;
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const MdbStatus> mdbStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    std::function<void()> rewriteOtherWriters;
  };

  /// Clears both tables on the FAPs it serves, then writes all that is wanted.
  explicit SflowEsemMgrSm(Inputs inputs);

  /// Writes the CPU ports' entries, then every wanted entry, again.
  void handlePortMapVersion();
  /// Clears both tables on every FAP of a supported type, then has the other writers of the table write theirs again.
  void flush();
  /// The same with the given inputs, whose entries it does not read, for the FAPs of `fapTypes`.
  static void flushTables(const Inputs& inputs, const std::set<FapType>& fapTypes);
  /// The FAP types whose tables a flush clears: Jericho2's and Jericho3's.
  static std::set<FapType> supportedFapTypes();

  const std::set<FapType>& sflowAccelSupportedFapType() const { return sflowAccelSupportedFapType_; }

 private:
  void handleInitialized();
  void handleEsemEntry(const SflowEsemKey& key);
  void addEntry(const SflowEsemKey& key, const SflowEsemValue& value);
  void delEntry(const SflowEsemKey& key);
  /// Writes each chip entry of `key` with the value of the present key that owns it, or deletes it when none does.
  void writeSharedEntries(const SflowEsemKey& key);
  void addCoppMappings();
  /// Each fixed entry of the ports toward the CPU and their VOQs, with its value, in the order they are written.
  void forEachCoppMapping(const std::function<void(const SflowEsemKey&, const SflowEsemValue&)>& visit) const;
  /// The fixed entry, with its value, that has this destination in the destination table of a chip that keys on
  /// `bits` of it, if one does: a drop-VOQ interface's key has the destination of the flow of its VOQ.
  std::optional<std::pair<SflowEsemKey, SflowEsemValue>> coppMapping(U32 destination, U32 bits) const;
  /// Writes again the value that the Jericho3 chips' destination entry of `key` is to hold, when the write of `key`
  /// left it another.
  void writeJericho3DestinationEntry(const SflowEsemKey& key);
  /// The key, with its value, whose value the destination entry that `key` has or had holds on a chip that keys on
  /// `bits` of the destination: the present key that owns it, or else the fixed entry last written there; none when
  /// the entry is not to be.
  std::optional<std::pair<SflowEsemKey, SflowEsemValue>> destinationHolder(const SflowEsemKey& key, U32 bits) const;
  /// The present key that owns the chip entry of `table` that `key` has or had there: of the keys that share it, the
  /// first by type (the table's own before both), then by destination (a flow's before a port's or a LAG's), then in
  /// the keys' order. A destination entry is keyed on `destinationBits` of the destination.
  std::optional<SflowEsemKey> sharingKey(const SflowEsemKey& key, SflowEsemKeyType table, U32 destinationBits) const;

  Inputs inputs_;
  std::set<FapType> sflowAccelSupportedFapType_;
};

Pelto::Ptr<SflowEsemMgrSm> SflowEsemMgrSmIs(SflowEsemMgrSm::Inputs inputs);

}  // namespace Hardware::Duve::Mivo
