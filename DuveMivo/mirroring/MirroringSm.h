#pragma once

#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/MirroringSm.h"

// clang-format off
namespace Hardware::Duve::Recirculation { struct RequestDir; }
namespace TapAgg { struct CliConfig; }
// clang-format on

namespace Hardware::Duve {
struct InternalLagClientStatus;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class ExemEmTableWriter;
struct MirrorMultiDestination;
class MirroringSmHelper;
struct MivoStatus;

/// The generic mirroring machine with what these chips add: it gives the machine its free session ids, follows the
/// recirculation port of a session with several targets and the multicast group that replicates it, passes on changes
/// of a session's CPU queue and congestion monitoring, redoes congestion mirroring when the TCAM profiles or the TAP
/// mode change, re-evaluates the sessions after a port-map change, updates the sessions into a GRE tunnel when the
/// tunnel's internal LAG changes, and refuses a session whose id lies beyond the generic machine's, as the helper
/// refuses one beyond the last profile. It calls the resource manager through the helper's hooks, and through the
/// helper's `mirroringResourceMgrSm()` itself for what no hook covers: a session's multicast destination, the sampling
/// kept across a new destination, and the reset of the ports that no session covers. It clears the congestion entries
/// with the exact-match writer itself.
class MirroringSm : public Nox::MirroringSm {
 public:
  struct ChipInputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const Recirculation::RequestDir> recircPortRequest;
    Pelto::Ptr<ExemEmTableWriter> exemEmTableWriter;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
    /// The internal LAG of each GRE tunnel, through which its sessions' copies leave.
    Pelto::Ptr<const InternalLagClientStatus> internalLagClientStatus;
  };

  MirroringSm(Nox::MirroringSm::Inputs inputs, ChipInputs chipInputs);
  ~MirroringSm() override;

  void handlePortMapVersion();
  void handleRecircPort(const Pelto::String& session);
  void handleMcastDestination(int sessionId);
  /// The congestion entries go; they come back where the FAPs that do not run TAP aggregation have the database.
  void handlePmfProfileChange();
  void doHandlePmfProfileChangeForCongestionMonitor();

 protected:
  void handleCpuQueue(const Pelto::String& session) override;
  void handleCongestionMonitor(const Pelto::String& session) override;
  void handleSessionBeyondLimit(const Pelto::String& session) override;

 private:
  void initMirrorSessions();
  void mivoStatusIs(const Pelto::Ptr<const MivoStatus>& status);
  MirroringSmHelper& chipHelper() const;

  const ChipInputs chip_;
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  Pelto::Ptr<const MivoStatus> mivoStatus_;
  Pelto::Ptr<Qel::Reactor> mivoStatusWatcher_;
  Pelto::Ptr<Qel::Reactor> watcherEntries_;
};

}  // namespace Hardware::Duve::Mivo
