#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/ChipGates.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/mirroring/MirrorGrePayloadTypeSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/tap/jericho/TapAggEedbSm.h"
#include "platform/duve/ResourceTable.h"
#include "platform/entities/DuveMirroring.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/EgressResource.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/Ipkgv.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/NexthopGroup.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/Recirculation.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

// A start takes over what it finds published, and each component reconciles what it owns. What a group of components
// published under an earlier choice of families has no owner when this start does not make that group: it is taken
// away here, as the group's own withdrawal would, so that the start holds what a cold one with these FAPs makes.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::withdrawUnownedState() {
  MivoStatus& status = *mounts_->mivoStatus;
  if (!gates_.tapAggSm) {
    TRACE(3, "No TAP state machine: withdrawing what one published");
    // A replay that a family change cut off never reaches its sweep, and would keep the agent busy for ever.
    status.restartInProgressIs(false);
    status.toolPortToOutLifMapDelAll();
    status.recircPortMapDelAll();
    status.sessionDelAll();
    // A tap port's group goes with its session: a later TAP state machine numbers its groups afresh, and an id kept
    // here would give the port's settings to whichever group holds that number then.
    // Its recirculation port goes with the map of them, granted or refused. Its MAC addresses are that machine's
    // alone to write: the generic machine, which publishes the port's other settings, leaves them as a start makes
    // them.
    for (const auto& [intf, tapPort] : status.tapPort) {
      tapPort->groupIdIs(VaveZirUze::GroupId());
      tapPort->recircPortIs(RecircPort());
      tapPort->macAddressIs({});
    }
    // A group's name is the tool group's that the TAP state machine made the record for; a record of the forwarding
    // machine has none. Nor does that machine remove headers: the removal is the tap port's that the TAP state machine
    // gave the tool group.
    for (const auto& [groupId, destination] : status.destination) {
      destination->groupNameIs("");
      destination->tapHeaderRemoveIs({});
    }
    status.snoopDestinationMapDelAll();
    status.portBindingListDelAll();
    // The slices' TCAM profiles are the TAP state machine's requests.
    mounts_->tcamProfileInputDir->sliceProfileConfigDelAll();
    mounts_->recircPortClientRequestDir->clientIs(recircPortTapAggRequestName)->requestDelAll();
    withdrawEedbClient(TapAggEedbSm::eedbClientName);
  } else if (gates_.jericho2) {
    withdrawTapEedbOutlifs();
  } else {
    withdrawTunnelAgentToolPortOutlifs();
  }
  if (!gates_.tapStreams) {
    // The Jericho-mode TAP state machine numbers its groups itself, and keeps no component status.
    TRACE(3, "No generic TAP machines: withdrawing the group ids of their components");
    Nox::NoxTapAgg::ComponentStatus& components = *mounts_->tapAggMounts.componentStatus;
    components.componentGroupIdDelAll();
    components.actionSetGroupIdDelAll();
    // The generic machine copies these settings of a tap port from its configuration. The Jericho-mode machine writes
    // none of them: GRE stripping is the GRE termination's to set again, tunnel by tunnel.
    for (const auto& [intf, tapPort] : status.tapPort) {
      tapPort->greStripIs(false);
      tapPort->gtpStripIs(false);
      tapPort->mvGrePortIdIs({});
    }
    // Nor a tool port's MvGre tagging.
    for (const auto& [intf, toolPort] : status.toolPort) {
      toolPort->mvGreTaggingModeIs({});
    }
    if (!gates_.tapAggSm) {
      // Nor a TAP state machine (no FAP is there): no machine publishes the ports' settings, the groups' records or
      // their multicast groups, nor takes them away.
      TRACE(3, "No TAP machine at all: withdrawing the ports' settings, the groups' records and multicast requests");
      status.tapPortDelAll();
      status.toolPortDelAll();
      status.destinationDelAll();
      mounts_->tapAggMounts.tapAggMcastConfig->requestDelAll();
    }
  }
  if (gates_.jericho2OrJericho3 && !VeskToggles::getToggleState("FlowTracker.json", "SftFilteredSampling")) {
    // Turned off, filtered sampling makes no machines: the in-LIF requests that an earlier start's made have no owner.
    TRACE(3, "No filtered sampling: withdrawing its in-LIF requests");
    DuveTunnel::InLifFeatureRequestDir& requests = *mounts_->intfLifFeatureConfig;
    for (const DuveTunnel::InLifFeatureKey& key : requests.request.keys()) {
      if (key.featureType == VazaVivo::lifSflowFilteredSampling) {
        requests.requestDel(key);
      }
    }
  }
  if (!gates_.jericho2OrJericho3) {
    TRACE(3, "No nexthop-group machine: withdrawing what one published");
    status.tapNexthopGroupDestinationDelAll();
    status.policyNexthopGroupDestinationDelAll();
    status.sourceComponentIdMapDelAll();
    mounts_->tapAggMounts.tapAggNhgMcastConfig->requestDelAll();
    mounts_->tapAggMounts.tapAggNexthopGroupConfig->nexthopGroupRequestDelAll();
    mounts_->tapAggMounts.mcastNhgSelection->chosenIntfDelAll();
    TRACE(3, "No sFlow machines: withdrawing the sub-interface codes and in-LIF requests that they published");
    mounts_->sflowMounts.sflowSubIntfStatCodeMap->subintfToHwSnifCodeDelAll();
    mounts_->intfLifFeatureConfig->requestDelAll();
    SflowIntfStatus& sampled = *mounts_->sflowMounts.sflowIntfStatus;
    sampled.egressActiveIntfIdDelAll();
    sampled.egressActiveSubIntfMemberDelAll();
    sampled.egressActiveSubIntfIdDelAll();
    // Nor egress sFlow's recirculation ports: the machine that a Jericho2 or Jericho3 FAP brings asks again for those
    // of the ports that it samples.
    mounts_->recircPortClientRequestDir->clientIs(recircPortEgressSflowRequestName)->requestDelAll();
    withdrawSflowAccel();
    // Nor mirror-on-drop's packet buffer: its manager programs no Jericho FAP, and the status would keep the agent
    // active.
    DropExport::DropExportHwAgentStatus& mirrorOnDrop = *mounts_->mirrorOnDropMounts.mirrorOnDropHwAgentStatus;
    mirrorOnDrop.pbStatusIs(std::nullopt);
    mirrorOnDrop.pbShaperRateIs(std::nullopt);
    mirrorOnDrop.pbShaperBurstIs(std::nullopt);
    TRACE(3,
          "No mirroring machines: withdrawing the egress-ACL sessions' mirror profiles, the sessions' headers and "
          "the GRE payload registers");
    mounts_->mirroringMounts.mirrorEgressAclStatus->epmfMirrorProfileInfoDelAll();
    status.greTsMirrorSessionDelAll();
    status.headerRemovalSessionDelAll();
    MirrorGrePayloadTypeSm::withdraw(*mounts_->virtualRegisterConfig);
    // The MvGre writer serves only Jericho2 FAPs: none is left, and one that comes is a fresh chip.
    status.mvGreEsemWrittenIs(false);
    TRACE(3, "No component writes the shared software tables: withdrawing the entries of FAPs that are not there");
    withdrawSharesOfAbsentFaps(mounts_->everyShare);
  } else if (!gates_.jericho2) {
    // The TAP resource manager, made only with a Jericho2 FAP, is the one writer of the TAP tables' shares.
    TRACE(3, "No TAP resource manager: withdrawing the entries of its shares for FAPs that are not there");
    const TapAggMounts& tap = mounts_->tapAggMounts;
    withdrawSharesOfAbsentFaps({tap.mivoFilteringAct, tap.egressLlvpTable, tap.egressPerPortEmCmd,
                                tap.egressPerPortLlvp, tap.egressPerPortTermCtx, tap.egressPerPortFwdCtx,
                                tap.egressProtocolMap, tap.etppaPphBaseFieldsCg2, tap.ingressLlrLlvp,
                                tap.ippaVttTrapStrengths0, tap.ippfVttTrapStrengths0});
  }
  if (!gates_.fppSflowAccel) {
    // The ordered table's entries outlive the agent, and only a requester's start gives back those it does not place
    // again: this start makes none, so it gives back every entry, as one that places nothing would.
    TRACE(3, "No egress-resource requesters: giving back the resource-table entries that earlier ones placed");
    Asic::OrderedTableInterface::get(fppResourceTableName)->reconcileComplete();
  }
  if (!gates_.postcard) {
    TRACE(3, "No postcard client: withdrawing what one published");
    status.postcardIntfDelAll();
    mounts_->postcardMounts.ipkgvClientConfig->ipkgvConfigDelAll();
    mounts_->postcardMounts.ip6IpkgvClientConfig->ipkgvConfigDelAll();
    mounts_->postcardMounts.policyStatus->policyDelAll();
  }
}

