#pragma once

#include "DuveMivo/tap/tunnel/TapAggMvGreTypes.h"
#include "platform/framework/Reactor.h"

// clang-format off
namespace DuveTm { struct TmMapping; }
namespace SchanAccel { class CmdRingConfig; }
namespace Hardware::Duve { struct MdbStatus; struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

/// Keeps the ESEM of every Jericho2 FAP in step with `MvGreEsemEntries`: each entry that comes or changes is inserted,
/// each that goes is deleted. After a port-map change, and when it is made, it clears both tables and writes every
/// entry again, unless there is none; the clear takes accelerated sFlow's entries too, whose writer downloads them
/// again. Nothing is written when it goes: the entries stay in the chips.
class TapAggMvGreEsemMgrSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const MvGreEsemEntries> mvGreEsemEntries;
    /// Held, never read.
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const MdbStatus> mdbStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;

    QEL_FIELDS(mvGreEsemEntries, tmMapping, duveStatus, mdbStatus, writeCmdRingConfig);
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

 private:
  void handleInitialized();

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
