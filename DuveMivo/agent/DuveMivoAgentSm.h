#pragma once

#include <vector>

#include "DuveMivo/agent/ChipGates.h"
#include "platform/duve/Ids.h"
#include "platform/framework/Slot.h"
#include "platform/reactive/SmControl.h"

// clang-format off
namespace Agent { class AgentCommandRequestDirSm; }
namespace Redundancy { struct RedundancyStatus; }
namespace Ruk { struct TimerWheel; }
namespace SchanAccel { struct CoprocessorStatus; struct HwShadow; }
namespace TapAgg { struct PmapGroupConfig; }
namespace Vantry { class EntityManager; }
namespace Veldra { class VeldraChunk; class VeldraManager; }
namespace Hardware::Duve::CsdHelper { class ScsdHelperSm; }
// clang-format on

namespace Asic {
class OrderedTableInterface;
}
namespace NoxPostcardTelemetry {
struct PostcardTelemetryRulesClientSmConfig;
struct PostcardTelemetryRulesClientSmStatus;
}  // namespace NoxPostcardTelemetry
namespace Sflow {
struct HwConfig;
}

namespace Nox::NoxTapAgg {
class ComponentSm;
struct ForwardingInformation;
class GroupAllocator;
class TapPortSm;
class TapPortSmHelper;
class ToolGroupSm;
class ToolPortSm;
}  // namespace Nox::NoxTapAgg

namespace Hardware {
struct SwTable;
}
namespace Hardware::Duve {
class ExemTableMirrorOnCongestion;
struct FapPortData;
struct FapRevMajorList;
class SharedHwShadow;
struct SharedVeldraInfo;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

struct AgentMounts;
class ClbResourceMgrSm;
struct DbData;
class DuveMivoActiveSm;
class DuveMivoCmdRingHelper;
class DuveMivoCmdRingSm;
class DuveMivoCommonData;
class DuveMivoMcastSm;
class DuvePostcardPolicyAclHelper;
class DuvePostcardPolicyClientSm;
class DuveMivoParitySm;
class EgressPortProfileSm;
class EgressSflowIntfTypeSm;
class EgressSflowSm;
class ExemEmTableWriter;
class MirrorDestPortSm;
class MirroringMcastSm;
class MirrorOnDropResourceMgrSm;
struct FwdCodePortProfileList;
struct GroupComponentMap;
class InterruptSm;
struct IntfToIntfSet;
class MirrorGrePayloadTypeSm;
class MirroringResourceMgrSm;
class MirroringSm;
class MirroringTimestampConfigSm;
class MivoTcamDbManagerSm;
class NexthopGroupDestinationSm;
class NexthopGroupHelper;
struct PinfoLlrConfig;
class PinfoLlrSm;
struct SflowAccelLagIntfMapping;
struct SflowAccelResourceMgrConfig;
class SflowAccelRunnabilitySm;
class SflowFilteredSamplingLifDataRequestSm;
class SflowFilteredSamplingSm;
class SflowInlifRequestSm;
class SflowIntfSm;
class SflowIntfShowCommandHelper;
class SflowResourceMgrSm;
class SflowSm;
class TapAggConfigSm;
class TapAggDuvoHelper;
class TapAggForwardingSm;
class TapAggHelper;
struct TapAggHelperStatus;
class TapAggMvGreEsemMgrSm;
class TapAggMvGreEsemSm;
class TapAggProfileSm;
class TapAggResourceMgrSm;
class TapAggShowHelper;
class TapAggSm;
class TapAggTimestampConfigSm;
class TapAggTunnelSm;
class TapGreTunnelTerminationSm;
class TapTunnelTerminationConfigSm;
class TcamWriter;
class TxMirroringResourceMgr;

/// The owner of every feature component. It waits for the active redundancy role, then creates the components that the
/// system's chips call for, once, and hands each its inputs. From then on it passes on changes of the port map and the
/// cleanup requests of an idle agent. Losing the active role tears nothing down. When the FAPs present call for other
/// components than those it chose, it has the agent start its operations again with a new one.
///
/// StartOperations.cpp has the order of creation; StartChip.cpp and StartTap.cpp wire the components; FanOut.cpp calls
/// them.
class DuveMivoAgentSm : public Qel::Reactor {
  QEL_TYPE(DuveMivoAgentSm, Qel::Reactor);

