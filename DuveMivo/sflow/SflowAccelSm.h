#pragma once

#include <optional>

#include "DuveMivo/sflow/SflowAccelErrmResourceReqSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/entities/EgressResource.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Slot.h"

namespace Bridging {
struct Config;
}  // namespace Bridging
namespace DuveTm {
struct TmMapping;
}  // namespace DuveTm
namespace Hardware::DuveLag {
struct Status;
}  // namespace Hardware::DuveLag
namespace Hardware::Duve {
struct FapPortData;
struct MdbStatus;
struct SflowAccelPPConfig;
struct SflowAccelPPMapping;
struct SflowSubIntfStatCodeMap;
struct SubIntfOutLifStatus;
}  // namespace Hardware::Duve
namespace Interface {
struct EthIntfStatusDir;
struct SubIntfStatusDir;
}  // namespace Interface
namespace Multicast::Group {
struct Config;
struct Status;
}  // namespace Multicast::Group
namespace Nox::FlexCounter {
struct FeatureConfigDir;
}  // namespace Nox::FlexCounter
namespace Qel {
struct Dir;
}  // namespace Qel
namespace SchanAccel {
class CmdRingConfig;
class CmdRingStatus;
}  // namespace SchanAccel
namespace Sflow {
class VrfVlanSelectorSm;
}  // namespace Sflow

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct PinfoLlrConfig;
class SflowAccelCollectorSm;
class SflowAccelInactiveFeatureSm;
struct SflowAccelLagIntfMapping;
class SflowAccelMultiCollectorSm;
class SflowAccelPPConfigSm;
class SflowAccelPPLagSm;
class SflowEoamCounterRecord;
class SflowEoamMgrSm;
class SflowEsemMgrSm;
class SflowEsemSm;
class SflowEventorSm;

/// Follows the platform's verdict on whether accelerated sFlow may run. While it may, the gate keeps alive the
/// machines that make every FAP sample, build datagrams and send them to the collectors, and says so in `running`.
/// When it may not, it first withdraws everything the feature published while those machines still listen, then
/// drops them. It owns the entities through which its machines exchange their results.
///
/// Watches `runnable`, and the write ring's completed version for the clears of the ESEM tables.
class SflowAccelRunnabilitySm : public Qel::Reactor {
  QEL_TYPE(SflowAccelRunnabilitySm, Qel::Reactor);

  /// What the agent hands the gate; the gate hands them on.
  struct Inputs {
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<const Sflow::Config> sflowConfig;
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const Sflow::HwConfig> sflowAccelPPConfigSmHwConfig;
    Pelto::Ptr<const SflowAccelPPConfig> sflowPPConfig;
    Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig;
    Pelto::Ptr<const L3EgressResource::Status> eedbSflowAccelStatus;
    Pelto::Ptr<Nox::FlexCounter::FeatureConfigDir> sflowAccelFcFeatureConfig;
    Pelto::Ptr<const Qel::Dir> sflowAccelFcFeatureStatusDir;
    Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResourceMgrConfig;
    Pelto::Ptr<const Bridging::Config> bridgingConfig;
    Pelto::Ptr<const Ip::Status> ipStatus;
    Pelto::Ptr<const Ip6::Status> ip6Status;
    Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability;
    Pelto::Ptr<SflowAccel::Status> sflowAccelStatus;
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
    Pelto::Ptr<Multicast::Group::Config> mcastConfig;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const MdbStatus> mdbStatus;
    Pelto::Ptr<const SflowAccel::Mapping> sflowAccelMapping;
    Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;
    Pelto::Ptr<const SubIntfOutLifStatus> subIntfOutlifStatus;
    Pelto::Ptr<const DuveLag::Status> duveLagStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    Pelto::Ptr<const SchanAccel::CmdRingStatus> writeCmdRingStatus;
    Pelto::Ptr<const SflowAccel::Config> sflowAccelConfig;
    Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir;
    Pelto::Ptr<PinfoLlrConfig> pinfoLlrConfig;
    Pelto::Ptr<SflowSubIntfStatCodeMap> sflowSubIntfStatCodeMap;
    Pelto::Ptr<const SflowAccelLagIntfMapping> sflowAccelLagToSubIntfsMap;
    /// Only in the Jericho3 FPP mode.
    Pelto::Ptr<Asic::OrderedTableInterface> duveMivoOrderedTableIntf;
    Pelto::Ptr<const SflowAccel::Capabilities> sflowAccelCapabilities;
    /// Has the other writer of the ESEM table, MvGre's, write its entries again: a clear of the sFlow tables takes
    /// them too.
    std::function<void()> rewriteOtherEsemWriters;
    /// Has the sFlow resource manager clear the sniff profiles and trap rows that an earlier run may have left.
    std::function<void()> clearEarlierRunsProfiles;

