#pragma once

#include <vector>

#include "DuveMivo/postcard/DuvePostcardTelemetryMounts.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/DropExport.h"
#include "platform/entities/DuveCounters.h"
#include "platform/entities/DuveInterrupts.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveMirroring.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/DuveTunnel.h"
#include "platform/entities/EgressResource.h"
#include "platform/entities/Errdisable.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/FlowTracking.h"
#include "platform/entities/HwFlowTracking.h"
#include "platform/entities/Interface.h"
#include "platform/entities/Ip.h"
#include "platform/entities/Mirroring.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/NexthopGroup.h"
#include "platform/entities/NoxMirroring.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/NoxTcam.h"
#include "platform/entities/PolicyMap.h"
#include "platform/entities/Recirculation.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/entities/SwTable.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/TimestampKeyframe.h"
#include "platform/entities/Timestamping.h"
#include "platform/entities/VazaVivo.h"
#include "platform/entities/VeldraAudit.h"
#include "platform/entities/VirtualRegister.h"
#include "platform/entities/Wyr.h"
#include "platform/framework/Dir.h"

// The mounted entities, in one bundle for each family of features. MountTable.cpp says where each comes from, and which
// stay null on a system that has neither a Jericho2 nor a Jericho3 FAP. Only the agent's own sources include this file:
// a component is handed the single entities that it needs.