  static constexpr const char* recircPortTapAggRequestName = "tap-aggregation";
  static constexpr const char* recircPortMirrorRequestName = "mirroring";
  static constexpr const char* recircPortEgressSflowRequestName = "egressSflow";

  /// What the agent has besides its mounts.
  struct Inputs {
    Pelto::Ptr<const Redundancy::RedundancyStatus> redStatus;
    /// The consistent copy, not the mounted entity.
    Pelto::Ptr<Status> duveSystemStatus;
    Pelto::Ptr<Ruk::TimerWheel> timerWheel;
    Pelto::Ptr<Agent::AgentCommandRequestDirSm> cmdRequestDirSm;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> coprocessorStatus;
    Pelto::Ptr<SchanAccel::CoprocessorStatus> attachedCoprocessor;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<Veldra::VeldraManager> veldra;
    Pelto::Ptr<Vantry::EntityManager> entityManager;
    /// Takes the operations down, this machine with them, and starts them again, later.
    std::function<void()> restartOperations;
    /// Has the port map taken in, later, now that operations run.
    std::function<void()> takeInPortMap;
  };

  DuveMivoAgentSm(Pelto::String agentName, Inputs inputs, Pelto::Ptr<const AgentMounts> mounts);

  const Pelto::Ptr<Status>& duveSystemStatus() const { return in_.duveSystemStatus; }
  bool operationsStarted() const { return duveMivoOperationsStarted_; }

  /// Has every component redo what it has programmed by port.
  void handlePortMapVersion();
  /// Has the TAP components take the ports' new places.
  void handlePortMapUpdate();
  /// Has every component that keeps tables by FAP add or drop those of `fap`.
  void handleFapChange(FapId fap, bool present);
  /// Takes the operations down if the chip families of `coming`, what the consistent copy is about to take, call for
  /// another start.
  void handleFamilies(const Status& coming);

 private:
  void handleInitialize();
  void handleRedundancyStatus();
  void doCleanup();
  void handleActive();
  void handleFamiliesTaken();

  void cleanUpComponents();
  void resumeComponents();

  void startOperations();
  /// Takes away what the groups of components that this start does not make left published.
  void withdrawUnownedState();
  /// Takes away what the TAP state machine's egress-resource client asked and published for the tool ports.
  void withdrawTapEedbOutlifs();
  /// Takes away the tool-port outlifs that the tunnel agent gave while a Jericho2 FAP was there.
  void withdrawTunnelAgentToolPortOutlifs();
  /// Takes away what accelerated sFlow published, when no FAP is left that it served.
  void withdrawSflowAccel();
  /// Takes away an egress-resource client of the agent, with its requests.
  void withdrawEedbClient(const Pelto::String& name);
  /// Takes away the entries that these shares hold for FAPs that are not there.
  void withdrawSharesOfAbsentFaps(const std::vector<Pelto::Ptr<SwTable>>& shares);
  void startCommonData();
  void startActivityDecision();
  void startMirroringTimestamping();

  void startCommandRing();
  void startTcamServices();
  void startHwShadow();
  void startClb(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors);
  void startTxMirroring();
  void startMirroringResourceMgr(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors);
  void startMirroring();

  void startSflow(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors);
  void startFilteredSampling(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors);
  void startEgressSflow(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors);
  void startSflowAccel();
  void startPinfoLlr();

  void startForwardingInformation();
  void startEgressPortProfiles();
  void startTapQueryHelper();
  void startMvGreEsem();
  void startMulticast();
  void startNexthopGroups();
  void startGenericTapMachines();
  void startTapStreamMachines();
  void startTapResourceManager();
  void startTapTimestamping();
  void startTapTunnelMirror();
  void startGreTunnelTermination();
  void startTapAggSm();
  void startTapShowHelper();
  void startPostcard();
  void startRecovery();

