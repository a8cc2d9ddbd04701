#include "DuveMivo/mirroring/MirroringMcastSm.h"

#include <fcntl.h>

#include <algorithm>

#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/mirroring/MirroringRecircPortGrantSm.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/MirrorGroupComponent.h"
#include "DuveMivo/registers/Ipp.h"
#include "platform/duve/DeviceFile.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/Mirroring.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/Recirculation.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("MirroringMcastSm");

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

constexpr U16 enabledTrapCode = 256;
constexpr U16 disabledTrapCode = 9;
constexpr U8 enabledForwardProfile = 15;
constexpr U8 disabledForwardProfile = 0;
constexpr U16 unknownSystemPort = 0x7FFF;
constexpr Ruk::TaskPriority grantPriority = 3;

McastComponentId componentIdOf(U32 sessionId) { return McastComponentId(static_cast<U16>(sessionId)); }

SystemPhyPortId systemPortOf(const Status& status, const RecircPort& port) {
  return status.recircPortToSystemPhyPortId.get(port).value_or(SystemPhyPortId(unknownSystemPort));
}

}  // namespace

MirroringMcastSm::MirroringMcastSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.smcd->portToLag, &MirroringMcastSm::handlePortToLag);
  watch(in_.smcd->status, [this] { qel_Smcd_StatusInIs(in_.smcd->status()); });

  mirroringSession_ = std::make_shared<Sessions>(*this);
  mirroringSession_->track(
      in_.mirroringHwConfig->session,
      {.create =
           [this](const Pelto::String& name, const Sessions::Entry& session) {
             auto reactor = std::make_shared<SessionReactor>(name, session);
             watchSession(*reactor);
             return reactor;
           },
       // A session is evaluated when its targets change, not when it is replaced.
       .repoint =
           [this](SessionReactor& reactor, const Sessions::Entry& session) {
             reactor.session = session;
             reactor.unwatchAll();
             watchSession(reactor);
           },
       .retire = [this](const Pelto::String& name,
                        SessionReactor& reactor) { handleSessionRemoval(reactor.session->id(), name); }});
  handleInitialized();
  qel_Smcd_StatusInIs(in_.smcd->status());
}

// Teardown is a retirement of every session.
MirroringMcastSm::~MirroringMcastSm() {
  unwatchAll();
  const std::vector<Pelto::Ptr<SessionReactor>> sessions = mirroringSession_->reactors();
  mirroringSession_->clear();
  for (const auto& reactor : sessions) {
    handleSessionRemoval(reactor->session->id(), reactor->name);
  }
}

void MirroringMcastSm::watchSession(SessionReactor& reactor) {
  const Pelto::String name = reactor.name;
  reactor.watch(reactor.session->targetIntf, [this, name] { handleSessionTargetIntf(name); });
}

void MirroringMcastSm::qel_Smcd_StatusInIs(const Pelto::Ptr<MivoStatus>& status) {
  if (!status) {
    qel_Smcd_StatusIn_.reset();
    return;
  }
  qel_Smcd_StatusIn_ = std::make_shared<Qel::Reactor>();
  qel_Smcd_StatusIn_->follow(*this);
  qel_Smcd_StatusIn_->watch(status->mirrorRecircPortMap, [this](const Pelto::String& name) { handleRecircPort(name); });
}

bool MirroringMcastSm::fapTypePresent(FapType fapType) const {
  return isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapType);
}

void MirroringMcastSm::handleInitialized() {
  TRACE(0, "MirroringMcastSm::handleInitialized");
  // The ports granted before a restart, as they stood before the grant machine could reconcile them.
  const MivoStatus& status = *in_.smcd->status();
  std::map<Pelto::String, RecircPort> granted;
  for (const auto& [name, port] : status.mirrorRecircPortMap) {
    granted.emplace(name, port);
  }

  Oyx::SmControl control;
  control.priority = grantPriority;
  control.runMode = Oyx::RunMode::asynchronous;
  recircPortGrantSm_ =
      std::make_shared<MirroringRecircPortGrantSm>(in_.recircPortClientGrantDir, in_.smcd->status(), control);
  recircPortGrantSm_->follow(*this);

  // A start asks for no session of one target: the request of one that an earlier run made while it had several goes
  // before the service grants it, or the port granted here would be programmed only to be released again.
  Recirculation::RequestDir& requests = *in_.recircPortRequest;
  for (const Pelto::String& name : requests.request.keys()) {
    const auto session = in_.mirroringHwConfig->session(name);
    if (!session || session->targetIntf.size() <= 1) {
      requests.requestDel(name);
    }
  }
  for (const auto& [port, lag] : in_.smcd->portToLag) {
    portToLag_.insert_or_assign(port, lag);
  }

  // A session that went while the agent was down leaves a port that no grant will release: release it now, unless
  // another session keeps it.
  std::set<RecircPort> kept;
  for (const auto& [name, port] : granted) {
    if (requests.requestHas(name)) {
      kept.insert(port);
    }
  }
  for (const auto& [name, port] : granted) {
    if (!kept.contains(port)) {
      configureRecircPort(port, false);
    }
  }
  for (const auto& [name, port] : granted) {
    if (requests.requestHas(name)) {
      configureRecircPort(port, true);
      programmedRecircPort_.insert_or_assign(name, port);
    }
  }

  for (const Pelto::String& name : in_.mirroringHwConfig->session.keys()) {
    handleSessionTargetIntf(name);
  }
  in_.mcastSm->mirrorCompManager()->collectGarbage();
}

