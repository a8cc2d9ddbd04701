#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/MirrorPorts.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

// Where a session's copies go: a port, a LAG, the CPU, the internal LAG of a GRE tunnel, or the recirculation port
// of a session with several targets.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

namespace {

/// The CPU's system port, for a session whose CPU queue has none of its own.
constexpr U32 cpuSystemPort = 49;

bool isCpuPort(IntfId intf) { return intf.kind() == IntfId::Kind::cpu; }
bool isGreTunnel(IntfId intf) { return Vorin::TunnelIntfId::isTunnelIntfId(intf); }

DestinationId lagDestination(const LagId& lag) {
  return DestinationId(DestinationId::idTypeSnoopLag, lag.lagNumber, lag.partition);
}

}  // namespace

SystemPhyPortId MirroringResourceMgrSm::parentIntfSystemPhyPortId(IntfId intf) const {
  return in_.duveStatus->systemPhyPortId(Vorin::SubIntfId::parentIntfId(intf));
}

SystemPhyPortId MirroringResourceMgrSm::recircSystemPhyPortId(const Pelto::String& name) const {
  const auto port = in_.smcd->status()->mirrorRecircPortMap.get(name);
  return port ? in_.duveStatus->recircPortToSystemPhyPortId(*port) : SystemPhyPortId();
}

DestinationId MirroringResourceMgrSm::destinationIdForMirrorSession(const Pelto::String& name, IntfId destIntf) const {
  TRACE(8, "MirroringResourceMgrSm::destinationIdForMirrorSession session: {} destIntf: {}", name, destIntf);
  const bool cpu = isCpuPort(destIntf);
  const bool gre = isGreTunnel(destIntf);
  // An action towards a session's recirculation port names no interface of its own: that port's system port, valid or
  // not now that its FAP may have gone, is its destination.
  if (!cpu && !gre && destIntf != IntfId() && !in_.fapPortData->intfToPortMap(destIntf).valid()) {
    TRACE(8, "MirroringResourceMgrSm::destinationIdForMirrorSession {} portMap is not ready ", destIntf);
    return DestinationId();
  }
  const auto session = in_.mirroringHwConfig->session(name);
  const std::size_t targets = session ? session->targetIntf.size() : 0;
  if (gre) {
    if (targets != 1) {
      return DestinationId();
    }
    const auto lag = in_.internalLagClientStatus ? in_.internalLagClientStatus->lag(destIntf) : nullptr;
    if (!lag || !lag->valid()) {
      TRACE(8, "MirroringResourceMgrSm::destinationIdForMirrorSession {} has invalid destination.", destIntf);
      return DestinationId();
    }
    return lagDestination(lag->lagId());
  }
  if (targets > 1) {
    const SystemPhyPortId port = recircSystemPhyPortId(name);
    return DestinationId(DestinationId::idTypeSnoopSysPort, port.value());
  }
  if (cpu) {
    DestinationId destination(DestinationId::idTypeSnoopSysPort, cpuSystemPort);
    if (!session->cpuQueue().empty()) {
      const SystemPhyPortId port = getSppIdForCoppPortName(session->cpuQueue());
      if (in_.duveStatus->portMap.has(port)) {
        destination.destinationIs(port.value());
      }
    }
    return destination;
  }
  const SystemPhyPortId port = parentIntfSystemPhyPortId(destIntf);
  if (!port.valid()) {
    TRACE(8, "MirroringResourceMgrSm::destinationIdForMirrorSession {} {} invalid or inactive.", destIntf, port);
    return DestinationId();
  }
  if (const auto lagIntf = in_.smcd->portToLag.get(destIntf)) {
    if (const auto lag = in_.duveLagStatus ? in_.duveLagStatus->lagStatus(*lagIntf) : nullptr;
        lag && lag->lagDestId().valid && lag->lagDestId().isHwLag) {
      return lagDestination(lag->lagDestId().lagNumber);
    }
  }
  return DestinationId(DestinationId::idTypeSnoopSysPort, port.value());
}

bool MirroringResourceMgrSm::doCreateMirror(const Pelto::String& name, int profile, IntfId destIntf,
                                            Nox::NoxTunnelId tunnelId) {
  const bool created = createMirror(name, profile, destIntf, tunnelId);
  if (created) {
    // Egress-ACL sources configured before their session could not be programmed then.
    handleConfiguredFilteredTxMirrorInfo(name);
  }
  return created;
}