  void startMirrorOnDrop();
  void startMirroringMcast();

  /// The policy-map group of that name; null if it is missing.
  Pelto::Ptr<const TapAgg::PmapGroupConfig> pmapGroupConfig(const Pelto::String& groupName) const;

  const Inputs in_;
  const Pelto::Ptr<const AgentMounts> mounts_;
  /// What the FAPs present when the mounts were fetched call for.
  const ChipGates gates_;
  bool restartRequested_ = false;
  /// What the stream state machines are given.
  const Oyx::SmControl oyxSmControl_{};
  /// The command callbacks are registered; from now on the active role starts operations.
  bool initialize_ = false;
  bool duveMivoOperationsStarted_ = false;
  /// A cleanup has run since the agent was last found active.
  bool cleanedUp_ = false;

 public:
  // The components, in the order of their creation, so that each is released before those that it was given. A slot
  // stays empty on a system whose gate is closed.
  QEL_SLOT(FwdCodePortProfileList, fwdCodePortProfileList);
  QEL_SLOT(SflowAccelLagIntfMapping, sflowAccelLagToSubIntfsMap);
  QEL_SLOT(SharedVeldraInfo, sharedVeldraInfo);
  QEL_SLOT(DuveMivoCommonData, scsd);
  QEL_SLOT(CsdHelper::ScsdHelperSm, scsdHelper);
  QEL_SLOT(Nox::NoxTapAgg::ForwardingInformation, fwdInfo);
  QEL_SLOT(DuveMivoActiveSm, duveMivoActiveSm);
  QEL_SLOT(MirroringTimestampConfigSm, mirroringTimestampConfigSm);

  QEL_SLOT(DuveMivoCmdRingHelper, mivoCmdRingHelper);
  QEL_SLOT(DuveMivoCmdRingSm, mivoCmdRingSm);
  QEL_SLOT(SharedHwShadow, sharedHwShadow);
  QEL_SLOT(DbData, dbData);
  QEL_SLOT(MivoTcamDbManagerSm, tcamDbManagerSm);
  QEL_SLOT(TcamWriter, tcamWriter);

  QEL_SLOT(TxMirroringResourceMgr, txMirroringResourceMgr);
  QEL_SLOT(Veldra::VeldraChunk, veldraChunk);
  QEL_SLOT(ExemTableMirrorOnCongestion, exemTableMirrorOnCongestion);
  QEL_SLOT(SchanAccel::HwShadow, hwShadow);
  QEL_SLOT(ExemEmTableWriter, exemEmTableWriter);
  QEL_SLOT(MirroringResourceMgrSm, mirroringResourceMgrSm);
  QEL_SLOT(SflowAccelResourceMgrConfig, sflowAccelResMgrConfig);
  QEL_SLOT(SflowResourceMgrSm, sflowResourceMgrSm);
  QEL_SLOT(Sflow::HwConfig, sflowSmHwConfig);
  QEL_SLOT(Sflow::HwConfig, egressSflowSmHwConfig);
  QEL_SLOT(Sflow::HwConfig, sflowAccelPPConfigSmHwConfig);
  QEL_SLOT(SflowIntfSm, sflowIntfSm);
  QEL_SLOT(SflowInlifRequestSm, sflowInlifRequestSm);
  QEL_SLOT(SflowIntfShowCommandHelper, sflowIntfShowCommandHelper);
  /// The statistics codes that software sFlow wants, and those of the accelerator.
  QEL_SLOT(PinfoLlrConfig, swPinfoLlrConfig);
  QEL_SLOT(PinfoLlrConfig, hwPinfoLlrConfig);
  QEL_SLOT(SflowSm, sflowSm);
  QEL_SLOT(ClbResourceMgrSm, clbResourceMgrSm);
  QEL_SLOT(IntfToIntfSet, filteredSamplingIntfMap);
  QEL_SLOT(SflowFilteredSamplingSm, sflowFilteredSamplingSm);
  QEL_SLOT(SflowFilteredSamplingLifDataRequestSm, sflowFilteredSamplingLifDataRequestSm);
  QEL_SLOT(EgressSflowIntfTypeSm, egressSflowIntfTypeSm);
  QEL_SLOT(EgressSflowSm, egressSflowSm);
  /// Only in the Jericho3 FPP mode of accelerated sFlow.
  QEL_SLOT(Asic::OrderedTableInterface, duveMivoOrderedTableIntf);
  QEL_SLOT(SflowAccelRunnabilitySm, sflowAccelRunnabilitySm);
  QEL_SLOT(PinfoLlrSm, pinfoLlrSm);
  QEL_SLOT(MirroringSm, mirroringSm);
  QEL_SLOT(MirrorDestPortSm, mirrorDestPortSm);
  QEL_SLOT(MirrorGrePayloadTypeSm, mirrorGrePayloadTypeSm);
  QEL_SLOT(EgressPortProfileSm, egressPortProfileSm);
  QEL_SLOT(TapAggDuvoHelper, tapAggDuvoHelper);
  QEL_SLOT(TapAggMvGreEsemSm, tapAggMvGreEsemSm);
  QEL_SLOT(TapAggMvGreEsemMgrSm, tapAggMvGreEsemMgrSm);
  QEL_SLOT(MirrorOnDropResourceMgrSm, mirrorOnDropResourceMgrSm);

