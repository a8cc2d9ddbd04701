#include "DuveMivo/sflow/EgressSflowSm.h"

#include <cstdlib>
#include <set>
#include <utility>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "platform/duve/FapPortData.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/Recirculation.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Log.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuveMivoSflowSmEgress");

namespace Hardware::Duve::Mivo {

using Recirculation::ClientGrantDir;
using Recirculation::Grant;
using Recirculation::GrantDir;
using Vorin::IntfId;

namespace {

constexpr const char* egressSflowClient = "egressSflow";
constexpr std::size_t requestPrefixLength = 11;
constexpr U8 recircPortCount = 1;

Pelto::String requestName(const RecircPortKey& key) {
  return Qel::format("{}{}/{}", EgressSflowSm::requestPrefix, key.fapId.value(), key.core);
}

// The number at the start of a text, as the C library reads it: white space and a sign first, 0 without digits.
int leadingNumber(const Pelto::String& text) { return std::atoi(text.c_str()); }

int fapIdFromRequestName(Pelto::String name) {
  if (name.compare(0, requestPrefixLength, EgressSflowSm::requestPrefix) != 0) {
    return -1;
  }
  const Pelto::String rest = name.substr(requestPrefixLength);
  return leadingNumber(rest.substr(0, rest.find('/')));
}

int coreFromRequestName(Pelto::String name) {
  if (name.compare(0, requestPrefixLength, EgressSflowSm::requestPrefix) != 0) {
    return -1;
  }
  const Pelto::String rest = name.substr(requestPrefixLength);
  const std::size_t slash = rest.find('/');
  return leadingNumber(slash == Pelto::String::npos ? rest : rest.substr(slash + 1));
}

/// The key that a request name stands for; the types refuse numbers that do not fit them.
RecircPortKey keyFromRequestName(const Pelto::String& name) {
  return {FapId(fapIdFromRequestName(name)), static_cast<U16>(LocalCoreId(coreFromRequestName(name)).value())};
}

}  // namespace

/// Follows the grants of one client. A grant's handler runs at each change of its `version`, and for a grant that
/// replaces another, but not for one that is there already when the reactor starts: that one waits for its first
/// change, or for a full reconciliation. A grant that goes is handled as removed, for the client "egressSflow" alone:
/// the other clients name their requests as they like.
class EgressSflowSm::GrantDirReactor : public Qel::Reactor {
 public:
  GrantDirReactor(EgressSflowSm& sm, Pelto::String client) : sm_(sm), client_(std::move(client)) {}

  void grantDirIs(const Pelto::Ptr<const GrantDir>& dir) {
    dir_ = dir;
    grants_ = Qel::trackAttribute(
        *this, dir_->grant, &Grant::version,
        [this](const Pelto::String& name) {
          if (const auto grant = dir_->grant(name)) {
            sm_.handleRecircPortGrantVersion(client_, name, *grant);
          } else {
            removed(name);
          }
        },
        true);
  }

  /// Its directory has gone, and with it every grant.
  void retire() {
    const std::vector<Pelto::String> names = dir_->grant.keys();
    grants_->clear();
    for (const Pelto::String& name : names) {
      removed(name);
    }
  }

 private:
  void removed(const Pelto::String& name) {
    if (client_ == egressSflowClient) {
      sm_.handleRecircPortGrantRemove(name);
    } else {
      TRACE(5, "EgressSflowSm::handleRecircPortGrantRemove: {} The grant is not for an Egress Sflow request", name);
    }
  }

