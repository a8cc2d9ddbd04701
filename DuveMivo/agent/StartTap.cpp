/*
 * Wires TAP aggregation and multicast around a few shared objects. The forwarding information and
 * group component map are made first; the query helper, the port and stream machines and the show
 * helper then work on the same instances. Multicast configuration written for TAP, nexthop groups
 * and mirroring meets in one multicast machine, and its status is handed back to the TAP
 * components. startOperations fixes the order and the gates, and many inputs are accessors to
 * components from earlier steps, so moving a call can hand a machine an object that is not there
 * yet.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/hardware/EgressPortProfileSm.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "DuveMivo/tap/hardware/TapAggTimestampConfigSm.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"
#include "DuveMivo/tap/ports/TapAggConfigSm.h"
#include "DuveMivo/tap/ports/TapAggProfileSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "DuveMivo/tap/show/TapAggShowHelper.h"
#include "DuveMivo/tap/tunnel/TapAggTunnelSm.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "DuveMivo/tap/tunnel/TapTunnelTerminationConfigSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/nox/ComponentSm.h"
#include "platform/nox/GroupAllocator.h"
#include "platform/nox/TapAggPortSms.h"

// The wiring of TAP aggregation and of the multicast components.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startForwardingInformation() {
  // One instance serves the query helper, the generic and stream machines, the resource manager,
  // GRE termination and the show helper; replacing it later would leave them on different objects.
  fwdInfoIs();
  // The query helper keeps the map that it is made with, and finds a policy's ports in it.
  groupComponentMapIs();
}

void DuveMivoAgentSm::startEgressPortProfiles() {
  // The per-port egress tables come from both the sFlow and the mirroring mounts, so this machine
  // touches state that those features mount as well.
  egressPortProfileSmIs(EgressPortProfileSm::Inputs{
      .fwdCodePortProfileList = fwdCodePortProfileList(),
      .duveMivoStatus = mounts_->mivoStatus,
      .egressPerPortTableFwdPrp = mounts_->sflowMounts.egressPerPortFwdPrp,
      .egressPerPortTableFwdCode = mounts_->mirroringMounts.egressPerPortTableFwdCode,
      .egressPrpContextPortProfile = mounts_->mirroringMounts.egressPrpContextPortProfile,
      .duveStatus = in_.duveSystemStatus,
      .fapPortData = in_.fapPortData,
  });
}

void DuveMivoAgentSm::startTapQueryHelper() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Takes the forwarding information and component map as they stand now, which is why
  // startForwardingInformation runs earlier. The returned helper is set up further below before
  // other components receive it.
  const auto helper = tapAggDuvoHelperIs(TapAggDuvoHelper::Inputs{
      .smcd = scsd(),
      .hwDuveStatus = in_.duveSystemStatus,
      .hwFruConfig = mounts_->sysFruConfig,
      .mcastStatus = mounts_->mcastStatus,
      .mivoStatus = mounts_->mivoStatus,
      .lagStatus = mounts_->duveLagStatus,
      .fwdInfo = fwdInfo(),
      .groupComponentMap = groupComponentMap(),
  });
  // Done at once, so that the components made later get a helper whose linecard names are already
  // set.
  helper->setAllLinecardNames();
  // Gives the helper both kinds of policy. The plain kind comes from the TAP policy map
  // configuration and the ivrel kind from the traffic policy configuration, a pairing repeated in
  // the other methods here.
  helper->utilsIs(TapAggUtils::Inputs{
      .smcd = scsd(),
      .tapAggCliConfig = tap.tapAggCliConfig,
      .tapAggIntfConfig = tap.tapAggIntfConfig,
      .tapAggIvrelIntfConfig = tap.tapAggIvrelIntfConfig,
      .tapAggPmapTypeConfig = tap.tapAggPmapConfig->pmapType(),
      .tapAggIvrelPmapTypeConfig = tap.trafficPolicyConfig->pmapType(),
      .tapAggPmapGroupConfigDir = tap.tapAggPmapGroupConfigDir,
  });
}

void DuveMivoAgentSm::startMulticast() {
  // Creates the helper status and puts it into the common data in one step. The multicast machine
  // below, the TAP helper and the show helper later fetch this same object, so it must come before
  // all of them.
  scsd()->helperStatusIs(helperStatusIs());
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Three configurations feed this one machine: that of the forwarding machine, that of the
  // nexthop group machine and that of mirroring. Results return through the single mcastStatus,
  // which those TAP machines are also given.
  mcastSmIs(DuveMivoMcastSm::Inputs{
      .smcd = scsd(),
      .tapAggMcastConfig = tap.tapAggMcastConfig,
      .tapAggNhgMcastConfig = tap.tapAggNhgMcastConfig,
      .mirroringMcastConfig = mounts_->mirroringMounts.mirroringMcastConfig,
      .mcastStatus = mounts_->mcastStatus,
      .timerWheel = in_.timerWheel,
      .helperStatus = helperStatus(),
      .nhgStatus = tap.tapAggNexthopGroupStatus,
  });
}

// The helper takes the ids that published sources hold out of the pool before the machine can hand any out.
void DuveMivoAgentSm::startNexthopGroups() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Made first because the helper and the machine must draw on the same pool. With separate pools,
  // an id that the helper had reserved could be handed out again by the machine.
  nhgAllocatorIs();
  tapAggNexthopHelperIs(NexthopGroupHelper::Inputs{
      .tapAggPmapGroupConfigDir = tap.tapAggPmapGroupConfigDir,
      .mivoStatus = mounts_->mivoStatus,
      .nhgStatus = tap.tapAggNexthopGroupStatus,
      .allocator = nhgAllocator(),
      .cliConfig = tap.tapAggCliConfig,
  });
  // Takes the query helper, so startTapQueryHelper has to run earlier. Its mcastConfig is the
  // nexthop group configuration that startMulticast gave to the multicast machine, which is how
  // its requests reach multicast.
  nhgDestinationSmIs(
      NexthopGroupDestinationSm::Inputs{
          .mivoStatus = mounts_->mivoStatus,
          .nhgConfig = tap.tapAggNexthopGroupConfig,
          .nhgStatus = tap.tapAggNexthopGroupStatus,
          .tapAggPmapGroupConfigDir = tap.tapAggPmapGroupConfigDir,
          .tapAggHwConfig = tap.tapAggHwConfig,
          .mcastConfig = tap.tapAggNhgMcastConfig,
          .mcastStatus = mounts_->mcastStatus,
          .helper = tapAggNexthopHelper(),
          .duvoHelper = tapAggDuvoHelper(),
          .mcastNhgSelection = tap.mcastNhgSelection,
          .allocator = nhgAllocator(),
      },
      oyxSmControl_);
}

void DuveMivoAgentSm::startGenericTapMachines() {
  using Policies = Nox::NoxTapAgg::TapPortSmHelper::Policies;
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Both arguments have the same type, so the compiler would accept them swapped. The plain
  // policies go first and the ivrel ones second; each pair holds the group configuration and the
  // policy map type configuration of one kind.
  noxTapAggHelperIs(Policies{pmapGroupConfig(TapAgg::pmapGroupConfigName), tap.tapAggPmapConfig->pmapType()},
                    Policies{pmapGroupConfig(TapAgg::ivrelGroupConfigName), tap.trafficPolicyConfig->pmapType()});
  tapAggPortSmIs(tap.tapAggHwConfig, fwdInfo());
  // The group allocator is created while these inputs are being built, and the helper made above
  // is passed along with it. Both interface configurations, plain and ivrel, go into the one
  // component machine.
  tapAggComponentSmIs(Nox::NoxTapAgg::ComponentSm::Inputs{
      .hwConfig = tap.tapAggHwConfig,
      .fwdInfo = fwdInfo(),
      .tapAggIntfConfig = tap.tapAggIntfConfig,
      .tapAggIvrelIntfConfig = tap.tapAggIvrelIntfConfig,
      .componentStatus = tap.componentStatus,
      .allocator = groupAllocatorIs(),
      .helper = noxTapAggHelper(),
      .mivoStatus = mounts_->mivoStatus,
  });
  // The tool machines work on the same hardware configuration and forwarding information as the
  // port machine, and are made after the ports and components.
  toolGroupSmIs(tap.tapAggHwConfig, fwdInfo());
  toolPortSmIs(tap.tapAggHwConfig, fwdInfo());
}

void DuveMivoAgentSm::startTapStreamMachines() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  const TapAggConfigSm::Inputs configInputs{
      .fwdInfo = fwdInfo(),
      .duveStatus = in_.duveSystemStatus,
      .mivoStatus = mounts_->mivoStatus,
      .lagStatus = mounts_->duveLagStatus,
      .helper = tapAggDuvoHelper(),
  };
  // First of the four stream machines. Like the other three it is given the query helper, so
  // startTapQueryHelper must have run.
  tapAggConfigSmIs(configInputs, oyxSmControl_);

  // Works on the same forwarding information as the configuration machine, but is not given the
  // system status.
  tapTunnelTerminationConfigSmIs(
      TapTunnelTerminationConfigSm::Inputs{
          .fwdInfo = fwdInfo(),
          .mivoStatus = mounts_->mivoStatus,
          .lagStatus = mounts_->duveLagStatus,
          .helper = tapAggDuvoHelper(),
      },
      oyxSmControl_);

  // Takes two profile directories: the one for the CLI's profiles, and the agent's own input
  // directory, whose priority startOperations set to 20 before this machine was made.
  const TapAggProfileSm::Inputs profileInputs{
      .duveStatus = in_.duveSystemStatus,
      .cliConfig = tap.tapAggCliConfig,
      .cliTcamProfileInputDir = mounts_->cliTcamProfileInputDir,
      .tcamProfileInputDir = mounts_->tcamProfileInputDir,
      .helper = tapAggDuvoHelper(),
  };
  tapAggProfileSmIs(profileInputs, oyxSmControl_);

  // Shares the group component map with the query helper, so that policy ports recorded in it can
  // be found by queries. It gets both kinds of policy with their interface configurations, and the
  // multicast configuration that startMulticast passed to the multicast machine, together with the
  // status that comes back.
  const TapAggForwardingSm::Inputs forwardingInputs{
      .duveStatus = in_.duveSystemStatus,
      .tunnelStatus = tap.tapAggTunnelStatus,
      .lagStatus = mounts_->duveLagStatus,
      .fwdInfo = fwdInfo(),
      .groupComponentMap = groupComponentMap(),
      .mivoStatus = mounts_->mivoStatus,
      .helper = tapAggDuvoHelper(),
      .mcastConfig = tap.tapAggMcastConfig,
      .mcastStatus = mounts_->mcastStatus,
      .pmapConfig = tap.tapAggPmapConfig->pmapType(),
      .ivrelConfig = tap.trafficPolicyConfig->pmapType(),
      .pmapTapAggIntfConfig = tap.tapAggIntfConfig,
      .ivrelTapAggIntfConfig = tap.tapAggIvrelIntfConfig,
      .coprocessorStatus = in_.coprocessorStatus,
  };
  tapAggForwardingSmIs(forwardingInputs, oyxSmControl_);
}

void DuveMivoAgentSm::startTapResourceManager() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Builds its revision list for Jericho2 alone, matching the gate under which startOperations
  // calls this method. It dereferences the command ring helper and takes the nexthop group
  // machine, the query helper and the TCAM database manager, so the steps that make them must come
  // earlier.
  tapAggResourceMgrSmIs(TapAggResourceMgrSm::Inputs{
      .duveStatus = in_.duveSystemStatus,
      .smcd = scsd(),
      .fapPortData = in_.fapPortData,
      .tcamDbStatusDirBySlice = mounts_->tcamMounts.tcamDbStatusDirBySlice,
      .mivoStatus = mounts_->mivoStatus,
      .tapAggCliConfig = tap.tapAggCliConfig,
      .tapAggHwStatus = tap.tapAggHwStatus,
      .mivoFilteringAct = tap.mivoFilteringAct,
      .egressLlvpTable = tap.egressLlvpTable,
      .egressPerPortTableEmCmd = tap.egressPerPortEmCmd,
      .egressPerPortTableLlvp = tap.egressPerPortLlvp,
      .egressPerPortTableTermCtx = tap.egressPerPortTermCtx,
      .egressPerPortTableFwdCtx = tap.egressPerPortFwdCtx,
      .egressProtocolMap = tap.egressProtocolMap,
      .etppaPphBaseFieldsCg2 = tap.etppaPphBaseFieldsCg2,
      .ingressLlrLlvpTable = tap.ingressLlrLlvp,
      .ippaVttTrapStrengths0 = tap.ippaVttTrapStrengths0,
      .ippfVttTrapStrengths0 = tap.ippfVttTrapStrengths0,
      .fapRevMajorList = supportedFapRevMajors(*in_.duveSystemStatus, fapTypeJericho2),
      .writeCmdRingConfig = mivoCmdRingHelper()->writeCmdRingConfig(),
      .redStatus = in_.redStatus,
      .sharedHwShadow = sharedHwShadow(),
      .tapAggPortCauseStatus = tap.tapAggPortCauseStatus,
      .timestampKeyframeConfig = tap.timestampKeyframeConfig,
      .timestampKeyframeStatus = tap.timestampKeyframeStatus,
      .dbData = dbData(),
      .tcamDbManagerSm = tcamDbManagerSm(),
      .tunnelStatus = tap.tapAggTunnelStatus,
      .ethIntfConfigDir = tap.ethIntfConfigDir,
      .duvoHelper = tapAggDuvoHelper(),
      .fwdInfo = fwdInfo(),
      .wyrConfig = mounts_->wyrConfig,
      .nexthopGroupDestinations = nhgDestinationSm(),
  });
}

void DuveMivoAgentSm::startTapTimestamping() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Built from mounted state and the agent's start inputs alone, with none of the components made
  // in earlier steps.
  tapAggTimestampConfigSmIs(TapAggTimestampConfigSm::Inputs{
      .featureConfigDir = tap.timestampConfigDir,
      .duveStatus = in_.duveSystemStatus,
      .tapAggCliConfig = tap.tapAggCliConfig,
      .coprocessorStatus = in_.coprocessorStatus,
      .timestampIntfStatus = tap.timestampIntfStatus,
  });
}

void DuveMivoAgentSm::startTapTunnelMirror() {
  // Reads the agent status through the common data, where startCommonData placed
  // mounts_->mivoStatus, so it needs that step to have run.
  tapAggTunnelSmIs(TapAggTunnelSm::Inputs{
      .duveMivoStatus = scsd()->status(),
      .tunnelIntfConfigDir = mounts_->tunnelIntfConfigDir,
      .tapAggCliConfig = mounts_->tapAggMounts.tapAggCliConfig,
  });
}

void DuveMivoAgentSm::startGreTunnelTermination() {
  const TcamMounts& tcam = mounts_->tcamMounts;
  // Uses the same shadow, TCAM data, writer and database manager as the postcard client, along
  // with the same grant and request mounts, so both features go through one set of TCAM
  // components.
  tapGreTunnelTerminationSmIs(TapGreTunnelTerminationSm::Inputs{
      .duveSystemStatus = in_.duveSystemStatus,
      .smcd = scsd(),
      .mivoStatus = mounts_->mivoStatus,
      .tapAggHwConfig = mounts_->tapAggMounts.tapAggHwConfig,
      .tapAggCliConfig = mounts_->tapAggMounts.tapAggCliConfig,
      .sharedHwShadow = sharedHwShadow(),
      .dbData = dbData(),
      .tcamGrantStatus = tcam.tcamGrantStatus,
      .tcamRequestDir = tcam.tcamRequestDir,
      .tcamWriter = tcamWriter(),
      .tcamDbManagerSm = tcamDbManagerSm(),
      .counterEngineStatus = mounts_->counterEngineStatus,
      .counterEnginePollStatus = mounts_->counterEnginePollStatus,
      .entityManager = in_.entityManager,
      .fwdInfo = fwdInfo(),
      .wyrConfig = mounts_->wyrConfig,
  });
  // The test is needed because the gates differ: the query helper is made on Jericho2 or Jericho3,
  // while this method depends on the command ring and GRE support.
  if (const auto helper = tapAggDuvoHelper()) {
    // The helper is older than this machine and could not be given it at construction, so the link
    // is made afterwards.
    helper->setTapGreTunnelTerminationSm(tapGreTunnelTerminationSm());
  }
}

void DuveMivoAgentSm::startTapAggSm() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Takes the multicast machine, the helper status and the GRE termination machine, which is why
  // those steps come before this one. Where GRE termination was not started, no machine was made
  // for that input.
  const auto helper = tapAggHelperIs(TapAggHelper::Inputs{
      .smcd = scsd(),
      .mcastStatus = mounts_->mcastStatus,
      .mcastAuditTimer = in_.timerWheel,
      .recircPortRequest = mounts_->recircPortClientRequestDir->clientIs(recircPortTapAggRequestName),
      .eedbTapAggConfig = tap.eedbTapAggConfig,
      .eedbTapAggStatus = tap.eedbTapAggStatus,
      .tapAggConfig = tap.tapAggHwConfig,
      .helperStatus = helperStatus(),
      .sysFruConfig = mounts_->sysFruConfig,
      .mcastSm = mcastSm(),
      .tapGreTunnelTerminationSm = tapGreTunnelTerminationSm(),
      .nhgStatus = tap.tapAggNexthopGroupStatus,
      .tapAggPmapGroupConfigDir = tap.tapAggPmapGroupConfigDir,
      .wyrConfig = mounts_->wyrConfig,
  });
  // One clock drives aggregation groups, replay and hardware cleanup alike, so the three share a
  // single time base.
  const auto& clock = Qel::activityManager()->clock();
  // Inputs come in two sets: those of the generic Nox machine and those of this agent's own
  // TapAggSm. The recirculation request is asked for under the same name as for the helper above,
  // and the two names must stay equal for both to work on one request.
  tapAggSmIs(
      Nox::TapAggSm::Inputs{
          .smcd = scsd(),
          .cliConfig = tap.tapAggCliConfig,
          .hwConfig = tap.tapAggHwConfig,
          .bridgingConfig = mounts_->bridgingConfig,
          .ethIntfStatusDir = mounts_->ethIntfStatusDir,
          .aggGroupClock = clock,
          .replayClock = clock,
          .hwCleanupClock = clock,
          .helper = helper,
          .pmapGroupConfigDir = tap.tapAggPmapGroupConfigDir,
          .pmapGroupStatus = tap.tapAggPmapGroupStatus,
          .hostFlushRequestDir = mounts_->hostFlushRequestDir,
          .hostFlushReplyDir = mounts_->hostFlushReplyDir,
          .hwStatus = tap.tapAggHwStatus,
      },
      TapAggSm::OwnInputs{
          .tapAggIntfConfig = tap.tapAggIntfConfig,
          .tapAggIvrelIntfConfig = tap.tapAggIvrelIntfConfig,
          .tapAggPmapTypeConfig = tap.tapAggPmapConfig->pmapType(),
          .tapAggIvrelPmapTypeConfig = tap.trafficPolicyConfig->pmapType(),
          .cliTcamProfileInputDir = mounts_->cliTcamProfileInputDir,
          .tcamProfileInputDir = mounts_->tcamProfileInputDir,
          .recircPortRequest = mounts_->recircPortClientRequestDir->clientIs(recircPortTapAggRequestName),
          .recircPortClientGrantDir = mounts_->recircPortClientGrantDir,
      });
}

void DuveMivoAgentSm::startTapShowHelper() {
  const TapAggMounts& tap = mounts_->tapAggMounts;
  // Called without a gate, after the machines it shows. The helper status comes from
  // startMulticast on every system, but the nexthop group machine and the query helper are made on
  // Jericho2 or Jericho3, so elsewhere no such component has been made for these two inputs.
  tapAggShowHelperIs(TapAggShowHelper::Inputs{
      .smcd = scsd(),
      .tapAggIntfConfig = tap.tapAggIntfConfig,
      .tapAggIvrelIntfConfig = tap.tapAggIvrelIntfConfig,
      .helperStatus = helperStatus(),
      .fwdInfo = fwdInfo(),
      .mcastConfig = tap.tapAggMcastConfig,
      .nhgStatus = tap.tapAggNexthopGroupStatus,
      .tapAggConfig = tap.tapAggHwConfig,
      .nhgDestinationSm = nhgDestinationSm(),
      .duvoHelper = tapAggDuvoHelper(),
  });
}

}  // namespace Hardware::Duve::Mivo