// Without a Jericho2 or Jericho3 FAP no chip holds what accelerated sFlow wrote, and one that comes is a fresh chip:
// the gate's stop withdraws most of what it published, and here the rest goes too, which only the gate's next start
// would overwrite: its status, the sFlow agent's collectors and the records of the ESEM entries and egress OAM
// counters.
void DuveMivoAgentSm::withdrawSflowAccel() {
  TRACE(3, "No accelerated sFlow: withdrawing its requests and records");
  const SflowMounts& sflow = mounts_->sflowMounts;
  withdrawEedbClient(sflowAccelClientName());
  sflow.sflowMcastConfig->requestDelAll();
  sflow.sflowAccelFcFeatureConfig->featureDel(SflowAccelRunnabilitySm::sflowAccelCounterFeature);
  SflowAccelPPMapping& mapping = *sflow.sflowPPMapping;
  mapping.ahsUdpSessionsMappingDelAll();
  mapping.collectorVrfIs(L3::VrfName());
  mapping.lagToFapMappingDelAll();
  mapping.intfToCounterIdxDelAll();
  mapping.counterEntryDelAll();
  mapping.esemWrittenIs(false);
  SflowAccel::Status& accelStatus = *sflow.sflowAccelStatus;
  accelStatus.collectorStatusDelAll();
  accelStatus.inactiveFeatureDelAll();
  accelStatus.runningIs(false);
}