  EgressSflowSm& sm_;
  const Pelto::String client_;
  Pelto::Ptr<const GrantDir> dir_;
  Pelto::Ptr<Qel::ReactorPerEntry<Pelto::String, Grant, Qel::KeyedReactor<Pelto::String>>> grants_;
};

EgressSflowSm::EgressSflowSm(const Inputs& inputs, EgressInputs egressInputs)
    : SflowBaseSm(inputs), base_(inputs), in_(std::move(egressInputs)) {
  watch(in_.egressSflowTypeConfig->sflowType, [this](IntfId intf) { handleEgressSflowIntf(intf); });
  watch(in_.txMirroringResourceMgr->txMirrorIntf, &EgressSflowSm::txMirrorIntfChanged);
  grantDir_ = std::make_shared<GrantDirs>(*this);
  grantDir_->track(in_.recircPortClientGrantDir->client,
                   {.create =
                        [this](const Pelto::String& client, const GrantDirs::Entry& dir) {
                          auto reactor = std::make_shared<GrantDirReactor>(*this, client);
                          reactor->grantDirIs(dir);
                          return reactor;
                        },
                    .repoint = [](GrantDirReactor& reactor, const GrantDirs::Entry& dir) { reactor.grantDirIs(dir); },
                    .retire = [](const Pelto::String&, GrantDirReactor& reactor) { reactor.retire(); }});
  handleInitialized();
}

EgressSflowSm::~EgressSflowSm() = default;

bool EgressSflowSm::supported() const { return in_.sflowHwStatus->egressSflowSupported(); }

const Status& EgressSflowSm::duveStatus() const { return *smcd().duveSystemStatus(); }

std::vector<IntfId> EgressSflowSm::lagMembers(IntfId lag) const {
  const auto members = smcd().lagToPort(lag);
  return members ? members->port.keys() : std::vector<IntfId>();
}

bool EgressSflowSm::configured(IntfId intf) const { return in_.egressSflowTypeConfig->sflowTypeHas(intf); }

bool EgressSflowSm::lagMember(IntfId intf) const { return smcd().portToLag.get(intf).has_value(); }

bool EgressSflowSm::txMirrorSource(IntfId intf) const { return in_.txMirroringResourceMgr->txMirrorIntfHas(intf); }

bool EgressSflowSm::activeIntfHas(IntfId intf) const {
  return in_.sflowIntfStatus && in_.sflowIntfStatus->egressActiveIntfIdHas(intf);
}

bool EgressSflowSm::activeSubIntfMemberHas(IntfId intf) const {
  return in_.sflowIntfStatus && in_.sflowIntfStatus->egressActiveSubIntfMemberHas(intf);
}

// Start-up: what an earlier run left active without a type goes, the grants that stand are taken over, and then every
// configured interface is evaluated. Requests that no configured interface needs any more go last.
void EgressSflowSm::handleInitialized() {
  TRACE(8, "EgressSflowSm::handleInitialized");
  if (!supported()) {
    TRACE(8, "Egress sFlow not supported; do nothing");
    return;
  }
  handleActiveIntfs();
  handleRecircPortGrantVersion();
  handleEnabled();
  withdrawStaleRequests();
}

void EgressSflowSm::handleEnabled() {
  const bool enabled = sflowSmHwConfig().enabled();
  TRACE(8, "EgressSflowSm::handleEnabled enabled:{}", enabled);
  if (!supported()) {
    TRACE(8, "Egress sFlow not supported; do nothing");
    return;
  }
  if (enabled) {
    handleEgressSflowIntf();
    return;
  }
  // The ports are unprogrammed as the service takes the grants away. That does not reach a port whose FAP or place
  // has gone, and nothing looks at the port again when its FAP comes back, with clear tables, while sampling is off:
  // it is active no longer, or a restart would unprogram it on a chip where nothing is programmed.
  dropUnreachableActive();
  in_.recircPortRequest->requestDelAll();
}

void EgressSflowSm::dropUnreachableActive() {
  if (!in_.sflowIntfStatus) {
    return;
  }
  const auto drop = [this](const std::vector<IntfId>& intfs) {
    for (const IntfId intf : intfs) {
      if (!intfOnManagedFap(intf) || !placeOf(intf, "dropUnreachableActive")) {
        dropUnreachable(intf);
      }
    }
  };
  drop(in_.sflowIntfStatus->egressActiveIntfId.keys());
  drop(in_.sflowIntfStatus->egressActiveSubIntfMember.keys());
}

void EgressSflowSm::handleEgressSflowIntf() {
  for (const IntfId intf : in_.egressSflowTypeConfig->sflowType.keys()) {
    handleEgressSflowIntf(intf);
  }
}

void EgressSflowSm::handleEgressSflowIntf(IntfId intf) {
  TRACE(8, "intf: {} type: {}", intf,
        in_.egressSflowTypeConfig->sflowType(intf) == egressSflowPerSubIntf ? "egressSflowPerSubIntf"
                                                                            : "egressSflowPerPort");
  handleIntf(intf);
}

bool EgressSflowSm::checkForIntfPresent(IntfId intf) const { return configured(intf); }

void EgressSflowSm::dropActive(IntfId intf) {
  if (in_.sflowIntfStatus) {
    in_.sflowIntfStatus->egressActiveIntfIdDel(intf);
    in_.sflowIntfStatus->egressActiveSubIntfMemberDel(intf);
  }
}

void EgressSflowSm::doConfigureIntf(IntfId intf, bool enable) {
  BOTH_TRACE(1, "interface: {}, enabled: {}", intf, enable);
  if (!intfOnManagedFap(intf)) {
    TRACE(3, "EgressSflowSm::doConfigureIntf( {} ) is not on a J2 fap", intf);
    // Whether its FAP has left or is of a family that this start does not manage, nothing samples the port: a start
    // beside a Jericho3-family FAP takes away the IRE context entries that sent such ports to their recirculation
    // port, and a start finds the port of a FAP that left on no FAP.
    dropUnreachable(intf);
    if (!enable) {
      withdrawKeptRequest(intf);
    }
    return;
  }
  if (enable && !sflowSmHwConfig().enabled()) {
    return;
  }
  if (base_.fapPortData->intfToPortMap(intf) == PortMap()) {
    TRACE(3, "EgressSflowSm:: doConfigureIntf intf{} portMap is not ready ", intf);
    if (!enable) {
      dropUnreachable(intf);
    }
    return;
  }
  const SystemPhyPortId sppid = duveStatus().systemPhyPortId(intf);
  const auto coreMap = duveStatus().coreMap.get(sppid);
  if (!coreMap) {
    TRACE(8, "EgressSflowSm::doConfigureIntf {} not a valid port!", intf);
    if (!enable) {
      dropUnreachable(intf);
    }
    return;
  }
  const RecircPortKey key{base_.fapPortData->intfToPortMap(intf).fapId, static_cast<U16>(coreMap->core.value())};
  if (enable) {
    if (txMirrorSource(intf)) {
      return blockIntf(intf, key, enable);
    }
    if (intfInactiveErrorHas(intf)) {
      Qel::log(DUVE_EGRESS_SFLOW_INTERFACE_NORMAL, intf);
      intfInactiveErrorDel(intf);
    }
    if (!recircPortHas(key)) {
      // Still active, the port was programmed towards a recirculation port whose grant went while their FAP was
      // away, when nothing could unprogram it: it waits unprogrammed, as the ports of a FAP that stays do.
      if (activeIntfHas(intf) || activeSubIntfMemberHas(intf)) {
        programIntf(intf, false);
      }
      // The grant programs it.
      requestRecircPort(key, true);
      return;
    }
  } else {
    if (!activeIntfHas(intf) && !activeSubIntfMemberHas(intf)) {
      // Never programmed, or no status to tell.
      requestRecircPort(key, false);
      return;
    }
    if (txMirrorSource(intf)) {
      return blockIntf(intf, key, enable);
    }
  }
  programIntf(intf, enable);
  requestRecircPort(key, enable);
}

// A LAG member is sampled as its LAG is.
void EgressSflowSm::programIntf(IntfId intf, bool enable) {
  const IntfId typeIntf = smcd().portToLag.get(intf).value_or(intf);
  if (in_.egressSflowTypeConfig->sflowType(typeIntf) == egressSflowPerSubIntf) {
    programSubIntfHwTables(intf, enable);
  } else {
    programHwTables(intf, enable);
  }
}

// A start asks for no recirculation port on a FAP that it does not manage, but keeps the one it finds granted there
// to an earlier start's request. That request goes once nothing of its FAP and core needs it, as the sweep of stale
// requests would take it at the next start.
void EgressSflowSm::withdrawKeptRequest(IntfId intf) {
  const auto key = placeOf(intf, "withdrawKeptRequest");
  if (key && in_.recircPortRequest->requestHas(requestName(*key)) && !checkFapCoreIntfPresent(*key)) {
    requestRecircPort(*key, false);
  }
}

// A port that stops being sampled after its FAP or its place has gone is active no longer: nothing would take it out
// later. Until the first port map the agent knows no place at all, and the sweep of that port map unprograms it.
// Nor does the IRE context entry that waits, towards the recirculation port of the FAP that the port has left, for
// that FAP's base address: it would be written when the FAP comes back, sampled or not. TX mirroring parks its
// sources without a recirculation port, and keeps them.
// Nor does a port that a port list moves onto a FAP that this start does not manage keep egress sFlow's TX profile:
// mirroring passes over the port while egress sFlow holds it, where a start gives it what a port that nothing sends
// to egress has. That holds too for the profile 7 that an earlier start gave a port for its sub-interfaces, and
// published, before the families present changed: mirroring leaves it for egress sFlow to take back.
void EgressSflowSm::dropUnreachable(IntfId intf) {
  if (const auto parked = in_.txMirroringResourceMgr->pendingIreCxtIntfMap.get(intf); parked && *parked) {
    in_.txMirroringResourceMgr->pendingIreCxtIntfMapDel(intf);
  }
  if (!portMapSeen_) {
    return;
  }
  const bool held = in_.txMirroringResourceMgr->sflowSubIntfProfileHas(intf);
  dropActive(intf);
  if (held) {
    releaseSflowTxPort(intf);
  }
}

// TX mirroring owns the port's mirror settings now, its TX profile too, so egress sFlow claims that profile no longer:
// a port that leaves the source unsampled holds what mirroring gives a port that nothing sends to egress, and none
// once the last session goes, as a start without sessions leaves it.
void EgressSflowSm::blockIntf(IntfId intf, RecircPortKey key, bool enable) {
  BOTH_TRACE(0, "interface: {} already configured as egress mirror source", intf);
  if (enable && !intfInactiveErrorHas(intf)) {
    Qel::log(DUVE_EGRESS_SFLOW_INTERFACE_NOT_ACTIVE, intf);
    intfInactiveErrorIs(intf);
  }
  dropActive(intf);
  in_.txMirroringResourceMgr->sflowTxIntfDel(intf);
  requestRecircPort(key, false);
}

void EgressSflowSm::handleActiveIntfs() {
  TRACE(8, "EgressSflowSm::handleActiveIntfs");
  if (!in_.sflowIntfStatus) {
    return;
  }
  for (const IntfId intf : in_.sflowIntfStatus->egressActiveIntfId.keys()) {
    handleActiveIntf(intf);
  }
  for (const IntfId intf : in_.sflowIntfStatus->egressActiveSubIntfMember.keys()) {
    handleActiveIntf(intf);
  }
}

// A member of a configured LAG without a type of its own is unprogrammed too; its LAG programs it again next.
void EgressSflowSm::handleActiveIntf(IntfId intf) {
  QEL_ASSERT(!smcd().lagToPortHas(intf), "!smcd()->lagToPortHas( intfId )");
  if (const auto lag = smcd().portToLag.get(intf); lag && !configured(*lag)) {
    doConfigureIntf(intf, false);
    return;
  }
  if (!configured(intf)) {
    doConfigureIntf(intf, false);
    return;
  }
  // With sampling off, a port programmed towards a recirculation port that this start did not take over (an earlier
  // run's request went before the grant did) is unprogrammed by no grant's removal: it waits unprogrammed, as the
  // ports of a start with sampling off do. Only the port map gives this start the grants and the places.
  const auto key = portMapSeen_ && !sflowSmHwConfig().enabled() ? placeOf(intf, "handleActiveIntf") : std::nullopt;
  if (key && !recircPortHas(*key)) {
    programIntf(intf, false);
  }
}

// Mirroring narrows a port's TX mirroring by an egress ACL by mirroring the whole port first and then taking that
// away, and widens it back the other way round, leaving the port's TX profile and IRE context as TX mirroring has
// them. The port is looked at once those calls are done: seen at each of them, it withdrew the recirculation request
// of its FAP and core and asked for it again, which lost a granted port while the service could not answer and had
// a refused request answered anew, where a port that is no TX mirror source before or after keeps the request as it
// stands.
void EgressSflowSm::txMirrorIntfChanged(IntfId intf) {
  txMirrorIntfChanged_.insert(intf);
  txMirrorIntfTask_.scheduleTask();
}

void EgressSflowSm::handleTxMirrorIntfChanges() {
  for (const IntfId intf : std::exchange(txMirrorIntfChanged_, {})) {
    handleTxMirrorIntf(intf);
  }
}

void EgressSflowSm::handleTxMirrorIntf(IntfId intf) {
  TRACE(8, "EgressSflowSm::handleTxMirrorIntf intfId {}", intf);
  if (smcd().lagToPortHas(intf)) {
    if (configured(intf)) {
      for (const IntfId member : lagMembers(intf)) {
        doConfigureIntf(member, true);
      }
    }
    return;
  }
  // A member of a LAG that is not sampled stays unsampled, whatever its own type.
  if (const auto lag = smcd().portToLag.get(intf)) {
    if (configured(*lag)) {
      doConfigureIntf(intf, true);
    }
    return;
  }
  if (configured(intf)) {
    doConfigureIntf(intf, true);
  }
}

// Only the requests of a FAP that has left go: the entries stay until the service takes the grants away.
// Every request of a FAP that has left goes, also of a core that holds no port yet; the entries stay until the
// service takes the grants away.
void EgressSflowSm::handleActiveFapId(FapId fap) {
  TRACE(8, "EgressSflowSm::handleActiveFapId");
  if (smcd().activeFapIdHas(fap)) {
    return;
  }
  for (U16 core = 0; core <= duveStatus().numCores(fap); ++core) {
    const RecircPortKey key{fap, core};
    if (in_.recircPortRequest->requestHas(requestName(key))) {
      TRACE(8, "EgressSflowSm::handleActiveFapId deleting key: {}", key);
      requestRecircPort(key, false);
    }
  }
}

IntfPortCodeList EgressSflowSm::activeIntfPortCodeList() const {
  TRACE(8, "EgressSflowSm::activeIntfPortCodeList");
  IntfPortCodeList list;
  if (!in_.sflowIntfStatus) {
    return list;
  }
  for (const auto& [key, recircIntf] : recircPort) {
    const auto code = currentSflowPortCode.get(recircIntf);
    if (!code) {
      continue;
    }
    for (const IntfId intf : in_.sflowIntfStatus->egressActiveIntfId.keys()) {
      const auto core = base_.fapPortData->intfToLocalCoreId.get(intf);
      if (base_.fapPortData->intfIdToFap(intf) == key.fapId && core && core->value() == key.core) {
        list.intfPortCodeIs({intf, *code}, true);
      }
    }
  }
  return list;
}

// ---- Programming.

void EgressSflowSm::programHwTables(IntfId intf, bool enable) {
  BOTH_TRACE(1, "interface: {}, enabled: {}", intf, enable);
  programIreCtxMap(intf, enable);
  if (enable) {
    programSflowTxPortConfig(intf, true);
  } else {
    releaseSflowTxPort(intf);
  }
  activeIs(intf, false, enable);
}

// The sub-interfaces are sampled by their own profiles, so the port's own is 7.
void EgressSflowSm::programSubIntfHwTables(IntfId intf, bool enable) {
  BOTH_TRACE(1, "interface: {}, enabled: {}", intf, enable);
  programIreCtxMap(intf, enable);
  if (enable) {
    programSflowTxPortConfig(intf, false);
  } else {
    releaseSflowTxPort(intf);
  }
  activeIs(intf, true, enable);
}

void EgressSflowSm::activeIs(IntfId intf, bool perSubIntf, bool enable) {
  if (!in_.sflowIntfStatus) {
    return;
  }
  SflowIntfStatus& status = *in_.sflowIntfStatus;
  auto& active = perSubIntf ? status.egressActiveSubIntfMember : status.egressActiveIntfId;
  (perSubIntf ? status.egressActiveIntfId : status.egressActiveSubIntfMember).del(intf);
  if (enable) {
    active.is(intf);
  } else {
    active.del(intf);
  }
}

std::optional<RecircPortKey> EgressSflowSm::placeOf(IntfId intf, const char* caller) const {
  const SystemPhyPortId sppid = duveStatus().systemPhyPortId(intf);
  const PortMap portMap = duveStatus().portMap(sppid);
  if (portMap == PortMap()) {
    TRACE(8, "EgressSflowSm:: {} intfId{} portMap is not ready ", caller, intf);
    return std::nullopt;
  }
  const auto coreMap = duveStatus().coreMap.get(sppid);
  if (!coreMap) {
    TRACE(8, "EgressSflowSm::{} {} not a valid port!", caller, intf);
    return std::nullopt;
  }
  return RecircPortKey{portMap.fapId, static_cast<U16>(coreMap->core.value())};
}

// Without a recirculation port the entry goes, as a start writes none for a port that nothing sends to egress; a TX
// source's entry is mirroring's.
void EgressSflowSm::programIreCtxMap(IntfId intf, bool enable) {
  TRACE(8, "EgressSflowSm::programIreCtxMap intf : {} enable {}", intf, enable);
  const auto key = placeOf(intf, "programIreCtxMap");
  if (!key) {
    return;
  }
  const IntfId recircIntf = enable ? recircPort(*key) : IntfId();
  if (recircIntf) {
    in_.txMirroringResourceMgr->programIreCtxMap(intf, recircIntf);
  } else if (!in_.txMirroringResourceMgr->txMirrorIntfHas(intf)) {
    in_.txMirroringResourceMgr->ireCtxtMapDel(intf);
  }
}

void EgressSflowSm::programSflowTxPortConfig(IntfId intf, bool enable) {
  TRACE(8, "EgressSflowSm::programSflowTxPortConfig intf : {} enable {}", intf, enable);
  if (placeOf(intf, "programSflowTxPortConfig")) {
    in_.txMirroringResourceMgr->programSflowTxPortConfig(intf, enable);
  }
}

// A port without a place holds no profile of egress sFlow's: the place that it left is mirroring's to clear, and
// mirroring gives the port's next place what a start gives a port that nothing sends to egress, once egress sFlow no
// longer claims the port.
void EgressSflowSm::releaseSflowTxPort(IntfId intf) {
  TRACE(8, "EgressSflowSm::releaseSflowTxPort intf : {}", intf);
  if (placeOf(intf, "releaseSflowTxPort")) {
    in_.txMirroringResourceMgr->sflowTxPortRelease(intf);
  } else {
    in_.txMirroringResourceMgr->sflowTxIntfDel(intf);
  }
}

void EgressSflowSm::updatePinfoLlrSnpStrength(IntfId recircIntf, bool enable) {
  TRACE(8, "EgressSflowSm::updatePinfoLlrSnpStrength intfId: {} enable: {}", recircIntf, enable);
  in_.txMirroringResourceMgr->programDefaultSnpStrengthForSppId(duveStatus().systemPhyPortId(recircIntf), enable);
}

// The snoop strength goes before the statistics code, both ways. On a FAP that has gone the snoop strength is left as
// it is, but the code leaves the configuration all the same: the PinfoLlr machine would write it into the port again
// when the FAP comes back, whether or not egress sFlow is granted the port then.
void EgressSflowSm::updatePinfoLlr(IntfId recircIntf, RecircPortKey key, bool enable) {
  const bool set = currentSflowPortCode.get(recircIntf).value_or(sflowStatCodeNone) != sflowStatCodeNone;
  if (enable) {
    if (!set) {
      updatePinfoLlrSnpStrength(recircIntf, true);
      updatePinfoLlrActionStatisticsCode(recircIntf, egressSflowStatCode);
    }
    return;
  }
  if (!set) {
    currentSflowPortCodeIs(recircIntf, sflowStatCodeNone);
    return;
  }
  if (smcd().activeFapIdHas(key.fapId)) {
    updatePinfoLlrSnpStrength(recircIntf, false);
  }
  updatePinfoLlrActionStatisticsCode(recircIntf, sflowStatCodeNone);
}

void EgressSflowSm::programFapCoreHwTables(RecircPortKey key, bool enable) {
  TRACE(8, "EgressSflowSm::programFapCoreHwTables enable {} recircPortKey: {}", enable, key);
  for (const IntfId intf : in_.egressSflowTypeConfig->sflowType.keys()) {
    if (smcd().lagToPortHas(intf)) {
      programLagHwTables(intf, key, enable);
    } else if (!lagMember(intf) && checkIntfFapAndCore(intf, key)) {
      doConfigureIntf(intf, enable);
    }
  }
}

void EgressSflowSm::programLagHwTables(IntfId lag, RecircPortKey key, bool enable) {
  TRACE(8, "EgressSflowSm::programLagHwTables lagId: {}enable {} recircPortKey: {}", lag, enable, key);
  for (const IntfId member : lagMembers(lag)) {
    if (checkIntfFapAndCore(member, key)) {
      doConfigureIntf(member, enable);
    }
  }
}

// ---- Recirculation ports.

void EgressSflowSm::requestRecircPort(RecircPortKey key, bool enable) {
  TRACE(8, "EgressSflowSm::requestRecircPort RecircPortKey: {} enable: {}", key, enable);
  SchanAccel::Fapmask mask;
  mask.fapIdIs(SchanAccel::FapId(key.fapId.value()).value(), true);
  const LocalCoreId core(key.core);
  const Pelto::String name = requestName(key);
  if (enable) {
    if (!in_.recircPortRequest->requestHas(name)) {
      BOTH_TRACE(1, "Requesting RecircPort on fap {} core {}", key.fapId, key.core);
      in_.recircPortRequest->requestIs(name, mask, core, recircPortCount);
      // The port of a request that went and comes back before the service took the port back keeps its grant, and
      // the ports programmed towards it are sampled only if it gets back the settings that the withdrawal took.
      if (recircPortHas(key)) {
        updatePinfoLlr(recircPort(key), key, true);
      }
    }
    return;
  }
  if (smcd().activeFapIdHas(key.fapId) && checkFapCoreIntfPresent(key)) {
    return;
  }
  if (recircPortHas(key)) {
    BOTH_TRACE(1, "Deleting RecircPort on fap {} core {}", key.fapId, key.core);
    updatePinfoLlr(recircPort(key), key, false);
  }
  BOTH_TRACE(1, "Removing RecircPort request on fap {} core {}", key.fapId, key.core);
  in_.recircPortRequest->requestDel(name);
}

// Neither the managed FAPs, nor the enable flag, nor the active sets count here.
bool EgressSflowSm::checkFapCoreIntfPresent(RecircPortKey key) const {
  TRACE(8, "EgressSflowSm::checkFapCoreIntfPresent");
  const auto needs = [&](IntfId intf) { return checkIntfFapAndCore(intf, key) && !txMirrorSource(intf); };
  for (const IntfId intf : in_.egressSflowTypeConfig->sflowType.keys()) {
    if (smcd().lagToPortHas(intf)) {
      if (std::ranges::any_of(lagMembers(intf), needs)) {
        return true;
      }
    } else if (!lagMember(intf) && needs(intf)) {
      return true;
    }
  }
  return false;
}

bool EgressSflowSm::checkIntfFapAndCore(IntfId intf, RecircPortKey key) const {
  const SystemPhyPortId sppid = duveStatus().systemPhyPortId(intf);
  const auto coreMap = duveStatus().coreMap.get(sppid);
  const U16 core = coreMap ? coreMap->core.value() : LocalCoreId::null;
  return duveStatus().portMap(sppid).fapId == key.fapId && core == key.core;
}

void EgressSflowSm::handleRecircPortGrantVersion(const Pelto::String& client, const Pelto::String& name,
                                                 const Grant& grant) {
  TRACE(8, "EgressSflowSm::handleRecircPortGrantVersion: {} {} success: {} version: {}", client, name, grant.success(),
        grant.version());
  if (client != egressSflowClient) {
    return;
  }
  if (!in_.recircPortRequest->requestHas(name)) {
    BOTH_TRACE(0, "Ignoring grant {} which EgressSflowSm has not requested", name);
    releaseEarlierRunsPort(name, grant);
    return;
  }
  if (fapIdFromRequestName(name) == -1) {
    TRACE(0, "EgressSflowSm::handleRecircPortGrantVersion The grant is not for this support request");
    return;
  }
  const RecircPortKey key = keyFromRequestName(name);
  // A grant without a port grants nothing.
  RecircPort port;
  if (grant.success() && !grant.recircPort.empty()) {
    port = grant.recircPort.keys().front();
  } else {
    TRACE(0, "EgressSflowSm::handleRecircPortGrantVersion No recirculation ports available for {}", name);
    maybeLogRecircPortStatusOnFapAndCore(key, false);
  }
  const auto sppid = duveStatus().recircPortToSystemPhyPortId.get(port);
  const IntfId portIntf = sppid ? duveStatus().sppidToIntfId(*sppid) : IntfId();
  if (recircPortHas(key) && recircPort(key) != portIntf) {
    const IntfId old = recircPort(key);
    const bool set = currentSflowPortCode.get(old).value_or(sflowStatCodeNone) != sflowStatCodeNone;
    const bool fapActive = smcd().activeFapIdHas(key.fapId);
    if (set && fapActive) {
      updatePinfoLlr(old, key, false);
    }
    // Without a port the interfaces go back to the TX mirror port, as when the grant is removed. The port's settings
    // may have gone already, with a request that went and came back at once: the ports that needed it again in the
    // meantime were programmed towards it all the same.
    if (!port.valid() && fapActive) {
      programFapCoreHwTables(key, false);
    }
    recircPortDel(key);
  }
  if (!port.valid()) {
    return;
  }
  BOTH_TRACE(1, "RecircPort granted on fap {} core {}", key.fapId, key.core);
  updatePinfoLlr(portIntf, key, true);
  recircPortIs(key, portIntf);
  programFapCoreHwTables(key, true);
  maybeLogRecircPortStatusOnFapAndCore(key, true);
}

// A grant that answers no request, for a FAP and core where this run holds no port, stands for a request that an
// earlier run withdrew before the service took the port back, which the earlier run would then have released: the
// snoop strength that it gave the port goes, as its statistics code goes with the PinfoLlr machine's start.
void EgressSflowSm::releaseEarlierRunsPort(const Pelto::String& name, const Grant& grant) {
  if (fapIdFromRequestName(name) == -1 || !grant.success() || grant.recircPort.empty() ||
      recircPortHas(keyFromRequestName(name))) {
    return;
  }
  if (const auto sppid = duveStatus().recircPortToSystemPhyPortId.get(grant.recircPort.keys().front())) {
    updatePinfoLlrSnpStrength(duveStatus().sppidToIntfId(*sppid), false);
  }
}

void EgressSflowSm::handleRecircPortGrantVersion() {
  TRACE(8, "EgressSflowSm::handleRecircPortGrantVersion");
  const auto dir = in_.recircPortClientGrantDir->client(egressSflowClient);
  if (!dir) {
    return dropUngrantedSnpStrengths();
  }
  for (const RecircPortKey& key : recircPort.keys()) {
    const auto grant = dir->grant(requestName(key));
    if (!grant || !grant->success()) {
      updatePinfoLlr(recircPort(key), key, false);
      recircPortDel(key);
    }
  }
  for (const Pelto::String& name : dir->grant.keys()) {
    if (const auto grant = dir->grant(name)) {
      handleRecircPortGrantVersion(egressSflowClient, name, *grant);
    }
  }
  dropUngrantedSnpStrengths();
}

// The service drops an agent's grants at once when its operations go down, as they do when the families present
// change, also when the last FAP of a family goes and comes again. A port that the earlier run held on a FAP that the
// start after does not manage, where that start asks for nothing, keeps the snoop strength that it was given: no
// grant's removal reaches it. A start gives none to a port that egress sFlow holds no grant of.
void EgressSflowSm::dropUngrantedSnpStrengths() {
  std::set<RecircPort> granted;
  if (const auto dir = in_.recircPortClientGrantDir->client(egressSflowClient)) {
    for (const Pelto::String& name : dir->grant.keys()) {
      if (const auto grant = dir->grant(name); grant && grant->success()) {
        for (const RecircPort& port : grant->recircPort.keys()) {
          granted.insert(port);
        }
      }
    }
  }
  for (const auto& [port, sppid] : duveStatus().recircPortToSystemPhyPortId) {
    if (!granted.contains(port) && in_.txMirroringResourceMgr->defaultSnpStrengthHas(sppid)) {
      TRACE(8, "EgressSflowSm::dropUngrantedSnpStrengths {}", duveStatus().sppidToIntfId(sppid));
      in_.txMirroringResourceMgr->programDefaultSnpStrengthForSppId(sppid, false);
    }
  }
}

// The request stays: the interfaces that are still configured wait for a new grant.
void EgressSflowSm::handleRecircPortGrantRemove(const Pelto::String& name) {
  TRACE(8, "EgressSflowSm::handleRecircPortGrantRemove: {}", name);
  if (fapIdFromRequestName(name) == -1) {
    TRACE(5, "EgressSflowSm::handleRecircPortGrantRemove The grant is not for an Egress Sflow request");
    return;
  }
  const auto dir = in_.recircPortClientGrantDir->client(egressSflowClient);
  if (dir && dir->grantHas(name)) {
    TRACE(5, "EgressSflowSm::handleRecircPortGrantRemove invalid remove request ");
    return;
  }
  const RecircPortKey key = keyFromRequestName(name);
  BOTH_TRACE(1, "RecircPort grant removed on fap {} core {}", key.fapId, key.core);
  if (!recircPortHas(key)) {
    return;
  }
  const IntfId recircIntf = recircPort(key);
  const bool set = currentSflowPortCode.get(recircIntf).value_or(sflowStatCodeNone) != sflowStatCodeNone;
  if (smcd().activeFapIdHas(key.fapId)) {
    if (set) {
      updatePinfoLlr(recircIntf, key, false);
    }
    // Also without the port's statistics code: a FAP that came back before the service took back the grant of the
    // request that went with it had its ports programmed towards the port all the same.
    programFapCoreHwTables(key, false);
  }
  recircPortDel(key);
}

// A request whose interfaces were unconfigured while the agent was down holds a port for nobody.
void EgressSflowSm::withdrawStaleRequests() {
  for (const Pelto::String& name : in_.recircPortRequest->request.keys()) {
    if (fapIdFromRequestName(name) == -1) {
      continue;
    }
    const RecircPortKey key = keyFromRequestName(name);
    if (!checkFapCoreIntfPresent(key)) {
      requestRecircPort(key, false);
    }
  }
}

void EgressSflowSm::handlePortMapVersion() {
  TRACE(8, "EgressSflowSm::handlePortMapVersion");
  const bool first = !std::exchange(portMapSeen_, true);
  for (const RecircPortKey& key : recircPort.keys()) {
    if (!smcd().activeFapIdHas(key.fapId)) {
      TRACE(8, "EgressSflowSm::handlePortMapVersion deleting key: {}", key);
      requestRecircPort(key, false);
    }
  }
  handleRecircPortGrantVersion();
  if (!supported()) {
    return;
  }
  // The start-up sweep could not reach the ports before they had places. With sampling off, the ports wait to be
  // unprogrammed by the removal of the grant of their FAP and core, which reaches only the ports that are still there:
  // at each port map, a port that moved to where no recirculation port stands waits unprogrammed, and a port whose FAP
  // or place has gone is active no longer, as at a start.
  const bool enabled = sflowSmHwConfig().enabled();
  if (first || !enabled) {
    handleActiveIntfs();
  }
  // A FAP that came back has its configured ports asked for again, and a port that moved asks for its new core's.
  if (enabled) {
    handleEgressSflowIntf();
  } else {
    dropUnreachableActive();
  }
  // The core that a moved port left may have no sampled port any more.
  withdrawStaleRequests();
}

// TX mirror sources are not left out.
void EgressSflowSm::maybeLogRecircPortStatusOnFapAndCore(RecircPortKey key, bool recircPortGranted) {
  for (const IntfId intf : sflowSmHwConfig().runEgressIntf.keys()) {
    if (smcd().lagToPortHas(intf)) {
      for (const IntfId member : lagMembers(intf)) {
        if (checkIntfFapAndCore(member, key)) {
          maybeLogRecircPortStatusForIntf(member, key, recircPortGranted);
        }
      }
    } else if (checkIntfFapAndCore(intf, key)) {
      maybeLogRecircPortStatusForIntf(intf, key, recircPortGranted);
    }
  }
}

void EgressSflowSm::maybeLogRecircPortStatusForIntf(IntfId intf, RecircPortKey key, bool recircPortGranted) {
  const Pelto::String fapName = duveStatus().fapName(key.fapId);
  if (recircPortGranted) {
    if (recircPortUnavailableLogHas(intf)) {
      Qel::log(DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NORMAL, intf, fapName, key.core);
      recircPortUnavailableLogDel(intf);
    }
  } else if (!recircPortUnavailableLogHas(intf)) {
    Qel::log(DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NOT_AVAILABLE, intf, fapName, key.core);
    recircPortUnavailableLogIs(intf);
  }
}

}  // namespace Hardware::Duve::Mivo