    QEL_FIELDS(smcd, fapPortData, sflowConfig, sflowStatus, sflowAccelPPConfigSmHwConfig, sflowPPConfig,
               eedbSflowAccelConfig, eedbSflowAccelStatus, sflowAccelFcFeatureConfig, sflowAccelFcFeatureStatusDir,
               sflowAccelResourceMgrConfig, bridgingConfig, ipStatus, ip6Status, sflowAccelRunnability,
               sflowAccelStatus, sflowPPMapping, mcastConfig, mcastStatus, tmMapping, mdbStatus, sflowAccelMapping,
               subIntfStatusDir, subIntfOutlifStatus, duveLagStatus, writeCmdRingConfig, writeCmdRingStatus,
               sflowAccelConfig, ethIntfStatusDir, pinfoLlrConfig, sflowSubIntfStatCodeMap, sflowAccelLagToSubIntfsMap,
               duveMivoOrderedTableIntf, sflowAccelCapabilities);
  };

  /// The flex-counter feature that counts accelerated samples.
  static constexpr U16 sflowAccelCounterFeature = 63;

  /// Starts or stops at once, by the flag as it stands.
  explicit SflowAccelRunnabilitySm(Inputs inputs);
  /// Withdraws nothing: the machines go as they are.
  ~SflowAccelRunnabilitySm() override;

  const Inputs& inputs() const { return in_; }

  // The entities through which the machines meet, made once by the gate.
  QEL_ATTR(Pelto::Ptr<Sflow::VrfVlanSelectorStatus>, vrfVlanStatus);
  QEL_ATTR(Pelto::Ptr<SflowAccelPPStatus>, sflowAccelPPStatus);
  QEL_ATTR(Pelto::Ptr<LagMapping>, lagMapping);
  QEL_ATTR(Pelto::Ptr<LagConfig>, lagConfig);
  QEL_ATTR(Pelto::Ptr<SnifProfileToFapMapping>, snifProfileToFapMapping);
  QEL_ATTR(Pelto::Ptr<SflowEventorConfig>, sflowEventorConfig);
  QEL_ATTR(Pelto::Ptr<SflowCollectorInfo>, sflowCollectorInfo);
  QEL_ATTR(Pelto::Ptr<SflowEsemEntries>, sflowEsemEntries);
  /// The answers of the agent's own egress-resource requesters, which only a start in the Jericho3 FPP mode makes.
  QEL_ATTR(Pelto::Ptr<L3EgressResource::ClientStatus>, sflowAccelErrmResourceReqStatus);
  QEL_ATTR(Pelto::Ptr<L3EgressResource::ClientStatus>, tunnelErrmResourceReqStatus);

  // The machines, in the order they are made; none while accelerated sFlow is stopped.
  QEL_SLOT(Sflow::VrfVlanSelectorSm, vrfVlanSelectorSm);
  QEL_SLOT(SflowAccelPPLagSm, sflowAccelPPLagSm);
  QEL_SLOT(SflowAccelCollectorSm, sflowAccelCollectorSm);
  /// Once made, these two stay across stops: they release the entries of the requests that a stop withdraws.
  QEL_SLOT(SflowAccelErrmResourceReqSm, sflowAccelErrmResourceReqSm);
  QEL_SLOT(TunnelErrmResourceReqSm, tunnelErrmResourceReqSm);
  QEL_SLOT(SflowAccelPPConfigSm, sflowAccelPPConfigSm);
  QEL_SLOT(SflowAccelMultiCollectorSm, sflowAccelMultiCollectorSm);
  QEL_SLOT(SflowAccelInactiveFeatureSm, sflowAccelInactiveFeatureSm);
  QEL_SLOT(SflowEventorSm, sflowEventorSm);
  QEL_SLOT(SflowEsemSm, sflowEsemSm);
  QEL_SLOT(SflowEsemMgrSm, sflowEsemMgrSm);
  QEL_SLOT(SflowEoamMgrSm, sflowEoamMgrSm);

  /// Have the chips' egress-OAM counter entries, or the ESEM entries, written again: the port map changed, or a chip
  /// lost the table. Nothing while accelerated sFlow is stopped.
  void downloadEoamTables();
  void downloadEsemTables();

 private:
  void handleInitilized();
  void handleSflowAccelPPRunnable();
  void start();
  void stop();
  /// What an earlier run may have left on the chips when it stopped while no agent ran, or its stop was dropped with
  /// its queued commands by a restart.
  void clearEarlierRunsEntries();
  /// A clear of the ESEM tables has been enqueued: once it is carried out, they hold nothing of the feature.
  void esemClearSent();
  void handleCompletedVersion();
  /// Withdraws what the feature published in entities that others read, while its machines still listen.
  void handleDelete();

  const Inputs in_;
  /// The counter entries that may be on the chips, kept across stops so that deletes are seen carried out.
  Pelto::Ptr<SflowEoamCounterRecord> counterRecord_;
  /// The write ring's version that carries the last clear of the ESEM tables, until it is carried out or a start
  /// writes them again.
  std::optional<U64> esemClearVersion_;
};

}  // namespace Hardware::Duve::Mivo