  QEL_SLOT(TapAggHelperStatus, helperStatus);
  QEL_SLOT(DuveMivoMcastSm, mcastSm);

  QEL_SLOT(Nox::NoxTapAgg::GroupAllocator, nhgAllocator);
  QEL_SLOT(NexthopGroupHelper, tapAggNexthopHelper);
  QEL_SLOT(NexthopGroupDestinationSm, nhgDestinationSm);
  QEL_SLOT(TapAggTunnelSm, tapAggTunnelSm);

  QEL_SLOT(Nox::NoxTapAgg::TapPortSmHelper, noxTapAggHelper);
  QEL_SLOT(Nox::NoxTapAgg::TapPortSm, tapAggPortSm);
  QEL_SLOT(GroupComponentMap, groupComponentMap);
  QEL_SLOT(Nox::NoxTapAgg::GroupAllocator, groupAllocator);
  QEL_SLOT(Nox::NoxTapAgg::ComponentSm, tapAggComponentSm);
  QEL_SLOT(Nox::NoxTapAgg::ToolGroupSm, toolGroupSm);
  QEL_SLOT(Nox::NoxTapAgg::ToolPortSm, toolPortSm);
  QEL_SLOT(TapAggConfigSm, tapAggConfigSm);
  QEL_SLOT(TapTunnelTerminationConfigSm, tapTunnelTerminationConfigSm);
  QEL_SLOT(TapAggProfileSm, tapAggProfileSm);
  QEL_SLOT(TapAggForwardingSm, tapAggForwardingSm);

  QEL_SLOT(TapAggResourceMgrSm, tapAggResourceMgrSm);
  QEL_SLOT(TapAggTimestampConfigSm, tapAggTimestampConfigSm);
  QEL_SLOT(TapGreTunnelTerminationSm, tapGreTunnelTerminationSm);
  QEL_SLOT(TapAggHelper, tapAggHelper);
  QEL_SLOT(TapAggSm, tapAggSm);
  QEL_SLOT(TapAggShowHelper, tapAggShowHelper);
  QEL_SLOT(MirroringMcastSm, mirroringMcastSm);

  QEL_SLOT(NoxPostcardTelemetry::PostcardTelemetryRulesClientSmConfig, postcardClientConfig);
  QEL_SLOT(NoxPostcardTelemetry::PostcardTelemetryRulesClientSmStatus, postcardClientStatus);
  QEL_SLOT(DuvePostcardPolicyAclHelper, postcardPolicyAclHelper);
  QEL_SLOT(DuvePostcardPolicyClientSm, postcardClientSm);

  // Stored as made: their notifications are their own.
  QEL_SLOT(DuveMivoParitySm, paritySm);
  QEL_SLOT(InterruptSm, interruptSm);
};

}  // namespace Hardware::Duve::Mivo
