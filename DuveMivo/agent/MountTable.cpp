/*
 * Keeps one table of paths and uses it twice: first to ask for the mounts, later to hand the
 * entities on. A row joins a path and a mode with one or two targets, and a target carries the
 * type to mount and a function that stores the entity in a member of an AgentMounts. requestMounts
 * reads only paths, types and modes; fetchMounts builds the table again over a fresh record, looks
 * the paths up and runs the stores that the chip gate lets through. Both passes take the path
 * prefix from the agent, so it has to be the same in both.
 */
#include "DuveMivo/agent/MountTable.h"

#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/ChipGates.h"
#include "platform/duve/SharedSwTable.h"
#include "platform/entities/Pci.h"
#include "platform/statedb/CAgent.h"

namespace Hardware::Duve::Mivo {
namespace {

/// Where a mounted entity goes, and on which systems.
struct Target {
  // Read only by fetchMounts; a mount is requested whatever its kind. There, always and everyShare
  // pass without the chip gate, and sharedTable and everyShare are obtained through swTable
  // instead of getEntity. A new kind needs a place in both conditions, else it counts as gated and
  // is fetched with getEntity.
  enum class Kind { always, gated, sharedTable, everyShare };

  // The default also covers targets that set no kind, namely that of `unused` and an absent second
  // target. Neither has a store function, so nothing is delivered for them.
  Kind kind = Kind::always;
  // Names the type in the request, which reads it from a row's first target only. It stays null in
  // an absent second target.
  const Qel::Type* type = nullptr;
  // Empty means that nothing is delivered. Otherwise it refers to a member of the AgentMounts that
  // the table was built over, so it must not be called once that record is gone.
  std::function<void(const Pelto::Ptr<Qel::Entity>&)> store;
};

// One path and up to two receivers of what is found there. A row makes one request even with two
// targets, and each target keeps its own gate rule: for "ip/status", sFlow gets the entity only
// when the gate is open, postcard telemetry always.
struct MountPoint {
  Pelto::String path;
  // Null marks a local entity; any other value goes unchanged to the mount group.
  const char* mode;
  // Its type decides what is mounted for the whole row, so it must be set even where the entity is
  // handed to nobody.
  Target target;
  // Left out in rows with a single receiver. Its type plays no part in the request, so its member
  // has to fit the type that the first target mounts, or the cast in the store gives null.
  Target secondTarget;
};

/// The mode of an entity that the agent creates for itself instead of mounting it.
constexpr const char* local = nullptr;

/// The entity is mounted as the member's type, or as `Mounted` where that is given.
template <class Mounted = void, class T>
Target into(Pelto::Ptr<T>& member, Target::Kind kind = Target::Kind::always) {
  // The requested type and the member's type may differ: `into<EedbConfig>` requests EedbConfig,
  // while the store casts to the member's own type. For a null entity or one of another type the
  // cast yields null, and the member is overwritten with it. The lambda outlives this call, which
  // is fine because capturing the reference parameter by reference binds to the member itself.
  return {kind, &std::conditional_t<std::is_void_v<Mounted>, T, Mounted>::qelType,
          [&member](const Pelto::Ptr<Qel::Entity>& entity) { member = std::dynamic_pointer_cast<T>(entity); }};
}

/// Handed on only if a Jericho2 or Jericho3 FAP is present. A record that the components of those FAPs publish is
/// handed on always instead (`into`): a start without them takes away what an earlier one left there.
template <class T>
Target gated(Pelto::Ptr<T>& member) {
  // With the gate closed the store does not run, and the member keeps the value that a new
  // AgentMounts gives it.
  return into(member, Target::Kind::gated);
}

/// Gated too, and obtained through the chip layer.
Target sharedTable(Pelto::Ptr<SwTable>& member) { return into(member, Target::Kind::sharedTable); }

/// Also into the list of every share, on every system.
Target everyShare(std::vector<Pelto::Ptr<SwTable>>& shares) {
  // Serves as second target in the rows whose first target is sharedTable. With the gate closed
  // the first is skipped, yet the share still enters the list; with the gate open swTable is
  // called twice for the path, once for each target.
  return {Target::Kind::everyShare, &SwTable::qelType, [&shares](const Pelto::Ptr<Qel::Entity>& entity) {
            // Appends instead of replacing, so the list follows the order of the rows. A failed
            // cast still adds an element, a null one.
            shares.push_back(std::dynamic_pointer_cast<SwTable>(entity));
          }};
}

/// Handed to no component.
template <class T>
Target unused() {
  // Has a type but no store, so the path is mounted and fetchMounts passes it by.
  return {.type = &T::qelType};
}

/// Every mount, in the order of request.
std::vector<MountPoint> mountTable(AgentMounts& agent, const Pelto::String& prefix) {
  // The rows keep references into `agent` and its parts, so the table may be used only while that
  // record lives. Building the table stores nothing; members change only when a store function is
  // called. `prefix` is copied into the paths and need not outlive the call.
  auto& mirroring = agent.mirroringMounts;
  auto& sflow = agent.sflowMounts;
  auto& tapAgg = agent.tapAggMounts;
  auto& tcam = agent.tcamMounts;
  auto& postcard = agent.postcardMounts;
  auto& mirrorOnDrop = agent.mirrorOnDropMounts;
  // The order of the rows also fixes the order of the shares in everyShare, where that of
  // IreCtxtMap comes first. Each path is spelt once for both the request and the lookup, so the
  // two cannot drift apart.
  return {
      // The chips and the system.
      {"hardware/duve/sharedFwdPlane/status", "r", into(agent.sharedFwdPlaneStatus)},
      {"hardware/duve/tcam/grantStatus", "r", into(tcam.tcamGrantStatus)},
      {"hardware/duve/tcam/request/mivoTcam", "w", into(tcam.tcamRequestDir)},
      {"veldra/sharedauditrequest/" + prefix + "/DuveMivoSharedTcam", "w",
       into<SharedTcamAudit>(agent.veldraSharedAuditRequest)},
      {"interface/errdisable/cause/tap-port-init-j2", "wc", gated(tapAgg.tapAggPortCauseStatus)},
      {"interface/config/tunnel/intf", "r", into(agent.tunnelIntfConfigDir)},
      {"hardware/duve/system/status/duve", "r", unused<Status>()},
      {"hardware/duve/agentRunnability", "r", into(agent.agentRunnability)},
      {"hardware/duve/system/config/fru", "r", into(agent.sysFruConfig)},
      {"hardware/duve/lag/duveLagStatus", "r", into(agent.duveLagStatus)},
      {"wyr/cli/config", "r", into(agent.wyrConfig)},

      // TAP aggregation, multicast groups, TCAM profiles, timestamps and recirculation.
      {"bridging/config", "r", into(agent.bridgingConfig)},
      {"tapagg/cliconfig", "r", into(tapAgg.tapAggCliConfig)},
      {"tapagg/hwconfig", "r", into(tapAgg.tapAggHwConfig)},
      {"tapagg/hwstatus", "r", into(tapAgg.tapAggHwStatus)},
      {"hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig", "w", into(tapAgg.tapAggMcastConfig)},
      {"hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig", "w", into(tapAgg.tapAggNhgMcastConfig)},
      {"hardware/duve/mcastGroup/config/DuveMivoMirroring/ClientConfig", "w", into(mirroring.mirroringMcastConfig)},
      {"hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig", "w", into(sflow.sflowMcastConfig)},
      {"hardware/duve/mcastGroup/status", "r", into(agent.mcastStatus)},
      {"bridging/hwcapabilities", "r", into(agent.hwCapabilities)},
      {"tapagg/pmapgroupconfig", "r", into(tapAgg.tapAggPmapGroupConfigDir)},
      {"tapagg/pmapgroupstatus", "cw", into(tapAgg.tapAggPmapGroupStatus)},
      {"tapagg/intfconfig", "r", into(tapAgg.tapAggIntfConfig)},
      {"tapagg/pmapconfig", "r", into(tapAgg.tapAggPmapConfig)},
      {"trafficPolicies/intf/input/ivrel", "r", into(tapAgg.tapAggIvrelIntfConfig)},
      {"trafficPolicies/input/cli", "r", into<TrafficPolicy::TrafficPolicyConfig>(tapAgg.trafficPolicyConfig)},
      {"hardware/tcam/profiles/input/cli", "r", into(agent.cliTcamProfileInputDir)},
      {"hardware/tcam/profiles/input/tapagg", "wc",
       into<NoxTcam::TcamProfileTapAggInputDir>(agent.tcamProfileInputDir)},
      {"hardware/duve/tcam/pmfInfo/tcamDbStatusDirBySlice", "r", into(tcam.tcamDbStatusDirBySlice)},
      {"hardware/duve/tcam/pmfInfo", "r", into(tcam.pmfInfo)},
      {"hardware/duve/system/counter/status", "r", into(agent.counterEngineStatus)},
      {"hardware/duve/system/counter/pollStatus", "r", into(agent.counterEnginePollStatus)},
      {"ptpTimeSync/featureConfig", "w", into(tapAgg.timestampConfigDir)},
      {"interface/status/timestamping", "r", into(tapAgg.timestampIntfStatus)},
      {"hardware/duve/system/recirc/duveMivoRequest", "w", into(agent.recircPortClientRequestDir)},
      {"hardware/duve/system/recirc/duveMivoGrant", "r", into(agent.recircPortClientGrantDir)},
      {"timestamp/keyframe/cliconfig", "r", gated(tapAgg.timestampKeyframeConfig)},
      {"timestamp/keyframe/status", "r", gated(tapAgg.timestampKeyframeStatus)},
      {"hardware/duve/mivo", "wc", into(agent.mivoStatus)},
      {"interface/status/eth/intf", local, into(agent.ethIntfStatusDir)},
      {"interface/config/eth/intf", local, gated(tapAgg.ethIntfConfigDir)},
      {"bridging/flush/request/duvemivo", "wc", into(agent.hostFlushRequestDir)},
      {"bridging/flush/reply/all", "r", into(agent.hostFlushReplyDir)},

      // What belongs to one supervisor.
      {prefix + "/hardware/schanAccel/tessel/coprocessor/bcmaccel", "r", into(agent.copStatusAttr)},
      {prefix + "/hardware/duve/tcam/coprocessor", "r", into(agent.tcamCopStatus)},
      {prefix + "/agent/commandRequest/config/DuveMivo", "ri", unused<Qel::Dir>()},
      {prefix + "/hardware/pciDeviceStatusDir", "r", unused<PciDeviceStatusDir>()},

      // Mirroring.
      {"mirroring/config", "r", into(mirroring.mirroringConfig)},
      {"mirroring/hwconfig", "r", into(mirroring.mirroringHwConfig)},
      {"mirroring/hwstatus", "r", gated(mirroring.mirroringHwStatus)},
      {"mirroring/hwcapability", "r", gated(mirroring.mirroringHwCapability)},
      {"mirroring/status", "r", into(mirroring.mirroringStatus)},
      {"hardware/duve/mirroringGreTunnel/status", "r", gated(mirroring.greTunnelStatus)},
      {"hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel", "r",
       gated(mirroring.internalLagClientStatus)},
      {"hardware/duve/duveLagInternalLagConfig/mirroringGreTunnel", "ri", gated(mirroring.duveLagInternalLagConfig)},
      {"hardware/duve/tm/mapping", "r", gated(mirroring.tmMapping)},
      {"interface/input/forwardingmodel/mirroring", "r", gated(mirroring.mirrorDstIntfDir)},

      // sFlow.
      {"sflow/hwconfigdir/sflow", "r", gated(sflow.sflowHwConfig)},
      {"sflow/hwconfigdir/sampledflowtracker", "r", gated(sflow.sftHwConfig)},
      {"sflow/config", "r", gated(sflow.sflowConfig)},
      {"sflow/status", "r", gated(sflow.sflowStatus)},
      {"sflow/hwstatus/duve", "r", gated(sflow.sflowHwStatus)},
      {"hardware/duve/sflow/intfStatus", "w", into(sflow.sflowIntfStatus)},
      {"hardware/sflowAccel/hwConfig", "r", gated(sflow.sflowAccelHwConfig)},
      {"hardware/sflowAccel/mapping", "r", gated(sflow.sflowHwMapping)},
      {"hardware/sflowAccel/config", "r", gated(sflow.sflowAccelConfig)},
      {"hardware/sflowAccel/runnability", "r", gated(sflow.sflowAccelRunnability)},
      {"hardware/duve/sflowAccel/sflowPPConfig", "r", gated(sflow.sflowPPConfig)},
      {"hardware/duve/sflowAccel/sflowPPMapping", "w", into(sflow.sflowPPMapping)},
      {"hardware/sflowAccel/status/duve", "w", into(sflow.sflowAccelStatus)},
      {"hardware/sflowAccel/capabilities", "r", gated(sflow.sflowAccelCapabilities)},
      {"sflow/runintfs/requestorintfs", "r", gated(sflow.sflowRequestorIntfs)},
      {"hardware/duve/sflow/sflowSubIntfStatCodeMap", "w", into(sflow.sflowSubIntfStatCodeMap)},
      {"hardware/duve/tunnel/intfLifFeature/config/DuveMivo", "wc", into(agent.intfLifFeatureConfig)},
      {"hardware/duve/tunnel/intfLifFeature/status", "r", gated(agent.intfLifFeatureStatus)},
      {"sampledflowtracker/runintfs/requestorintfs", "r", gated(sflow.sftRequestorIntfs)},
      {"flexCounter/featureConfigDir/duveMivo", "w", into(sflow.sflowAccelFcFeatureConfig)},
      {"interface/status/subintf", "r", gated(sflow.subIntfStatusDir)},
      {"hardware/duve/tunnel/subIntfOutLifStatus", "r", gated(sflow.subIntfOutlifStatus)},
      {"hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc", "w", sharedTable(sflow.mivoIreCtxtMapPtc),
       everyShare(agent.everyShare)},
      {"flexCounter/featureStatusDir", "ri", gated(sflow.sflowAccelFcFeatureStatusDir)},
      {"ip/status", "r", gated(sflow.ipStatus), into(postcard.ipStatus)},
      {"ip6/status", "r", gated(sflow.ip6Status)},

      // Shared software tables.
      {"hardware/duve/shared-table/EgressLlvpTable/DuveMivo", "w", sharedTable(tapAgg.egressLlvpTable),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressProtocolMap/DuveMivo", "w", sharedTable(tapAgg.egressProtocolMap),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EtppaPphBaseFieldsCg2/DuveMivo", "w", sharedTable(tapAgg.etppaPphBaseFieldsCg2),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/PinfoLlr/DuveMivoActionStat", "w", sharedTable(sflow.mivoPinfoLlrStat),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/PinfoLlr/DuveMivoActionTrap", "w", sharedTable(mirroring.mivoPinfoLlrTrap),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/PinfoLlr/DuveMivoActionFwd", "w", sharedTable(sflow.mivoPinfoLlrActionFwd),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/PinfoLlr/DuveMivoActionSnp", "w", sharedTable(mirroring.mivoPinfoLlrActionSnp),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/FilteringActionProfiles/DuveMivo", "w", sharedTable(tapAgg.mivoFilteringAct),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPerPortConfig/DuveMivoFwdPrp", "w", sharedTable(sflow.egressPerPortFwdPrp),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPerPortConfig/DuveMivoEmCmd", "w", sharedTable(tapAgg.egressPerPortEmCmd),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPerPortConfig/DuveMivoFwdCtx", "w", sharedTable(tapAgg.egressPerPortFwdCtx),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPerPortConfig/DuveMivoLlvpFwdCode", "w", sharedTable(tapAgg.egressPerPortLlvp),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPerPortConfig/DuveMivoTermCtx", "w", sharedTable(tapAgg.egressPerPortTermCtx),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/EgressPrpPerPortConfig/DuveMivoPrpCtx", "w",
       sharedTable(mirroring.egressPrpContextPortProfile), everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/Gen5EtppaOutPerPortTable/DuveMivoFwdCode", "w",
       sharedTable(mirroring.egressPerPortTableFwdCode), everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/IngressLlrLlvp/DuveMivo", "w", sharedTable(tapAgg.ingressLlrLlvp),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/IppaVttTrapStrengths0/DuveMivo", "w", sharedTable(tapAgg.ippaVttTrapStrengths0),
       everyShare(agent.everyShare)},
      {"hardware/duve/shared-table/IppfVttTrapStrengths0/DuveMivo", "w", sharedTable(tapAgg.ippfVttTrapStrengths0),
       everyShare(agent.everyShare)},

      // Services of the chip layer.
      {"hardware/duve/schanAccelStatus", "r", into(agent.schanAccelStatus)},
      {"hardware/nox/nexthopGroup/config/tapagg", "w", into(tapAgg.tapAggNexthopGroupConfig)},
      {"hardware/nox/nexthopGroup/status/tapagg", "r", into(tapAgg.tapAggNexthopGroupStatus)},
      {"hardware/duve/l3/egressResource/config/duvemivo", "w", into<EedbConfig>(tapAgg.eedbTapAggConfig)},
      {"hardware/duve/l3/egressResource/status/duvemivo", "r", into<EedbStatus>(tapAgg.eedbTapAggStatus)},
      {"hardware/duve/tunnel/tapagg", "r", into(tapAgg.tapAggTunnelStatus)},
      {"hardware/duve/interrupt/fap", "ri", into(agent.fapInterruptStatus)},
      {"hardware/duve/system/status/mdbStatus", "r", gated(sflow.mdbStatus)},
      {"hardware/duve/virtualRegister/config/DuveMivo", "w", into(agent.virtualRegisterConfig)},
      {"hardware/duve/mirror/acl/config", "r", gated(mirroring.mirrorAclConfig)},
      {"hardware/duve/mirror/egressAcl/status", "w", into(mirroring.mirrorEgressAclStatus)},

      // Postcard telemetry.
      {"postcardtelemetry/hwCapability", "r", into(postcard.postcardHwCapability)},
      {"postcardtelemetry/samplePolicies/intf/input", "r", into(postcard.intfConfig)},
      {"postcardtelemetry/samplePolicies/input/cli", "r", into(postcard.policyConfig)},
      {"postcardtelemetry/samplePolicies/statusRequest", "ri", into(postcard.statusRequestDir)},
      {prefix + "/postcardtelemetry/samplePolicies/status/duvePostcard", "fwc", into(postcard.policyStatus)},
      {"lag/input/config/cli", "r", into(postcard.lagInputConfig)},
      {"ip6/status", "r", into(postcard.ip6Status)},
      {"routing/vrf/routingInfo/status", "ri", into(postcard.routingVrfInfoStatus)},
      {"routing6/vrf/routingInfo/status", "ri", into(postcard.routing6VrfInfoStatus)},
      {prefix + "/routing/bgp/export/trafficPolicy", "ri", into(postcard.bgpConfig)},
      {"postcardtelemetry/sampleData", "r", into(postcard.sampleDataAndMask)},
      {"hardware/duve/ipkgvLabel/config/mivoPostcard", "w", into(postcard.ipkgvClientConfig)},
      {"hardware/duve/ipkgvLabel/status/mivoPostcard", "r", into(postcard.ipkgvClientStatus)},
      {"hardware/duve/ipkgvLabel/config/mivoIp6Postcard", "w", into(postcard.ip6IpkgvClientConfig)},
      {"hardware/duve/ipkgvLabel/status/mivoIp6Postcard", "r", into(postcard.ip6IpkgvClientStatus)},
      {"postcardtelemetry/policyconfig", "r", into(postcard.postcardPolicyConfig)},
      {"interface/status/eth/vxlan", "r", into(postcard.vtiStatusDir)},
      {"postcardtelemetry/activeAgent", "ri", into(postcard.postcardLauncherPath)},

      // TAP components, mirror-on-drop and nexthop selection.
      {"tapagg/componentstatus", "wc", into(tapAgg.componentStatus)},
      {"flowtracking/input/config/mirrorOnDrop/cli", "r", into(mirrorOnDrop.mirrorOnDropConfig)},
      {"hardware/flowtracking/config/mirrorOnDrop", "r", into(mirrorOnDrop.mirrorOnDropHwConfig)},
      {"hardware/dropExport/dropExportHwAgentStatus/DuveMivo", "wc", into(mirrorOnDrop.mirrorOnDropHwAgentStatus)},
      {"hardware/duve/tapagg/mcastNhgSelection", "wi", into(tapAgg.mcastNhgSelection)},
  };
}

}  // namespace

// Takes no account of the chips: gated rows are requested on every system, and the gate is applied
// only when the entities are fetched.
void requestMounts(AgentBase::CAgent& agent, Vantry::MountGroup& group) {
  // The table needs a record to refer to, but no store function is called here, so this one stays
  // as constructed and is dropped at the end.
  AgentMounts unfilled;
  for (const MountPoint& row : mountTable(unfilled, agent.pathPrefix())) {
    const Pelto::String& typeName = row.target.type->name();
    // Compares the pointer, not the text: a row with an empty string as its mode would go to the
    // mount group.
    if (row.mode == local) {
      // The first argument is the type name without its namespaces: for "A::B", rfind gives 2, so
      // the substring starts at 3 and is "B". The entity is created under the row's path, where
      // fetchMounts looks it up like a mounted one.
      agent.createLocalEntity(typeName.substr(typeName.rfind(':') + 1), typeName, row.path);
    } else {
      group.doMount({row.path, typeName, row.mode});
    }
  }
}

// Has to run after the requests have been served, since it only looks up what is there. Each call
// fills a new record, and `duveStatus` is dereferenced at once, so it must not be null.
Pelto::Ptr<const AgentMounts> fetchMounts(const AgentBase::CAgent& agent, const Pelto::Ptr<const Status>& duveStatus) {
  // Evaluated once, so one chip status decides all rows. A FAP that appears later does not add
  // anything to a record already returned.
  const bool gateOpen = ChipGates::of(*duveStatus).jericho2OrJericho3;
  const auto deliver = [&](const Pelto::String& path, const Target& target) {
    const bool share = target.kind == Target::Kind::sharedTable || target.kind == Target::Kind::everyShare;
    // The store is tested first because an unused target has the kind always and would pass the
    // rest. With neither FAP present, "mirroring/status" is stored, "sflow/config" is skipped, and
    // of a shared-table row only the everyShare target runs.
    if (target.store && (target.kind == Target::Kind::always || target.kind == Target::Kind::everyShare || gateOpen)) {
      const Vantry::EntityManager& mounted = *agent.entityManager();
      target.store(share ? swTable(mounted, path) : mounted.getEntity(path));
    }
  };

  // Made before the table, whose store functions write straight into its members.
  auto mounts = std::make_shared<AgentMounts>();
  for (const MountPoint& row : mountTable(*mounts, agent.pathPrefix())) {
    deliver(row.path, row.target);
    deliver(row.path, row.secondTarget);
  }
  // Has no row in the table: it is neither mounted nor created as a local entity, so each call
  // makes its own, with both address families asked for before the record is handed out.
  mounts->postcardMounts.aclConfig = std::make_shared<Acl::Config>("postcardAclConfig");
  for (const Acl::AclType aclType : {Acl::aclTypeIpv4, Acl::aclTypeIpv6}) {
    mounts->postcardMounts.aclConfig->configIs(aclType);
  }
  // The caller gets the record as const, which fixes its pointers. The entities behind them can
  // still be written where the pointer type allows it, as the start methods do with the
  // recirculation request directory.
  return mounts;
}

}  // namespace Hardware::Duve::Mivo
