#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"
#include "platform/reactive/Oyx.h"

namespace Nox::NoxTapAgg {
struct ForwardingInformation;
}

namespace Hardware::DuveLag {
struct Status;
}

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;
class TapAggDuvoHelper;

/// Publishes the settings of every tap port and tool port in `MivoStatus`. Those of a LAG go to its members. A member
/// with settings of its own shows those of whichever was evaluated last: the port or its LAG.
class TapAggConfigSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<MivoStatus> mivoStatus;
    Pelto::Ptr<const DuveLag::Status> lagStatus;
    Pelto::Ptr<const TapAggDuvoHelper> helper;

    QEL_FIELDS(fwdInfo, duveStatus, mivoStatus, lagStatus, helper);
  };

  TapAggConfigSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);

 private:
  using IntfId = Vorin::IntfId;
  using Sm = TapAggConfigSm;

  void eventToTapPortConfigStream(IntfId intfId);
  void eventToToolPortConfigStream(IntfId intfId);
  void eventToLagStatusStream(IntfId lagIntfId, IntfId lagMemberIntfId);
  void eventToLagStream(IntfId lagIntfId);
  void eventToSystemPhyPortIdStream(IntfId intfId, std::optional<SystemPhyPortId> maybeSystemPhyPortId);

  /// Calls `stage` with each member of a LAG that the LAG status knows, and with any other interface by itself.
  template <class Stage>
  void forEachPortOf(IntfId intfId, const Stage& stage) const;
  bool isKnownLag(IntfId intfId) const;
  /// These write or remove a port's entry. `lagIntfId` is empty for a port that is evaluated by itself.
  void publishTapPort(IntfId tapPort, IntfId lagIntfId);
  void publishToolPort(IntfId toolPort, IntfId lagIntfId);
  template <class Entry, class Properties>
  auto settingWriter(Qel::Entities<IntfId, Entry>& entries, IntfId port, Pelto::Ptr<Properties> properties) const;

  const Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo_;
  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<MivoStatus> mivoStatus_;
  const Pelto::Ptr<const DuveLag::Status> lagStatus_;
  const Pelto::Ptr<const TapAggDuvoHelper> helper_;

  Oyx::Stream<IntfId> toolPortConfigStream_{*this, "toolPortConfigStream", 3, &Sm::eventToToolPortConfigStream};
  Oyx::Stream<IntfId, std::optional<SystemPhyPortId>> systemPhyPortIdStream_{*this, "systemPhyPortIdStream", 2,
                                                                             &Sm::eventToSystemPhyPortIdStream};
  Oyx::Stream<IntfId> tapPortConfigStream_{*this, "tapPortConfigStream", 1, &Sm::eventToTapPortConfigStream};
  Oyx::Stream<IntfId, IntfId> lagStatusStream_{*this, "lagStatusStream", 0, &Sm::eventToLagStatusStream};
  Oyx::Stream<IntfId> lagStream_{*this, "lagStream", 4, &Sm::eventToLagStream};

  Oyx::Output toolPortDot1qStripOutput_{*this, "mivoStatusToolPortDot1qStripOutput"};
  Oyx::Output tapPortTruncateOutput_{*this, "mivoStatusTapPortTruncateOutput"};
  Oyx::Output tapPortVxlanStripOutput_{*this, "mivoStatusTapPortVxlanStripOutput"};
  Oyx::Output toolPortIdentityModeOutput_{*this, "mivoStatusToolPortIdentityModeOutput"};
  Oyx::Output tapPortGreStripOutput_{*this, "mivoStatusTapPortGreStripOutput"};
  Oyx::Output tapPortIdentityTagOutput_{*this, "mivoStatusTapPortIdentityTagOutput"};
  Oyx::Output toolPortMvGreTaggingModeOutput_{*this, "mivoStatusToolPortMvGreTaggingModeOutput"};
  Oyx::Output toolPortVnStripOutput_{*this, "mivoStatusToolPortVnStripOutput"};
  Oyx::Output tapPortGtpStripOutput_{*this, "mivoStatusTapPortGtpStripOutput"};
  Oyx::Output tapPortMvGrePortIdOutput_{*this, "mivoStatusTapPortMvGrePortIdOutput"};
  Oyx::Output toolPortTruncateOutput_{*this, "mivoStatusToolPortTruncateOutput"};
  Oyx::Output tapPortTapHeaderRemoveOutput_{*this, "mivoStatusTapPortTapHeaderRemoveOutput"};
  Oyx::Output toolPortMplsPopOutput_{*this, "mivoStatusToolPortMplsPopOutput"};
  Oyx::Output toolPortBrStripOutput_{*this, "mivoStatusToolPortBrStripOutput"};
  Oyx::CollectionOutput<IntfId> toolPortOutput_{*this, "mivoStatusToolPortOutput"};
  Oyx::CollectionOutput<IntfId> tapPortOutput_{*this, "mivoStatusTapPortOutput"};
};

}  // namespace Hardware::Duve::Mivo