void MirroringMcastSm::handleSessionTargetIntf(const Pelto::String& name) {
  TRACE(8, "MirroringMcastSm::handleSessionTargetIntf Session: {}", name);
  const auto session = in_.mirroringHwConfig->session(name);
  QEL_ASSERT(session, "session " << name << " is configured");
  MirrorComponentManager& components = *in_.mcastSm->mirrorCompManager();
  if (session->targetIntf.size() > 1) {
    const auto comp = components.makeMirrorGroupComponent(static_cast<S32>(session->id()));
    IntfIdList& members = *comp->memberPortIs();
    for (const IntfId target : session->targetIntf.keys()) {
      members.intfIs(target, true);
    }
    for (const IntfId member : members.intf.keys()) {
      if (!session->targetIntfHas(member)) {
        members.intfDel(member);
      }
    }
    comp->doRequestMcastGroup();
    if (fapTypePresent(fapTypeJericho2)) {
      doRequestRecircPort(name);
    }
  } else {
    components.deleteMirrorGroupComponent(static_cast<S32>(session->id()));
    if (fapTypePresent(fapTypeJericho2) && !fapTypePresent(fapTypeJericho)) {
      in_.recircPortRequest->requestDel(name);
    } else if (in_.recircPortRequest->requestHas(name)) {
      // The request was made while a Jericho2 FAP and no Jericho FAP was there, and its grant would send the
      // session's copies to a recirculation port that a start gives a single target no more. Nothing would ask for it
      // again, once that Jericho2 FAP has left or a Jericho FAP stands beside it: a change that passes through one
      // target on its way to others, as a new set of targets does, keeps it.
      singleTargetSessions_.insert(name);
      singleTargetTask_.scheduleTask();
    }
  }
}

void MirroringMcastSm::giveUpRequestsOfSingleTargets() {
  for (const Pelto::String& name : std::exchange(singleTargetSessions_, {})) {
    const auto session = in_.mirroringHwConfig->session(name);
    if (session && session->targetIntf.size() <= 1) {
      TRACE(8, "MirroringMcastSm::giveUpRequestsOfSingleTargets Session: {}", name);
      in_.recircPortRequest->requestDel(name);
    }
  }
}

void MirroringMcastSm::doRequestRecircPort(const Pelto::String& name) {
  if (fapTypePresent(fapTypeJericho)) {
    return;
  }
  TRACE(8, "MirroringMcastSm::doRequestRecircPort Session: {}", name);
  if (in_.recircPortRequest->requestHas(name)) {
    return;
  }
  TRACE(8, "MirroringMcastSm::doRequestRecircPort Adding request for: {}", name);
  in_.recircPortRequest->requestIs(name, SchanAccel::Fapmask::allFaps(), LocalCoreId(anyCore), recircPortCount);
  // A grant that is still published from the session's earlier request, whose port went when that request did, is the
  // session's again: the service may answer the new request with that same port, which leaves the grant unchanged.
  handleRecircPort(name);
}

void MirroringMcastSm::handleSessionRemoval(U32 sessionId, const Pelto::String& name) {
  TRACE(8, "MirroringMcastSm::handleSessionRemoval sessionId: {} sessionName: {}", sessionId, name);
  in_.mcastSm->mirrorCompManager()->deleteMirrorGroupComponent(static_cast<S32>(sessionId));
  in_.recircPortRequest->requestDel(name);
}