namespace Hardware::Duve::Mivo {

struct TapAggMounts {
  Pelto::Ptr<SwTable> mivoFilteringAct;
  Pelto::Ptr<SwTable> egressLlvpTable;
  Pelto::Ptr<SwTable> egressPerPortEmCmd;
  Pelto::Ptr<SwTable> egressPerPortLlvp;
  Pelto::Ptr<SwTable> egressPerPortTermCtx;
  Pelto::Ptr<SwTable> egressPerPortFwdCtx;
  Pelto::Ptr<SwTable> egressProtocolMap;
  Pelto::Ptr<SwTable> etppaPphBaseFieldsCg2;
  Pelto::Ptr<SwTable> ingressLlrLlvp;
  Pelto::Ptr<SwTable> ippaVttTrapStrengths0;
  Pelto::Ptr<SwTable> ippfVttTrapStrengths0;
  Pelto::Ptr<const TapAgg::HwStatus> tapAggHwStatus;
  Pelto::Ptr<Errdisable::CauseStatus> tapAggPortCauseStatus;
  Pelto::Ptr<const TimestampKeyframe::CliConfig> timestampKeyframeConfig;
  Pelto::Ptr<const TimestampKeyframe::Status> timestampKeyframeStatus;
  Pelto::Ptr<Nox::NoxTapAgg::ComponentStatus> componentStatus;
  Pelto::Ptr<McastNhgSelection> mcastNhgSelection;
  Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
  Pelto::Ptr<TapAgg::HwConfig> tapAggHwConfig;
  Pelto::Ptr<const TapAgg::PmapConfig> tapAggPmapConfig;
  Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir;
  Pelto::Ptr<TapAgg::PmapGroupStatus> tapAggPmapGroupStatus;
  Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIntfConfig;
  Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIvrelIntfConfig;
  Pelto::Ptr<const PolicyMap::Config> trafficPolicyConfig;
  Pelto::Ptr<L3EgressResource::Config> eedbTapAggConfig;
  Pelto::Ptr<const L3EgressResource::Status> eedbTapAggStatus;
  Pelto::Ptr<const TapAggTunnelStatus> tapAggTunnelStatus;
  Pelto::Ptr<Nox::NexthopGroupConfig> tapAggNexthopGroupConfig;
  Pelto::Ptr<const Nox::NexthopGroupStatus> tapAggNexthopGroupStatus;
  Pelto::Ptr<const Interface::EthIntfConfigDir> ethIntfConfigDir;
  Pelto::Ptr<Multicast::Group::Config> tapAggMcastConfig;
  Pelto::Ptr<Multicast::Group::Config> tapAggNhgMcastConfig;
  Pelto::Ptr<Qel::Dir> timestampConfigDir;
  Pelto::Ptr<const Timestamping::Status> timestampIntfStatus;
};

struct MirroringMounts {
  Pelto::Ptr<const Mirroring::Config> mirroringConfig;
  Pelto::Ptr<const Mirroring::Config> mirroringHwConfig;
  Pelto::Ptr<const Mirroring::Status> mirroringStatus;
  Pelto::Ptr<Mirroring::HwStatus> mirroringHwStatus;
  Pelto::Ptr<const Mirroring::HwCapability> mirroringHwCapability;
  Pelto::Ptr<const Nox::MirroringGreTunnelStatus> greTunnelStatus;
  Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
  Pelto::Ptr<const Interface::IntfForwardingModelInputDir> mirrorDstIntfDir;
  Pelto::Ptr<const InternalLagClientStatus> internalLagClientStatus;
  Pelto::Ptr<const DuveLagInternalLagConfig> duveLagInternalLagConfig;
  Pelto::Ptr<SwTable> mivoPinfoLlrTrap;
  Pelto::Ptr<SwTable> mivoPinfoLlrActionSnp;
  Pelto::Ptr<const MirrorAclConfig> mirrorAclConfig;
  Pelto::Ptr<MirrorEgressAclStatus> mirrorEgressAclStatus;
  Pelto::Ptr<Multicast::Group::Config> mirroringMcastConfig;
  Pelto::Ptr<SwTable> egressPerPortTableFwdCode;
  Pelto::Ptr<SwTable> egressPrpContextPortProfile;
};

struct SflowMounts {
  Pelto::Ptr<SwTable> mivoPinfoLlrStat;
  Pelto::Ptr<SwTable> egressPerPortFwdPrp;
  Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
  Pelto::Ptr<const Sflow::HwConfig> sftHwConfig;
  Pelto::Ptr<const Sflow::Config> sflowConfig;
  Pelto::Ptr<const Sflow::Status> sflowStatus;
  Pelto::Ptr<const SflowAccel::Mapping> sflowHwMapping;
  Pelto::Ptr<const SflowAccel::Config> sflowAccelConfig;
  Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability;
  Pelto::Ptr<const SflowAccelPPConfig> sflowPPConfig;
  Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
  Pelto::Ptr<Nox::FlexCounter::FeatureConfigDir> sflowAccelFcFeatureConfig;
  Pelto::Ptr<Qel::Dir> sflowAccelFcFeatureStatusDir;
  Pelto::Ptr<Ip::Status> ipStatus;
  Pelto::Ptr<Ip6::Status> ip6Status;
  Pelto::Ptr<SflowAccel::Status> sflowAccelStatus;
  Pelto::Ptr<const SflowAccel::HwConfig> sflowAccelHwConfig;
  Pelto::Ptr<SwTable> mivoPinfoLlrActionFwd;
  Pelto::Ptr<const MdbStatus> mdbStatus;
  Pelto::Ptr<const Sflow::HwStatus> sflowHwStatus;
  Pelto::Ptr<SwTable> mivoIreCtxtMapPtc;
  Pelto::Ptr<SflowIntfStatus> sflowIntfStatus;
  Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;
  Pelto::Ptr<const SubIntfOutLifStatus> subIntfOutlifStatus;
  Pelto::Ptr<SflowSubIntfStatCodeMap> sflowSubIntfStatCodeMap;
  Pelto::Ptr<const Sflow::SflowRequestorIntfs> sflowRequestorIntfs;
  Pelto::Ptr<const Sflow::SflowRequestorIntfs> sftRequestorIntfs;
  Pelto::Ptr<Multicast::Group::Config> sflowMcastConfig;
  Pelto::Ptr<SflowAccel::Capabilities> sflowAccelCapabilities;
};

struct TcamMounts {
  Pelto::Ptr<const VazaVivo::GrantStatus> tcamGrantStatus;
  Pelto::Ptr<VazaVivo::TcamRequestDir> tcamRequestDir;
  Pelto::Ptr<const VazaVivo::TcamDbStatusDirBySlice> tcamDbStatusDirBySlice;
  Pelto::Ptr<Qel::Dir> pmfInfo;
};

struct MirrorOnDropMounts {
  Pelto::Ptr<const FlowTracking::MirrorOnDropConfig> mirrorOnDropConfig;
  Pelto::Ptr<const HwFlowTracking::Config> mirrorOnDropHwConfig;
  Pelto::Ptr<DropExport::DropExportHwAgentStatus> mirrorOnDropHwAgentStatus;
};

/// The bundles, and what several features share.
struct AgentMounts {
  Pelto::Ptr<const Wyr::Cli::Config> wyrConfig;
  Pelto::Ptr<const SharedFwdPlaneStatus> sharedFwdPlaneStatus;
  Pelto::Ptr<const AgentRunnability> agentRunnability;
  Pelto::Ptr<const FruConfig> sysFruConfig;
  Pelto::Ptr<const DuveLag::Status> duveLagStatus;
  Pelto::Ptr<const Bridging::HwCapabilities> hwCapabilities;
  Pelto::Ptr<const Bridging::Config> bridgingConfig;
  Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir;
  Pelto::Ptr<const Interface::TunnelIntfConfigDir> tunnelIntfConfigDir;
  Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
  Pelto::Ptr<const NoxTcam::TcamProfileInputDir> cliTcamProfileInputDir;
  Pelto::Ptr<NoxTcam::TcamProfileInputDir> tcamProfileInputDir;
  Pelto::Ptr<MivoStatus> mivoStatus;
  Pelto::Ptr<Bridging::HostTableFlushRequestDir> hostFlushRequestDir;
  Pelto::Ptr<const Bridging::HostTableFlushReplyDir> hostFlushReplyDir;
  Pelto::Ptr<Recirculation::ClientRequestDir> recircPortClientRequestDir;
  Pelto::Ptr<const Recirculation::ClientGrantDir> recircPortClientGrantDir;
  Pelto::Ptr<const SchanAccel::CoprocessorStatusAttrLog> copStatusAttr;
  Pelto::Ptr<const TcamSchan::TcamCopReadyStatus> tcamCopStatus;
  Pelto::Ptr<const SchanAccelStatus> schanAccelStatus;
  Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> fapInterruptStatus;
  Pelto::Ptr<Veldra::AuditRequest> veldraSharedAuditRequest;
  Pelto::Ptr<VirtualRegister::Config> virtualRegisterConfig;
  Pelto::Ptr<const CounterEngineStatus> counterEngineStatus;
  Pelto::Ptr<const CounterEnginePollStatus> counterEnginePollStatus;
  Pelto::Ptr<DuveTunnel::InLifFeatureRequestDir> intfLifFeatureConfig;
  Pelto::Ptr<const DuveTunnel::InLifFeatureStatus> intfLifFeatureStatus;
  /// The agent's share of each shared software table, on every system: a start without the components that write
  /// them takes away what they left.
  std::vector<Pelto::Ptr<SwTable>> everyShare;

  MirroringMounts mirroringMounts;
  SflowMounts sflowMounts;
  TapAggMounts tapAggMounts;
  TcamMounts tcamMounts;
  DuvePostcardTelemetryMounts postcardMounts;
  MirrorOnDropMounts mirrorOnDropMounts;
};

}  // namespace Hardware::Duve::Mivo
