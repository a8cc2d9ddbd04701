#pragma once

#include <optional>

#include "DuveMivo/tap/tunnel/TapAggMvGreTypes.h"
#include "platform/framework/Reactor.h"

// clang-format off
namespace DuveTm { struct TmMapping; }
namespace SchanAccel { class CmdRingConfig; class CmdRingStatus; }
namespace Hardware::Duve { struct MdbStatus; struct Status; }
namespace Hardware::Duve::Mivo { struct MivoStatus; }
// clang-format on

namespace Hardware::Duve::Mivo {

/// Keeps the ESEM of every Jericho2 FAP in step with `MvGreEsemEntries`: each entry that comes or changes is inserted,
/// each that goes is deleted. After a port-map change, and when it is made, it clears both tables and writes every
/// entry again, unless there is none; the clear takes accelerated sFlow's entries too, whose writer downloads them
/// again. Nothing is written when it goes: the entries stay in the chips.
///
/// A restart drops the deletes that the agent had queued, so `mvGreEsemWritten` of the agent's status says whether
/// the tables may hold MvGre's entries; made with none, it clears the tables only when an earlier run left that set.
class TapAggMvGreEsemMgrSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const MvGreEsemEntries> mvGreEsemEntries;
    /// Held, never read.
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const MdbStatus> mdbStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    /// For the completions of the deletes and clears that may leave the tables without MvGre's entries.
    Pelto::Ptr<const SchanAccel::CmdRingStatus> writeCmdRingStatus;
    /// Holds `mvGreEsemWritten`, which outlives the agent.
    Pelto::Ptr<MivoStatus> mivoStatus;

    QEL_FIELDS(mvGreEsemEntries, tmMapping, duveStatus, mdbStatus, writeCmdRingConfig, writeCmdRingStatus, mivoStatus);
  };

  explicit TapAggMvGreEsemMgrSm(const Inputs& inputs);

  /// Clears both tables and writes every entry again; nothing at all while there is no entry.
  void handlePortMapVersion();
  /// Writes every entry again, without a clear: for the writer of accelerated sFlow, after its own clears.
  void rewriteEntries();

  void handleEsemEntry(const MvGreEsemKey& key);
  void addEntry(const MvGreEsemKey& key, const MvGreEsemValue& value);
  void delEntry(const MvGreEsemKey& key);
  /// Two batches for each Jericho2 revision present: the source table's clear, then the destination table's.
  void flush();
  /// Whether it has cleared the tables, and with them accelerated sFlow's entries, since it was made.
  bool flushed() const { return flushed_; }

 private:
  void handleInitialized();
  /// With no entry left, the tables hold none of MvGre's once every batch enqueued so far is carried out.
  void noteEmptied();
  void handleCompletedVersion();

  const Inputs in_;
  bool flushed_ = false;
  /// The write ring's version after which the tables hold no MvGre entry, until it is carried out or one is written.
  std::optional<U64> emptiedVersion_;
};

}  // namespace Hardware::Duve::Mivo