bool MirroringResourceMgrSm::createMirror(const Pelto::String& name, int profile, IntfId destIntf,
                                          Nox::NoxTunnelId tunnelId) {
  TRACE(8, "MirroringResourceMgrSm::doCreateMirror session: {} globalId: {} destIntf: {}", name, profile, destIntf);
  const bool cpu = isCpuPort(destIntf);
  const auto session = in_.mirroringHwConfig->session(name);
  if (!session) {
    return false;
  }
  U32 outlif = 0;
  if (isGreTunnel(destIntf)) {
    if (tunnelId == Nox::noTunnelId) {
      TRACE(8, "MirroringResourceMgrSm::doCreateMirror {} has invalid tunnelId.", destIntf);
      return false;
    }
    // The tunnel's record is the tunnel agent's: an id that the copies' FTMH cannot carry leaves the session out of
    // the chips until the record changes.
    if (const U32 widest = widestMirrorOutlif(*in_.duveStatus); tunnelId > widest) {
      TRACE(8, "MirroringResourceMgrSm::doCreateMirror {} has tunnelId {:#x} beyond the outlif field's {:#x}.",
            destIntf, tunnelId, widest);
      return false;
    }
    outlif = tunnelId;
  } else if (session->targetIntf.size() > 1) {
    if (in_.smcd->status()->mirrorRecircPortMapHas(name)) {
      handleMcastDestination(static_cast<int>(session->id()));
    }
    outlif = static_cast<U32>(profile) + multiDestOutlifBase;
  } else if (cpu) {
    outlif = static_cast<U32>(profile) + multiDestOutlifBase;
  }
  const DestinationId destination = destinationIdForMirrorSession(name, destIntf);
  if (destination == DestinationId()) {
    TRACE(8, "MirroringResourceMgrSm::doCreateMirror  Unable to assign a destinationId for {}", name);
    return false;
  }
  setMirrorDestination(static_cast<U8>(profile), destIntf, destination, outlif);
  TRACE(4, "MirroringResourceMgrSm::doCreateMirror session: {} profile: {} destination: {} tunnelId: {}", name, profile,
        destination.destination(), tunnelId);
  ZTRACE(4, "MirrorActionCmd  actionId:{} destId:{} destTypeName:{} tunnelId {}", profile, destination.destination(),
         destination.idType() == DestinationId::idTypeSnoopSysPort ? "SysPort" : "Lag", tunnelId);
  if (!cpu) {
    disableFilter(destIntf, static_cast<U32>(profile), 1);
  }
  txGreSessionUpdate(name);
  updateSessionSystemHeaders(name);
  return true;
}

bool MirroringResourceMgrSm::doCreateGreTunnelMirror(const Pelto::String& name, int profile, IntfId destIntf,
                                                     Nox::NoxTunnelId tunnelId) {
  TRACE(8, "MirroringResourceMgrSm::doCreateGreTunnelMirror session: {} destIntf: {}", name, destIntf);
  if (tunnelId == Nox::noTunnelId) {
    TRACE(8, "MirroringResourceMgrSm::doCreateGreTunnelMirror Invalid tunnel id.");
    return false;
  }
  const auto lag = in_.internalLagClientStatus ? in_.internalLagClientStatus->lag(destIntf) : nullptr;
  if (!lag || lag->lagId() == LagId()) {
    return false;
  }
  return doCreateMirror(name, profile, destIntf, tunnelId);
}

void MirroringResourceMgrSm::doHandleCpuQueue(const Pelto::String& name, int globalId) {
  const auto session = in_.mirroringHwConfig->session(name);
  TRACE(4, "MirroringResourceMgrSm::doHandleCpuQueue Session: {}, CpuQueue: {}", name,
        session ? session->cpuQueue() : Pelto::String());
  const auto profile = session ? sessionProfile(static_cast<U32>(globalId), "doHandleCpuQueue") : std::nullopt;
  if (!profile || session->targetIntf.empty()) {
    return;
  }
  keepSampling(*profile, [&] { createMirror(name, profile->value(), *session->targetIntf.begin(), Nox::noTunnelId); });
}

void MirroringResourceMgrSm::keepSampling(SnifProfile profile, const std::function<void()>& change) {
  const auto before = mirrorActions_->actionCmd.get(profile);
  change();
  const auto after = mirrorActions_->actionCmd.get(profile);
  if (before && after) {
    ActionCmdMirrorInfo kept = *after;
    kept.prob = before->prob;
    kept.truncate = before->truncate;
    mirrorActions_->actionCmdIs(profile, kept);
  }
}

