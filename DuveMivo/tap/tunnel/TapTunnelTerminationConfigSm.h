#pragma once

#include "platform/duve/Ids.h"
#include "platform/entities/SwitchIntfConfig.h"
#include "platform/reactive/Oyx.h"

namespace Nox::NoxTapAgg {
struct ForwardingInformation;
}

namespace Hardware::DuveLag {
struct Status;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;
class TapAggDuvoHelper;

/// Hands every GRE tunnel that a GRE-terminating tap interface allows to GRE tunnel termination, through the query
/// helper's `greStripIs`: for a LAG that the LAG status knows, for each of its members. A member that joins or leaves
/// such a LAG, or whose member id changes, has the LAG's tunnels installed while it is an active member, and removed
/// otherwise. It writes no entity.
class TapTunnelTerminationConfigSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const MivoStatus> mivoStatus;
    Pelto::Ptr<const DuveLag::Status> lagStatus;
    Pelto::Ptr<const TapAggDuvoHelper> helper;

    QEL_FIELDS(fwdInfo, mivoStatus, lagStatus, helper);
  };

  TapTunnelTerminationConfigSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);

 private:
  using IntfId = Vorin::IntfId;
  using Tunnel = Bridging::Input::TapTunnelGreInfo;
  using Sm = TapTunnelTerminationConfigSm;

  void eventToTapGreConfigStream(IntfId intfId, const Tunnel& tunnel, bool enabled);
  void eventToGreLagStatusStream(IntfId lagIntfId, IntfId lagMemberIntfId, std::optional<LagMemberId> memberId);
  /// The last stage, where tunnel events and member events meet. A member event has no tunnel.
  void eventToOyxPipeline3(IntfId tapPort, IntfId lagIntfId, const std::optional<Tunnel>& tunnel, bool enabled);
  void greStripIs(IntfId tapPort, const Tunnel& tunnel, bool strip) const;

  const Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo_;
  const Pelto::Ptr<const MivoStatus> mivoStatus_;
  const Pelto::Ptr<const DuveLag::Status> lagStatus_;
  const Pelto::Ptr<const TapAggDuvoHelper> helper_;

  Oyx::Stream<IntfId, Tunnel, bool> tapGreConfigStream_{*this, "tapGreConfigStream", 1, &Sm::eventToTapGreConfigStream};
  Oyx::Stream<IntfId, IntfId, std::optional<LagMemberId>> greLagStatusStream_{*this, "greLagStatusStream", 0,
                                                                              &Sm::eventToGreLagStatusStream};
  Oyx::Output dummyOutput_{*this, "dummyOutput"};
};

}  // namespace Hardware::Duve::Mivo
