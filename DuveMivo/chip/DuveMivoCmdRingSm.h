#pragma once

#include "DuveMivo/chip/MirroringTypes.h"
#include "platform/duve/CmdRingSm.h"
#include "platform/framework/Slot.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
class DuveMivoCommonData;
struct MivoStatus;

/// Traces every failed command. Three error states are to be expected of the writes to a port's MAC.
class DuveMivoCmdRingErrorHelper : public SchanAccel::SchanErrorHelper {
 public:
  Verdict handleError(U32, const SchanAccel::Fapmask&, const SchanAccel::AccelErrorState& errorState,
                      const Pelto::Ptr<SchanAccel::SchanCmds>& errorCmdBatch,
                      const Pelto::Ptr<SchanAccel::SchanCmd>& errorCmd) override;

  static bool ignored(const SchanAccel::AccelErrorState& errorState, const Pelto::Ptr<SchanAccel::SchanCmd>& errorCmd);
};

/// Owns the agent's three command rings and their DMA memory, and publishes the write and the read ring through the
/// helper. It hands completed reads to their read-backs. When the agent turns inactive it empties the mirroring tables
/// through the cleanup ring, with `schanCleanupInProgress` set until that is done. It also holds the two pools of
/// egress mirror profiles, which stay null on a system without a Jericho2 or Jericho3 FAP.
class DuveMivoCmdRingSm : public Qel::Reactor {
 public:
  static constexpr U32 cmdRingSize = 499'200;

  struct Inputs {
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> coprocessorStatus;
    Pelto::Ptr<SchanAccel::CoprocessorStatus> attachedCoprocessor;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;
    Pelto::Ptr<MivoStatus> mivoStatus;

    QEL_FIELDS(smcd, coprocessorStatus, attachedCoprocessor, cmdRingHelper, mivoStatus);
  };

  DuveMivoCmdRingSm(Pelto::String agentName, Inputs inputs);
  /// Gives the ring memory back to the process, which can then make rings again.
  ~DuveMivoCmdRingSm() override;

  const Pelto::Ptr<DuveMivoCmdRingHelper>& cmdRingHelper() const { return in_.cmdRingHelper; }

  QEL_SLOT(SchanAccel::CmdRingConfig, writeCmdRingConfig);
  QEL_SLOT(SchanAccel::CmdRingStatus, writeCmdRingStatus);
  QEL_SLOT(SchanAccel::CmdRingConfig, readCmdRingConfig);
  QEL_SLOT(SchanAccel::CmdRingStatus, readCmdRingStatus);
  QEL_SLOT(SchanAccel::CmdRingConfig, cleanupCmdRingConfig);
  QEL_SLOT(SchanAccel::CmdRingStatus, cleanupCmdRingStatus);
  QEL_SLOT(SchanAccel::SchanAccelCmdRing, cmdRing);
  QEL_SLOT(SchanAccel::CmdRingSm, cmdRingSm);

  /// Mirroring keeps these two, so they are never replaced.
  QEL_SLOT(TxMirrorInfo, txMirrorInfo);
  QEL_SLOT(EpmfMirrorInfo, epmfMirrorInfo);

 private:
  void handleInitialized();
  void doInitializeCmdRing();
  void doInitializeTxMirrorInfo(TxMirrorInfo& pool) const;
  void doInitializeEpmfMirrorInfo(EpmfMirrorInfo& pool) const;

  void handleReadCmdRingStatus();
  void handleCleanupCmdRingStatus();
  void doCleanup();

  const Inputs in_;
  const Pelto::Ptr<const Status> duveStatus_;
};

}  // namespace Hardware::Duve::Mivo