U32 MirroringResourceMgrSm::multiDestinationGroup(int globalId) const {
  const auto entry = in_.smcd->status()->mirrorMultiDestinationMap(globalId);
  // A group that has no multicast id yet is no group.
  const U32 group = entry ? entry->destination().destination() : DestinationId::destNone;
  return group == DestinationId::destNone ? 0 : group;
}

void MirroringResourceMgrSm::handleMcastDestination(int globalId) {
  TRACE(8, "MirroringResourceMgrSm::handleMcastDestination globalId: {}", globalId);
  int named = globalId;
  if (multiDestinationGroup(named) == 0) {
    // One trap of the chip serves every multi-destination session, and a session without a group takes it from none
    // that keeps one: the trap stays with the session that it names while that one has its group, or else goes to the
    // first that has one, as a start of the sessions that are left writes it. Only without any group does it forward
    // to none.
    named = trapTable_->mirrorSessionId();
    if (multiDestinationGroup(named) == 0) {
      named = globalId;
      for (const auto& [id, entry] : in_.smcd->status()->mirrorMultiDestinationMap) {
        if (multiDestinationGroup(id) != 0) {
          named = id;
          break;
        }
      }
    }
  }
  trapTable_->mirrorMcastIdIs(multiDestinationGroup(named));
  trapTable_->mirrorSessionIdIs(static_cast<U8>(named));
  downloadTrapIdTable(SchanAccel::Fapmask::allFaps());
}

void MirroringResourceMgrSm::handleRecircPort(const Pelto::String& name) {
  const auto session = in_.mirroringHwConfig->session(name);
  if (!session) {
    TRACE(8,
          "MirroringResourceMgrSm::handleRecircPort No Mirroring::Session object found for session: {}. Skip and "
          "createMirror() will handle it.",
          name);
    return;
  }
  // A session left with one target sends its copies there, as a start of it does: a grant that its request made
  // while it had several, and that moves before the service withdraws it, is no destination of its own.
  if (session->targetIntf.size() <= 1) {
    TRACE(8, "MirroringResourceMgrSm::handleRecircPort session: {} has one target, not its recirculation port", name);
    return;
  }
  const SystemPhyPortId port = recircSystemPhyPortId(name);
  const DestinationId destination(DestinationId::idTypeSnoopSysPort, port.value());
  handleMcastDestination(static_cast<int>(session->id()));
  const auto profile = sessionProfile(session->id(), "handleRecircPort");
  if (!profile) {
    return;
  }
  keepSampling(*profile, [&] {
    setMirrorDestination(profile->value(), IntfId(), destination, session->id() + multiDestOutlifBase + 1);
  });
  TRACE(8,
        "MirroringResourceMgrSm::handleRecircPort Session : {} ActionCmdMirrorInfo( action_id:{} destid:{} destType: "
        "SysPort )",
        name, *profile, port);
  ZTRACE(4, "MirrorActionCmd  actionId:{} destId:{} destTypeName:SystPort", *profile, port);
}

ActionCmdMirrorInfo MirroringResourceMgrSm::updateActionCmdDestinationId(SnifProfile profile) const {
  TRACE(8, "MirroringResourceMgrSm::updateActionCmdDestinationId profile: {}", profile);
  ActionCmdMirrorInfo action = mirrorActions_->actionCmd(profile);
  const Mirroring::Session* found = nullptr;
  for (const auto& [name, session] : in_.mirroringHwConfig->session) {
    if (session->id() + 1 == profile.value()) {
      found = session.get();
      break;
    }
  }
  if (!found) {
    TRACE(0, "MirroringResourceMgrSm::updateActionCmdDestinationId No session name found, not updating destinationId");
    return action;
  }
  const DestinationId destination = destinationIdForMirrorSession(found->name(), action.destIntf);
  if (destination == DestinationId()) {
    TRACE(0,
          "MirroringResourceMgrSm::updateActionCmdDestinationId Unable to update destinationId for session: {} "
          "destIntf: {}",
          found->name(), action.destIntf);
    return action;
  }
  action.destinationId = destination;
  TRACE(8,
        "MirroringResourceMgrSm::updateActionCmdDestinationId Updated destinationId for session: {} to "
        "destinationId: {}",
        found->name(), destination.destination());
  return action;
}

// A port that left its LAG is the destination again itself: the LAG no longer reaches it.
void MirroringResourceMgrSm::handlePortToLag(IntfId intf) {
  TRACE(8, "MirroringResourceMgrSm::handlePortToLag {}", intf);
  for (const SnifProfile profile : mirrorActions_->actionCmd.keys()) {
    if (mirrorActions_->actionCmd(profile).destIntf == intf) {
      const ActionCmdMirrorInfo updated = updateActionCmdDestinationId(profile);
      mirrorActions_->actionCmdDel(profile);
      mirrorActions_->actionCmdIs(profile, updated);
    }
  }
}

