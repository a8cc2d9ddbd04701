#pragma once

#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/tap/hardware/EntryHooks.h"
#include "platform/duve/Ids.h"

// clang-format off
namespace VaveZirUze { struct ToolPortConfig; }
namespace Hardware { struct EntryKey; struct SwTable; }
namespace Hardware::Duve { struct FapPortData; struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// Keeps the egress forward-code and PRP context profiles of the ports that the list names and of every TAP tool port,
/// as entries of the shared software tables; any other port has the chip's `normal_` profiles. A Jericho2 port has both
/// in one entry, a Jericho3 port one in each of two tables. A cleanup takes the entries out; they come back with
/// `resume`.
class EgressPortProfileSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const FwdCodePortProfileList> fwdCodePortProfileList;
    Pelto::Ptr<const MivoStatus> duveMivoStatus;
    Pelto::Ptr<SwTable> egressPerPortTableFwdPrp;
    Pelto::Ptr<SwTable> egressPerPortTableFwdCode;
    /// Held, and not written.
    Pelto::Ptr<SwTable> egressPrpContextPortProfile;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const FapPortData> fapPortData;
  };

  explicit EgressPortProfileSm(const Inputs& inputs);

  void handlePortMapVersion();
  void handleFapChange(FapId fap, bool added);
  void doCleanup();
  /// Programs every listed port and every tool port again, after a cleanup.
  void resume();

  /// Re-evaluates one interface: its listed profile, or `normal_`.
  void handleIntf(Vorin::IntfId intf);
  void updatePortProfile(Vorin::IntfId intf, FwdCodePortProfile::Item profile);

 private:
  void handleInitialized();
  /// Drops the entries of FAPs that are gone, and of ports that need none; re-evaluates the others.
  void reconcile(SwTable& table);
  void handleListedAndMvGrePorts();
  void handleListedAndToolPorts();
  bool needsEntries(Vorin::IntfId intf) const;
  Vorin::IntfId intfOf(const EntryKey& key) const;

  const Inputs in_;
  bool cleanupInProgress_ = false;
  EntryReactors<Vorin::IntfId, VaveZirUze::ToolPortConfig> toolPort_{*this};
};

}  // namespace Hardware::Duve::Mivo
