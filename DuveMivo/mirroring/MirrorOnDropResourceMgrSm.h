#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Slot.h"

namespace DropExport {
struct DropExportHwAgentStatus;
}
namespace DuveTm {
struct TmMapping;
}
namespace FlowTracking {
struct Config;
}
namespace HwFlowTracking {
struct Config;
}
namespace SchanAccel {
struct CoprocessorStatus;
class SchanCmds;
}  // namespace SchanAccel
namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
struct MirrorOnDropActionCmds;
class MirrorOnDropSnifSysHeaderInfoHwTable;

/// Mirror-on-drop: the packets that the congestion manager of a FAP rejects are copied, at a shaped rate, to the queue
/// of one fixed port. It watches whether it is enabled, the shaper, the TM mapping and the FAPs that have a
/// coprocessor, and on every change writes the whole state of every FAP as one batch: the settings, the action and the
/// reject masks. The sniff system header of the copies is a batch of its own. It publishes the rate and burst that it
/// programs.
class MirrorOnDropResourceMgrSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const FlowTracking::Config> mirrorOnDropConfig;
    Pelto::Ptr<const HwFlowTracking::Config> mirrorOnDropHwConfig;
    Pelto::Ptr<DropExport::DropExportHwAgentStatus> mirrorOnDropHwAgentStatus;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> attachedCoprocessor;

    QEL_FIELDS(duveStatus, tmMapping, mirrorOnDropConfig, mirrorOnDropHwConfig, mirrorOnDropHwAgentStatus,
               cmdRingHelper, attachedCoprocessor);
  };

  static constexpr U16 defaultRejectTimer = 1023;
  static constexpr U8 defaultMaxBurst = 32;
  static constexpr U8 minConfiguredBurst = 1;
  /// The burst field's largest value.
  static constexpr U8 maxBurst = 127;
  static constexpr U8 numProfiles = 8;
  /// The port whose queue receives the copies.
  static constexpr U16 mirrorOnDropSystemPort = 54;

  explicit MirrorOnDropResourceMgrSm(Inputs inputs);

  void handlePortMapVersion();
  /// The settings, actions and masks, then the sniff entry.
  void rewriteHwTables();
  /// The sniff system-header entry of the copies, on all FAPs.
  void programActionCmdMirrorOnDropInfo();
  /// The settings, actions and masks, as one batch.
  void programMirrorOnDrop();

  QEL_SLOT(MirrorOnDropActionCmds, mirrorOnDropActions);
  QEL_SLOT(MirrorOnDropSnifSysHeaderInfoHwTable, mirrorOnDropSnifSysHeaderInfoTable);

 private:
  using Batch = Pelto::Ptr<SchanAccel::SchanCmds>;

  void handleInitialized();
  void handleEnabled();
  void handleTmPortMapVersion();
  void handleCoprocessor();

  void programMirrorOnDropSettings(const Batch& cmds, bool enabled);
  void programMirrorOnDropActions(const Batch& cmds, bool enabled);
  void programMirrorOnDropDropReasonMask(const Batch& cmds, bool enabled);
  /// Whether the FAP takes settings and masks; traces why not.
  bool programmable(FapId fapId, bool enabled) const;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