void MirroringMcastSm::handlePortToLag(IntfId port) {
  TRACE(9, "MirroringMcastSm::handlePortToLag intf: {}", port);
  const auto recorded = portToLag_.find(port);
  const IntfId oldLag = recorded == portToLag_.end() ? IntfId() : recorded->second;
  const std::optional<IntfId> lag = in_.smcd->portToLag.get(port);
  if (!lag) {
    if (!oldLag) {
      TRACE(0, "MirroringMcastSm::handlePortToLag intf:{} left a lag that was never recorded", port);
      return;
    }
    TRACE(9, "MirroringMcastSm::handlePortToLag intf:{} is deleted from lag:{}", port, oldLag);
    doUpdateOnLag(oldLag);
    portToLag_.erase(port);
    return;
  }
  if (oldLag) {
    TRACE(9, "MirroringMcastSm::handlePortToLag intf:{} is removed from oldLag:{}", port, oldLag);
    doUpdateOnLag(oldLag);
  }
  TRACE(9, "MirroringMcastSm::handlePortToLag intf:{} is added to lag:{}", port, *lag);
  doUpdateOnLag(*lag);
  portToLag_.insert_or_assign(port, *lag);
}

void MirroringMcastSm::doUpdateOnLag(IntfId lag) {
  TRACE(9, "MirroringMcastSm::doUpdateOnLag lag: {}", lag);
  // A LAG whose last member left is gone from the map before its member is: the sessions that target it must still
  // let that member go.
  if (!in_.smcd->lagToPortHas(lag)) {
    TRACE(9, "MirroringMcastSm::doUpdateOnLag lag: {} doesn't exist.", lag);
  }
  for (const auto& reactor : mirroringSession_->reactors()) {
    if (!reactor->session->targetIntfHas(lag)) {
      continue;
    }
    TRACE(
        8,
        "MirroringMcastSm::doUpdateOnLag Update mcast request for session {} because its destination {} were changed.",
        reactor->name, lag);
    if (const auto comp = in_.mcastSm->mirrorCompManager()->component(componentIdOf(reactor->session->id()))) {
      comp->doRequestMcastGroup();
    }
  }
}

void MirroringMcastSm::handlePortMapVersion() {
  TRACE(8, "MirroringMcastSm::handlePortMapVersion");
  std::vector<Pelto::Ptr<McastComponent>> components;
  for (const auto& [id, comp] : in_.mcastSm->mirrorCompManager()->component()) {
    components.push_back(comp);
  }
  for (const auto& comp : components) {
    comp->doRequestMcastGroup();
  }
  if (fapTypePresent(fapTypeJericho2)) {
    for (const auto& [name, session] : in_.mirroringHwConfig->session) {
      if (session->targetIntf.size() > 1) {
        doRequestRecircPort(name);
      }
    }
  }
  std::set<Pelto::String> names;
  for (const Pelto::String& name : in_.smcd->status()->mirrorRecircPortMap.keys()) {
    names.insert(name);
  }
  for (const auto& [name, port] : programmedRecircPort_) {
    names.insert(name);
  }
  for (const Pelto::String& name : names) {
    handleRecircPort(name);
  }
  releaseMovedRecircPorts();
}

void MirroringMcastSm::handleRecircPort(const Pelto::String& name) {
  TRACE(9, "MirroringMcastSm::handleRecircPort session: {}", name);
  const std::optional<RecircPort> granted = in_.smcd->status()->mirrorRecircPortMap.get(name);
  // A grant whose request has gone is on its way out, and its port is released as if it had gone already.
  if (const std::optional<RecircPort> port = in_.recircPortRequest->requestHas(name) ? granted : std::nullopt) {
    // A grant that moves to another port leaves the old one a recycle port, with a raw profile that its FAP gets again
    // whenever it comes back: it is released as a withdrawn grant's port is.
    if (const auto programmed = programmedRecircPort_.find(name);
        programmed != programmedRecircPort_.end() && programmed->second != *port) {
      movedRecircPort_.insert(programmed->second);
      programmedRecircPort_.erase(programmed);
    }
    movedRecircPort_.erase(*port);
    releaseMovedRecircPorts();
    configureRecircPort(*port, true);
    programmedRecircPort_.insert_or_assign(name, *port);
  } else if (const auto programmed = programmedRecircPort_.find(name); programmed != programmedRecircPort_.end()) {
    // A port that another session has programmed stays: a start takes the grants published before it, and one of a
    // session that went meanwhile may name the port that the service has since granted to another. A port that could
    // not be released yet stays programmed, and the next port map releases it.
    const bool kept = std::ranges::any_of(programmedRecircPort_, [&](const auto& entry) {
      return entry.first != name && entry.second == programmed->second;
    });
    if (kept || configureRecircPort(programmed->second, false)) {
      programmedRecircPort_.erase(name);
    }
  }
}