// The platform keeps a FAP's entries in the shares while it is away, for a chip of its type that comes back: only the
// components that wrote them would take them away. Their masks stay, as they always do once set up.
void DuveMivoAgentSm::withdrawSharesOfAbsentFaps(const std::vector<Pelto::Ptr<SwTable>>& shares) {
  for (const Pelto::Ptr<SwTable>& share : shares) {
    for (const EntryKey& key : share->entry.keys()) {
      if (!in_.duveSystemStatus->fapRevision.has(key.fapId)) {
        share->delSwTableEntry(key);
      }
    }
  }
}

// With a Jericho2 FAP the tunnel agent gives the tool ports their outlifs, and the TAP state machine asks the egress
// resources for none: what its client asked without one goes, with the outlifs it published from the answers. An entry
// that holds another outlif is the tunnel agent's.
void DuveMivoAgentSm::withdrawTapEedbOutlifs() {
  TRACE(3, "Tool port outlifs come from the tunnel agent: withdrawing those of the TAP egress-resource client");
  MivoStatus& status = *mounts_->mivoStatus;
  const TapAggMounts& tapAgg = mounts_->tapAggMounts;
  if (const auto answers = tapAgg.eedbTapAggStatus->client(TapAggEedbSm::eedbClientName)) {
    for (const auto& [key, outlif] : answers->arpOutlif) {
      if (status.toolPortToOutLifMap(key.intf) == outlif) {
        status.toolPortToOutLifMapDel(key.intf);
      }
    }
  }
  withdrawEedbClient(TapAggEedbSm::eedbClientName);
}

// A client of the egress resources that this start does not make: its requests go first, so that the service gives
// back what it answered them, and then the client, which a start that makes none does not write.
void DuveMivoAgentSm::withdrawEedbClient(const Pelto::String& name) {
  L3EgressResource::Config& config = *mounts_->tapAggMounts.eedbTapAggConfig;
  if (const auto client = config.client(name)) {
    client->arpOutlifRequestDelAll();
    client->sflowOutlifRequestDelAll();
    client->tunnelOutlifRequestDelAll();
    config.clientDel(name);
  }
}

// Without a Jericho2 FAP the TAP state machine's client asks the egress resources for the tool ports' outlifs: an entry
// that is not its client's answer is one that the tunnel agent gave while a Jericho2 FAP was there, and goes, so that
// the port asks for its own.
void DuveMivoAgentSm::withdrawTunnelAgentToolPortOutlifs() {
  MivoStatus& status = *mounts_->mivoStatus;
  const auto answers = mounts_->tapAggMounts.eedbTapAggStatus->client(TapAggEedbSm::eedbClientName);
  std::vector<Vorin::IntfId> foreign;
  for (const auto& [intf, outlif] : status.toolPortToOutLifMap) {
    if (!answers || answers->arpOutlif(TapAggEedbSm::arpKey(intf)) != outlif) {
      foreign.push_back(intf);
    }
  }
  if (!foreign.empty()) {
    TRACE(3, "Tool port outlifs come from the TAP egress-resource client: withdrawing {} of the tunnel agent",
          foreign.size());
  }
  for (const Vorin::IntfId intf : foreign) {
    status.toolPortToOutLifMapDel(intf);
  }
}

}  // namespace Hardware::Duve::Mivo
