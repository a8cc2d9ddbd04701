#pragma once

#include "platform/framework/Reactor.h"
#include "platform/framework/Timer.h"

// clang-format off
namespace DropExport { struct DropExportHwAgentStatus; }
namespace FlowTracking { struct MirrorOnDropConfig; }
namespace Hardware::Duve { struct AgentRunnability; struct SchanAccelStatus; }
namespace Hardware::SflowAccel { struct Status; }
namespace HwFlowTracking { struct Config; }
namespace Mirroring { struct Config; }
namespace Qel { struct Dir; }
namespace Sflow { struct HwConfig; }
namespace TapAgg { struct PmapGroupConfig; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// Decides whether any feature is configured, holds published state or runs, and writes the answer to `active` of
/// `MivoStatus`. Each time that none does, it stamps `doCleanup` there. It watches nothing: it looks when it is created
/// and every two seconds after.
class DuveMivoActiveSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const AgentRunnability> agentRunnability;
    Pelto::Ptr<MivoStatus> duveMivoStatus;
    Pelto::Ptr<const Mirroring::Config> mirroringConfig;
    Pelto::Ptr<const Mirroring::Config> mirroringHwConfig;
    /// The three sFlow inputs are null on a system of only Jericho FAPs.
    Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
    Pelto::Ptr<const Sflow::HwConfig> sftHwConfig;
    Pelto::Ptr<const SchanAccelStatus> schanAccelStatus;
    Pelto::Ptr<const SflowAccel::Status> sflowAccelStatus;
    Pelto::Ptr<const Qel::Dir> postcardLauncherPath;
    /// Null if the group did not exist when the agent started.
    Pelto::Ptr<const TapAgg::PmapGroupConfig> tapAggIvrelPmapGroupConfig;
    Pelto::Ptr<const FlowTracking::MirrorOnDropConfig> mirrorOnDropConfig;
    Pelto::Ptr<const HwFlowTracking::Config> mirrorOnDropHwConfig;
    Pelto::Ptr<const DropExport::DropExportHwAgentStatus> mirrorOnDropHwAgentStatus;
    Pelto::Ptr<const Ruk::TimerWheel> timerWheel;
  };

  explicit DuveMivoActiveSm(Inputs inputs);

 private:
  void handleActive();
  bool isActive() const;
  /// What counts once the hardware is ready.
  bool hasFeatureState() const;
  /// What counts once the S-channel accelerator is configured or runs.
  bool hasAcceleratedConfig() const;
  bool postcardLaunched() const;

  const Inputs in_;
  Ruk::TimerWheel::Notifiee activeAuditTimer_;
};

}  // namespace Hardware::Duve::Mivo