bool MirroringMcastSm::configureRecircPort(const RecircPort& port, bool enabled) {
  TRACE(8, "MirroringMcastSm::configureRecircPort: Intf:{} enabled:{}", port, enabled);
  const U16 trapCode = enabled ? enabledTrapCode : disabledTrapCode;
  const U8 forwardProfile = enabled ? enabledForwardProfile : disabledForwardProfile;
  const Status& status = *in_.smcd->duveSystemStatus();
  const SystemPhyPortId systemPort = systemPortOf(status, port);
  if (!status.coreMap(systemPort).valid()) {
    TRACE(8, "MirroringMcastSm::configureRecircPort {} not a valid port!", port);
    return false;
  }
  const PortMap portMap = status.portMap(systemPort);
  if (portMap == PortMap()) {
    TRACE(8, "MirroringMcastSm:: configureRecircPort intfId{} portMap is not ready ", port);
    return false;
  }
  const IntfId intf = status.sppidToIntfId(systemPort);
  if (enabled) {
    in_.fwdCodePortProfileList->intfIs(intf, FwdCodePortProfile::Item::raw_);
  } else {
    in_.fwdCodePortProfileList->intfDel(intf);
  }

  const std::optional<FapRevision> revision = status.fapRevision.get(portMap.fapId);
  if (!revision || !IppePinfoLlr::chipTypeVariantValid(revision->chipType(), 0) || !in_.mivoPinfoLlrTrap ||
      !in_.mivoPinfoLlrActionFwd) {
    TRACE(0, "MirroringMcastSm::configureRecircPort {}: no PinfoLlr entry on FAP {}", port, portMap.fapId);
  } else {
    const auto index = static_cast<U16>(portMap.fapPortId.value());
    const auto core = static_cast<U8>(portMap.core.value());
    TRACE(8, "Write {} to IPPE{}[{}]", trapCode, portMap.core, portMap.fapPortId);
    writeSwTableField(*in_.mivoPinfoLlrTrap, portMap.fapId, revision->chipType(), &IppePinfoLlr::defaultCpuTrapCodeMask,
                      &IppePinfoLlr::defaultCpuTrapCodeIs, trapCode, index, core);
    writeSwTableField(*in_.mivoPinfoLlrActionFwd, portMap.fapId, revision->chipType(),
                      &IppePinfoLlr::defaultActionProfileFwdMask, &IppePinfoLlr::defaultActionProfileFwdIs,
                      forwardProfile, index, core);
  }
  writeDevice(enabled ? systemPort.value() : remainingRecyclePort(port));
  return true;
}

// A port that another session still has programmed stays; one whose FAP is away is released when the port map has it
// again.
void MirroringMcastSm::releaseMovedRecircPorts() {
  for (auto moved = movedRecircPort_.begin(); moved != movedRecircPort_.end();) {
    const bool kept =
        std::ranges::any_of(programmedRecircPort_, [&](const auto& entry) { return entry.second == *moved; });
    if (kept || configureRecircPort(*moved, false)) {
      moved = movedRecircPort_.erase(moved);
    } else {
      ++moved;
    }
  }
}

// Another session's port that is still programmed, and still granted, stays the recycle port.
U32 MirroringMcastSm::remainingRecyclePort(const RecircPort& released) const {
  const MivoStatus& status = *in_.smcd->status();
  for (const auto& [name, port] : programmedRecircPort_) {
    if (port != released && status.mirrorRecircPortMapHas(name)) {
      return systemPortOf(*in_.smcd->duveSystemStatus(), port).value();
    }
  }
  return 0;
}

// Not retried: the next enabling or disabling writes the setting again.
void MirroringMcastSm::writeDevice(U32 value) {
  DeviceFile& device = DeviceFile::ofProcess();
  const int descriptor = device.open(deviceFilePath, O_RDWR);
  if (descriptor < 0) {
    constexpr const char* failure = "MirroringMcastSm: open of /dev/fabric failed";
    TRACE(0, "{}", failure);
    Zephlog::defaultHandle().write(0, failure);
    return;
  }
  std::array<char, deviceTextLength> text{};
  std::snprintf(text.data(), text.size(), "jericho2_mirror_recycle_port %d", static_cast<int>(value));
  const int result = device.ioctl(descriptor, recyclePortRequest, text);
  const char* outcome = result >= 0 ? ": succeeded" : ": failed";
  TRACE(0, "MirroringMcastSm: {} return code: {}{}", text.data(), result, outcome);
  Zephlog::defaultHandle().write(0, Qel::format("MirroringMcastSm: {}{}", text.data(), outcome));
  device.close(descriptor);
}

}  // namespace Hardware::Duve::Mivo