bool MirroringResourceMgrSm::doRemoveMirror(const Pelto::String& name, int profile,
                                            const Nox::NoxPortList& dstPortList) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveMirror session:{} globalId:{} dstPortList:{}", name, profile,
        dstPortList.size());
  bool result = true;
  if (!dstPortList.empty()) {
    result = removeMirrorSinglePort(name, profile, *dstPortList.begin());
  }
  for (const IntfId port : dstPortList) {
    TRACE(8, "MirroringResourceMgrSm::doRemoveMirror removing port: {}", port);
    configDstPort(name, profile, port, 1, false);
  }
  disableMirrorSystemHeader(static_cast<U8>(profile));
  return result;
}

// The action goes whatever the port's state: a session that is removed must stop mirroring, and nothing would delete
// it later.
bool MirroringResourceMgrSm::removeMirrorSinglePort(const Pelto::String& name, int profile, IntfId destIntf) {
  TRACE(8, "MirroringResourceMgrSm::removeMirrorSinglePort session: {} destIntf: {}", name, destIntf);
  bool result = true;
  if (!isCpuPort(destIntf)) {
    if (!in_.fapPortData->intfToPortMap(destIntf).valid()) {
      TRACE(8, "MirroringResourceMgrSm::removeMirrorSinglePort dstIntf {} portMap is not ready ", destIntf);
      result = false;
    } else if (!parentIntfSystemPhyPortId(destIntf).valid()) {
      TRACE(8, "MirroringResourceMgrSm::removeMirrorSinglePort {} does not exist yet.", destIntf);
      result = false;
    }
  }
  const SnifProfile snifProfile(profile);
  mirrorActions_->actionCmdDel(snifProfile);
  in_.duveMivoStatus->greTsMirrorSessionDel(snifProfile);
  in_.duveMivoStatus->headerRemovalSessionDel(snifProfile);
  return result;
}

bool MirroringResourceMgrSm::doRemoveGreTunnelMirror(const Pelto::String& name, int profile, IntfId destIntf) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveGreTunnelMirror session: {} destIntf: {}", name, destIntf);
  disableMirrorSystemHeader(static_cast<U8>(profile));
  txGreSessionUpdate(name);
  const SnifProfile snifProfile(profile);
  mirrorActions_->actionCmdDel(snifProfile);
  in_.duveMivoStatus->greTsMirrorSessionDel(snifProfile);
  in_.duveMivoStatus->headerRemovalSessionDel(snifProfile);
  // The egress ACL sources that the session keeps stay: the generic machine gives the session its new destination
  // without adding its unchanged sources again, and a start of the session has them.
  if (filteredTxMirroringToGre()) {
    removeLocalFilteredTxMirrorInfo(name, IntfId(), true);
  }
  return true;
}

void MirroringResourceMgrSm::configDstPort(const Pelto::String& name, int profile, IntfId target, U32 mode, bool add) {
  TRACE(8, "MirroringResourceMgrSm::configDstPort session: {} target: {} mode: {} add: {}", name, target, mode, add);
  if (isCpuPort(target)) {
    return;
  }
  if (!parentIntfSystemPhyPortId(target).valid()) {
    TRACE(8, "error: MirroringResourceMgrSm::configDstPort {} does not exist yet.", target);
    return;
  }
  add ? disableFilter(target, static_cast<U32>(profile), mode) : enableFilter(target, static_cast<U32>(profile), mode);
}

void MirroringResourceMgrSm::disableFilter(IntfId intf, U32, U32 mode) {
  if (mode != 2) {
    TRACE(8, "MirroringResourceMgrSm::disableFilter disable {} filtering at mode: {}", intf, mode);
    return;
  }
  ++nhCounter_[Vorin::SubIntfId::parentIntfId(intf)];
}

void MirroringResourceMgrSm::enableFilter(IntfId intf, U32, U32 mode) {
  if (mode != 2) {
    return;
  }
  const auto found = nhCounter_.find(Vorin::SubIntfId::parentIntfId(intf));
  if (found != nhCounter_.end() && --found->second == 0) {
    nhCounter_.erase(found);
  }
}

U16 MirroringResourceMgrSm::nhCounter(IntfId intf) const {
  const auto found = nhCounter_.find(intf);
  return found == nhCounter_.end() ? 0 : found->second;
}

}  // namespace Hardware::Duve::Mivo
