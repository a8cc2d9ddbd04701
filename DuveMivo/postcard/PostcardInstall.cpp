#include <algorithm>

#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/postcard/DuvePostcardPolicyAclHelper.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/postcard/DuvePostcardTelemetryMounts.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/EventLoop.h"
#include "platform/framework/Log.h"
#include "platform/framework/Zephlog.h"

// Putting policies on interfaces and taking them off: labels, TCAM data and entry requests, and the answer to each
// event of the rules client.

QEL_TRACE_FACILITY("DuvePostcardPolicyClientSm");

namespace Hardware::Duve::Mivo {
namespace {

using namespace NoxPostcardTelemetry;

constexpr U8 labelsPerFamily = 3;
constexpr const char* featureNotSupported = "Feature not supported";

VazaVivo::Database dbTypeOf(Acl::AclType aclType) {
  QEL_ASSERT_AS(aclType == Acl::aclTypeIpv4 || aclType == Acl::aclTypeIpv6, "getTcamDbTypeForAclType",
                "aclType " << +aclType);
  return aclType == Acl::aclTypeIpv4 ? VazaVivo::dbIp4PostcardPolicy : VazaVivo::dbIp6PostcardPolicy;
}

DuvePostcardPolicyKey globalDefaultKey(Acl::AclType aclType, SystemTcamId tcamId) {
  return {"*" + Acl::stringValue(aclType), tcamId};
}

}  // namespace

// ---- Installation.

DuvePostcardPolicyRetCode DuvePostcardPolicyClientSm::installPolicy(const Pelto::String& policy,
                                                                    const Pelto::Ptr<DuvePostcardAclConfig>& config,
                                                                    Vorin::IntfId intf) {
  TRACE(4, "installPolicy policy: {} intf: {}", policy, intf);
  if (!policyLabel_.contains(policy)) {
    BOTH_TRACE(0, "ACL label not allocated for policy {}", policy);
    return rcFail;
  }
  BOTH_TRACE(5, "Installing policy: {} on interface: {}", policy, intf);
  const SystemTcamId tcamId = tcamIdOf(intf);
  if (!profileHolds(config->aclType, tcamId)) {
    refuseUnsupported(policy, config->aclType, intf, tcamId);
    return rcSuccess;
  }
  hwStatus_->programmingPendingIntfIs(intf);
  if (!timeoutArmed()) {
    BOTH_TRACE(5, "Starting timer for hw programming of policy {}", policy);
    timeout_.timeMinIs(Qel::System::currentTime() + timeoutLimit_);
  }
  return joinTcamData(policy, config, intf, tcamId);
}

bool DuvePostcardPolicyClientSm::profileHolds(Acl::AclType aclType, SystemTcamId tcamId) const {
  return checkDbInfoReadyOnFap(dbTypeOf(aclType), systemTcamIdToFapId(*in_.smcd->duveSystemStatus(), tcamId));
}

// A FAP whose TCAM profile lacks the policy's family's database cannot hold it, and nothing is asked of the TCAM
// service there: the event's answer says so, and its other interfaces hold the policy. Only a new profile changes
// that, and it installs every policy anew; so the answer depends on what is bound, not on the order of the bindings,
// as a start of the same bindings answers.
void DuvePostcardPolicyClientSm::refuseUnsupported(const Pelto::String& policy, Acl::AclType aclType,
                                                   Vorin::IntfId intf, SystemTcamId tcamId) {
  const VazaVivo::Database db = dbTypeOf(aclType);
  profileRefused_[policy].insert(intf);
  BOTH_TRACE(1, "Database {} is not in the TCAM profile of tcamId: {}; policy {} refused on interface {}", db, tcamId,
             policy, intf);
  hwStatus_->statusIs(statusFailure);
  hwStatus_->verboseStatusIs(featureNotSupported);
  Qel::log(TCAM_FEATURE_NOT_SUPPORTED, VazaVivo::vazaVivoDbToNoxTcamFeature(db),
           fapTcamName(*in_.smcd->duveSystemStatus(), tcamId), "Postcard telemetry policy: " + policy,
           "failed to program");
}

// What the policy's entries on a TCAM need of one more interface: the default entry of its family there, and its
// label once they are programmed.
DuvePostcardPolicyRetCode DuvePostcardPolicyClientSm::joinTcamData(
    const Pelto::String& policy, const Pelto::Ptr<const DuvePostcardAclConfig>& config, Vorin::IntfId intf,
    SystemTcamId tcamId) {
  maybeInstallGlobalDefaultEntry(tcamId, intf, config->aclType);
  const DuvePostcardPolicyKey key{policy, tcamId};
  if (const auto existing = postcardTcamData(key)) {
    auto& data = static_cast<DuvePostcardPolicyTcamData&>(*existing);
    // An interface counts once, however often it is installed.
    if (data.intfSetIs(intf)) {
      postcardIntfIs(intf);
    }
    if (data.entryStatus() == hwProgrammed) {
      data.programAclLabel(intf, true);
    }
    TRACE(4, "entryStatus: {} tcamId: {} intf: {} policy: {}", data.entryStatus(), tcamId, intf, policy);
    return rcInProgress;
  }
  const auto data = createTcamData(key, config, intf);
  const auto numRules = static_cast<U32>(config->rules.size());
  BOTH_TRACE(4, "Allocating {} rules on tcamId: {} intf: {}", numRules, tcamId, intf);
  if (requestEntries(data, numRules)) {
    return rcInProgress;
  }
  BOTH_TRACE(0, "Entry allocation failed on tcamId: {} intf: {} , policy: {}", tcamId, intf, policy);
  return rcFail;
}

// The policy's entries on a TCAM go with their last interface, and its family's default entry there with the last
// interface of any of its policies.
void DuvePostcardPolicyClientSm::leaveTcamData(DuvePostcardPolicyTcamData& data, Vorin::IntfId intf) {
  const DuvePostcardPolicyKey key = data.policyKey();
  const bool member = data.intfSetDel(intf);
  const Acl::AclType aclType = data.aclConfig()->aclType;
  if (data.intfSet().empty()) {
    postcardTcamDataPtr_.erase(data.reqId());
    data.programEntries(false);
    data.freeEntries();
    postcardTcamData_.erase(key);
    BOTH_TRACE(5, "Deleted postcardTcamData for policy {} from tcamId: {}", key.policyName, key.tcamId);
  }
  maybeCleanupGlobalDefaultEntry(key.tcamId, intf, aclType);
  if (member) {
    postcardIntfDel(intf);
  }
}

// A port that the port map puts on another core or FAP is sampled by the TCAM there: each of its policies' entries
// follows it, as a start installs them. It keeps its label, which names the policy and not the TCAM, and nothing is
// asked of the event being answered. It joins the new place before it leaves the old, so that its count of policies
// never falls to none.
void DuvePostcardPolicyClientSm::followMovedIntfs() {
  const Status& status = *in_.smcd->duveSystemStatus();
  const Pelto::String eventPolicy = eventPolicyName();
  std::set<Pelto::String> refusedPolicies;
  for (const auto& [key, data] : std::map(postcardTcamData_)) {
    if (data->globalDefaultRule()) {
      continue;
    }
    auto& policyData = static_cast<DuvePostcardPolicyTcamData&>(*data);
    for (const Vorin::IntfId intf : std::set(policyData.intfSet())) {
      // One that left the port map is taken off by the rules client's removal.
      if (!status.systemPhyPortIdHas(intf) || tcamIdOf(intf) == key.tcamId) {
        continue;
      }
      BOTH_TRACE(4, "Interface {} moved from tcamId: {} to tcamId: {}; moving policy {}", intf, key.tcamId,
                 tcamIdOf(intf), key.policyName);
      if (!profileHolds(policyData.aclConfig()->aclType, tcamIdOf(intf))) {
        // Refused there as a start of the same port map refuses it, and nothing is awaited of it.
        policyData.programAclLabel(intf, false);
        leaveTcamData(policyData, intf);
        profileRefused_[key.policyName].insert(intf);
        if (!answeredTakenOff(key.policyName)) {
          refusedPolicies.insert(key.policyName);
        }
        if (key.policyName == eventPolicy && hwStatus_->programmingPendingIntfDel(intf)) {
          hwStatus_->statusIs(statusFailure);
          hwStatus_->verboseStatusIs(featureNotSupported);
          updatePdProgrammingStatus(eventPolicy, rcSuccess, "");
        }
        continue;
      }
      joinTcamData(key.policyName, policyData.aclConfig(), intf, tcamIdOf(intf));
      leaveTcamData(policyData, intf);
    }
  }
  if (answerTakenOff(refusedPolicies, eventPolicy, featureNotSupported)) {
    hwStatus_->statusIs(statusFailure);
    hwStatus_->verboseStatusIs(featureNotSupported);
  }
  // One that its FAP's profile refused, moved to a FAP whose profile holds the policy's database, holds it there; once
  // none is left refused, the policy's answer says no more that a profile refuses it.
  for (const auto& [policy, refused] : std::map(profileRefused_)) {
    const auto config = aclConfig_.find(policy);
    if (config == aclConfig_.end()) {
      continue;
    }
    bool joined = false;
    for (const Vorin::IntfId intf : refused) {
      if (!status.systemPhyPortIdHas(intf) || !in_.aclHelper->activeIntf()->intfHas(intf) ||
          !profileHolds(config->second->aclType, tcamIdOf(intf))) {
        continue;
      }
      BOTH_TRACE(4, "Interface {} moved to tcamId: {}, whose profile holds policy {}", intf, tcamIdOf(intf), policy);
      profileRefused_[policy].erase(intf);
      joinTcamData(policy, config->second, intf, tcamIdOf(intf));
      joined = true;
    }
    if (joined && profileRefused_[policy].empty()) {
      answerProfileRefusalGone(policy);
    }
  }
}

void DuvePostcardPolicyClientSm::answerProfileRefusalGone(const Pelto::String& policy) {
  if (policy == eventPolicyName() && !hwStatus_->programmingPendingIntf.empty()) {
    if (hwStatus_->verboseStatus() == featureNotSupported) {
      hwStatus_->statusIs(statusSuccess);
      hwStatus_->verboseStatusIs("");
    }
    return;
  }
  const auto& policyStatus = in_.postcardMounts->policyStatus;
  const auto answer = policyStatus ? policyStatus->policy(policy) : nullptr;
  if (answer && answer->status() == featureNotSupported) {
    answer->statusTypeIs(statusSuccess);
    answer->statusIs("");
  }
}

// A failure that took the policy off an interface that stays bound to it is answered once, and nothing takes the
// policy back there before its next event. A profile's refusal then keeps that answer: "Feature not supported" would
// say that the policy's interfaces on the FAPs whose profiles hold it hold it, which the one taken off does not.
bool DuvePostcardPolicyClientSm::answeredTakenOff(const Pelto::String& policy) const {
  if (policy == eventPolicyName() && !hwStatus_->programmingPendingIntf.empty()) {
    return false;
  }
  const auto& policyStatus = in_.postcardMounts->policyStatus;
  const auto answer = policyStatus ? policyStatus->policy(policy) : nullptr;
  return answer && answer->statusType() == statusFailure && answer->status() != featureNotSupported;
}

// An interface that has left the port map, or moved, is found where the policy put it.
Pelto::Ptr<DuvePostcardPolicyTcamDataCommon> DuvePostcardPolicyClientSm::tcamDataServing(const Pelto::String& policy,
                                                                                         Vorin::IntfId intf) const {
  if (auto data = postcardTcamData({policy, tcamIdOf(intf)})) {
    return data;
  }
  for (const auto& [key, data] : postcardTcamData_) {
    if (key.policyName == policy && !data->globalDefaultRule() && data->intfSet().contains(intf)) {
      return data;
    }
  }
  return nullptr;
}

void DuvePostcardPolicyClientSm::uninstallPolicy(const Pelto::String& policy, Vorin::IntfId intf) {
  TRACE(4, "uninstallPolicy policy: {} intf: {}", policy, intf);
  BOTH_TRACE(4, "Uninstalling policy: {} from interface: {}", policy, intf);
  if (const auto refused = profileRefused_.find(policy); refused != profileRefused_.end()) {
    refused->second.erase(intf);
  }
  const auto found = tcamDataServing(policy, intf);
  if (!found) {
    return;
  }
  auto& data = static_cast<DuvePostcardPolicyTcamData&>(*found);
  data.programAclLabel(intf, false);
  leaveTcamData(data, intf);
  BOTH_TRACE(2, "Uninstalled policy {} from intf: {}", policy, intf);
}

void DuvePostcardPolicyClientSm::updatePolicyOnIntf(const Pelto::String& policy, Vorin::IntfId intf) {
  TRACE(4, "updatePolicyOnIntf policy: {} intf: {}", policy, intf);
  const auto event = eventAclConfig();
  const auto config = aclConfig_.find(policy);
  if (event->policyIntf.contains(intf)) {
    if (config == aclConfig_.end()) {
      // Its create or update failed and was undone, and nothing tries it anew until its configuration changes: the
      // interface is refused for the reason the policy was.
      const auto undone = undoneReason_.find(policy);
      const Pelto::String reason = undone != undoneReason_.end() ? undone->second : "Unknown failure";
      BOTH_TRACE(1, "Policy {} has no configuration: not adding it to interface {}", policy, intf);
      updatePdProgrammingStatus(policy, rcFail, reason);
      return;
    }
    if (in_.aclHelper->activeIntf()->intfHas(intf)) {
      BOTH_TRACE(4, "Adding policy: {} to interface: {}", policy, intf);
      installPolicy(policy, config->second, intf);
      installWhereTakenOff(policy, config->second, intf);
      // Answered once its labels are, or at once where its TCAM profile refused every one.
      updatePdProgrammingStatus(policy, rcSuccess, "");
      return;
    }
    // An interface that went while the event waited its turn (its FAP left): as a create skips it, so does an
    // addition, which would otherwise ask a TCAM that is gone for entries and wait out the programming time-out.
    // Its return is an event of its own.
    TRACE(4, "Interface {} is not active; event ignored for policy {}", intf, policy);
    installWhereTakenOff(policy, config->second, intf);
    updatePdProgrammingStatus(policy, rcSuccess, "");
    return;
  }
  BOTH_TRACE(4, "Removing policy: {} from interface: {}", policy, intf);
  if (config != aclConfig_.end()) {
    uninstallPolicy(policy, intf);
    installWhereTakenOff(policy, config->second, intf);
  } else if (const auto undone = undoneReason_.find(policy); undone != undoneReason_.end()) {
    // Nothing of it stands to take off, and taking an interface away makes it no less undone: the answer keeps the
    // reason it was refused for, as success would say it stands.
    const Pelto::String reason = undone->second;
    BOTH_TRACE(1, "Policy {} has no configuration: nothing to remove from interface {}", policy, intf);
    updatePdProgrammingStatus(policy, rcFail, reason);
    return;
  }
  updatePdProgrammingStatus(policy, rcSuccess, "");
}

// A refusal, or the time-out of an addition, takes a policy off interfaces that stay bound to it, and nothing tries
// them again by itself. The policy's next event takes it back to each of them, as a start installs it on every
// interface that it is bound to: an answer of success then says that every one holds it. A failure of the event
// undoes them with the event's own interface.
void DuvePostcardPolicyClientSm::installWhereTakenOff(const Pelto::String& policy,
                                                      const Pelto::Ptr<DuvePostcardAclConfig>& config,
                                                      Vorin::IntfId eventIntf) {
  for (const Vorin::IntfId intf : eventAclConfig()->policyIntf) {
    if (intf == eventIntf || !in_.aclHelper->activeIntf()->intfHas(intf) || policyHolds(policy, intf)) {
      continue;
    }
    BOTH_TRACE(4, "Policy {} was taken off interface {}: installing it there again", policy, intf);
    takenBackIntf_.insert(intf);
    installPolicy(policy, config, intf);
  }
}

bool DuvePostcardPolicyClientSm::policyHolds(const Pelto::String& policy, Vorin::IntfId intf) const {
  return std::ranges::any_of(postcardTcamData_, [&](const auto& item) {
    return item.first.policyName == policy && !item.second->globalDefaultRule() &&
           item.second->intfSet().contains(intf);
  });
}

// ---- The answer to an event.

void DuvePostcardPolicyClientSm::updatePdProgrammingStatus(const Pelto::String& policy, DuvePostcardPolicyRetCode code,
                                                           const Pelto::String& reason) {
  TRACE(4, "updatePdProgrammingStatus policy: {} code: {} reason: {}", policy, code, reason);
  if (code == rcFail) {
    BOTH_TRACE(0, "Policy: {} programming failed due to {}", policy, reason);
    doCleanupPolicyOnFailure(policy);
    if (!aclConfig_.contains(policy)) {
      undoneReason_[policy] = reason;
    }
    hwStatus_->statusIs(statusFailure);
    hwStatus_->verboseStatusIs(reason);
    hwStatus_->programmingPendingIntfDelAll();
  }
  if (!hwStatus_->programmingPendingIntf.empty()) {
    BOTH_TRACE(5, "Returning. Status from all interfaces not received");
    return;
  }
  in_.clientStatus->statusTypeIs(hwStatus_->status());
  in_.clientStatus->statusIs(hwStatus_->verboseStatus());
  in_.aclHelper->updatePolicyStatus(hwStatus_->status(), hwStatus_->verboseStatus());
  in_.aclHelper->asyncOperationResultIs({hwStatus_->verboseStatus(), Qel::System::currentTime()});
  BOTH_TRACE(4, "Updated status to aclHelper, status: {} verbose status: {}", hwStatus_->status(),
             hwStatus_->verboseStatus());
  disarmTimeout();
}

void DuvePostcardPolicyClientSm::doCleanupPolicyOnFailure(const Pelto::String& policy) {
  TRACE(4, "doCleanupPolicyOnFailure policy: {}", policy);
  const auto event = in_.clientConfig->event();
  switch (event) {
    case eventCreate:
    case eventUpdate: deletePolicy(policy); break;
    case eventIntf:
      if (const Vorin::IntfId intf = in_.clientConfig->intf(); eventAclConfig()->policyIntf.contains(intf)) {
        uninstallPolicy(policy, intf);
      }
      for (const Vorin::IntfId intf : takenBackIntf_) {
        uninstallPolicy(policy, intf);
      }
      break;
    default: return;
  }
  BOTH_TRACE(2, "Cleanup handled for failure of postcard policy event {} for policy: {}", event, policy);
}

void DuvePostcardPolicyClientSm::handleTimeout() {
  TRACE(4, "handleTimeout");
  if (!initialized_) {
    BOTH_TRACE(2, "Postcard SM not initialized, timeout event ignored.");
    return;
  }
  if (hwStatus_->programmingPendingIntf.empty()) {
    disarmTimeout();
    return;
  }
  hwStatus_->programmingPendingIntfDelAll();
  updatePdProgrammingStatus(eventPolicyName(), rcFail, "Hardware programming timeout");
  disarmTimeout();
}

// ---- Labels.

DuvePostcardPolicyRetCode DuvePostcardPolicyClientSm::allocatePolicyLabel(const Pelto::String& policy,
                                                                          Acl::AclType aclType) {
  if (const U8 label = policyLabel(policy); label != 0) {
    TRACE(4, "ACL Label: {} is already allocate for policy: {}", label, policy);
    return rcSuccess;
  }
  if (aclType != Acl::aclTypeIpv4 && aclType != Acl::aclTypeIpv6) {
    BOTH_TRACE(0, "Error : Unsupported Acl Type: {}, policy: {}", aclType, policy);
    return rcFail;
  }
  U8& pool = aclType == Acl::aclTypeIpv4 ? freeLabelBmap_ : freeLabelBmapIp6_;
  if (pool == 0) {
    BOTH_TRACE(0, "Error: Cannot allocate policyLabel for {}", policy);
    return rcFail;
  }
  const auto bit = static_cast<U8>(std::countr_zero(pool));
  pool = static_cast<U8>(pool & ~(1U << bit));
  policyLabel_[policy] = static_cast<U8>(bit + 1);
  BOTH_TRACE(4, "Allocated label {} for policy {}", bit + 1, policy);
  return rcSuccess;
}

void DuvePostcardPolicyClientSm::freePolicyLabel(const Pelto::String& policy, Acl::AclType aclType) {
  const U8 label = policyLabel(policy);
  if (label == 0) {
    BOTH_TRACE(0, "Error: Label not allocated for policy {}", policy);
    return;
  }
  BOTH_TRACE(4, "Freeing label {} allocated for policy {}", label, policy);
  U8& pool = aclType == Acl::aclTypeIpv4 ? freeLabelBmap_ : freeLabelBmapIp6_;
  QEL_ASSERT(label <= labelsPerFamily);
  pool = static_cast<U8>(pool | 1U << (label - 1));
  policyLabel_.erase(policy);
}

// A report is credited to the event being handled, whichever policy wrote the label.
void DuvePostcardPolicyClientSm::handleIpkgvStatus(Vorin::IntfId intf) {
  BOTH_TRACE(4, "handleIpkgvStatus intf: {}", intf);
  refuseFailedLabels(intf);
  const auto event = eventAclConfig();
  if (!event) {
    BOTH_TRACE(2, "Invalid Nox ACL config while processing ipkgv status on {}", intf);
    return;
  }
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  if (event->aclType != Acl::aclTypeIpv4 && event->aclType != Acl::aclTypeIpv6) {
    BOTH_TRACE(0, "Error: Unsupported Acl Type {} while processing ipkgv status on {}", event->aclType, intf);
    return;
  }
  const auto& status = event->aclType == Acl::aclTypeIpv4 ? mounts.ipkgvClientStatus : mounts.ip6IpkgvClientStatus;
  const auto entry = status ? status->ipkgvStatus(intf) : nullptr;
  if (!entry || !hwStatus_) {
    return;
  }
  const U8 label = entry->label();
  if (!hwStatus_->programmingPendingIntfHas(intf)) {
    BOTH_TRACE(2, "Ignoring Ipkgv programming status update on {} , policyLabel: {}", intf, label);
    return;
  }
  hwStatus_->programmingPendingIntfDel(intf);
  if (label != 0) {
    BOTH_TRACE(4, "Acl label programming successful on intf: {}", intf);
    updatePdProgrammingStatus(event->name, rcSuccess, "");
  } else {
    BOTH_TRACE(1, "Acl label programming failed on intf: {}", intf);
    updatePdProgrammingStatus(event->name, rcFail, "Unknown failure");
  }
}

// ---- Interfaces.

void DuvePostcardPolicyClientSm::postcardIntfIs(Vorin::IntfId intf) {
  const auto& status = in_.smcd->status();
  if (auto count = postcardIntfRefCount_.find(intf); count != postcardIntfRefCount_.end()) {
    QEL_ASSERT(status->postcardIntfHas(intf), "smcd()->status()->postcardIntfHas( intf )");
    ++count->second;
  } else {
    QEL_ASSERT(!status->postcardIntfHas(intf), "!smcd()->status()->postcardIntfHas( intf )");
    postcardIntfRefCount_[intf] = 1;
    status->postcardIntfIs(intf);
  }
  if (!snifProfileProgrammed_ && isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho2)) {
    configurePostcardSnifProfile(SchanAccel::Fapmask::allFaps(), true);
  }
}

void DuvePostcardPolicyClientSm::postcardIntfDel(Vorin::IntfId intf) {
  const auto count = postcardIntfRefCount_.find(intf);
  if (count == postcardIntfRefCount_.end()) {
    return;
  }
  const auto& status = in_.smcd->status();
  if (--count->second == 0) {
    BOTH_TRACE(4, "All policies removed from intf: {}", intf);
    postcardIntfRefCount_.erase(count);
    status->postcardIntfDel(intf);
  }
  if (status->postcardIntf.empty() && snifProfileProgrammed_) {
    configurePostcardSnifProfile(SchanAccel::Fapmask::allFaps(), false);
  }
}

void DuvePostcardPolicyClientSm::postcardIntfDelAll() {
  configurePostcardSnifProfile(SchanAccel::Fapmask::allFaps(), false);
  postcardIntfRefCount_.clear();
  in_.smcd->status()->postcardIntfDelAll();
}

// Every port of a FAP is active, whatever the FAP's TCAM profile holds: a policy bound to one whose profile lacks its
// family's database is refused there by its installation, and its answer says so (refuseUnsupported).
void DuvePostcardPolicyClientSm::updateActiveIntfColl() {
  TRACE(4, "updateActiveIntfColl");
  const Status& status = *in_.smcd->duveSystemStatus();
  PhyIntfSet& active = *in_.aclHelper->activeIntf();
  for (const Vorin::IntfId intf : active.intf.keys()) {
    if (!status.systemPhyPortIdHas(intf)) {
      BOTH_TRACE(5, "Removing interface {} from activeIntf list", intf);
      active.intfDel(intf);
      dropPendingIntf(intf);
    }
  }
  for (const auto& [intf, port] : status.systemPhyPortId) {
    if (active.intfHas(intf)) {
      TRACE(9, "{} ignored since it is already present in intfMapping", intf);
      continue;
    }
    if (Vorin::SubIntfId::isSubIntfId(intf) || Vorin::L3FloodIntfId::isL3FloodIntfId(intf)) {
      TRACE(9, "Skipping sub interfaces and flood ports: {}", intf);
      continue;
    }
    const FapId fap = status.portMap(port).fapId;
    if (!fap.valid()) {
      continue;
    }
    BOTH_TRACE(5, "Adding interface {} to active interface collection", intf);
    active.intfIs(intf);
  }
}

// Its entry requests and its label would never be answered, and the programming time-out would undo the whole event,
// with the interfaces that stand, which a start installs: the event waits for it no more. It stays on the policy, as
// an installed interface that leaves the port map does, until the rules client takes it off. That removal waits its
// turn, and never comes when the interface is back before the rules client looks: the policy's entries then follow
// it to its new TCAM.
void DuvePostcardPolicyClientSm::dropPendingIntf(Vorin::IntfId intf) {
  if (!hwStatus_->programmingPendingIntfHas(intf)) {
    return;
  }
  const Pelto::String policy = eventPolicyName();
  BOTH_TRACE(2, "Interface {} left while policy {} was being programmed on it", intf, policy);
  hwStatus_->programmingPendingIntfDel(intf);
  updatePdProgrammingStatus(policy, rcSuccess, "");
}

// ---- TCAM data and entry requests.

bool DuvePostcardPolicyClientSm::requestEntries(const Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>& data, U32 count) {
  const U32 id = in_.dbData->entryRequest()->createId();
  postcardTcamDataPtr_[id] = data;
  if (data->allocateEntries(id, count)) {
    return true;
  }
  postcardTcamDataPtr_.erase(id);
  return false;
}

Pelto::Ptr<DuvePostcardPolicyTcamData> DuvePostcardPolicyClientSm::createTcamData(
    const DuvePostcardPolicyKey& key, const Pelto::Ptr<const DuvePostcardAclConfig>& aclConfig, Vorin::IntfId intf) {
  BOTH_TRACE(4, "policy: {} interface: {} tcamId: {}", key.policyName, intf, key.tcamId);
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  const bool ip4 = aclConfig->aclType == Acl::aclTypeIpv4;
  auto data = std::make_shared<DuvePostcardPolicyTcamData>(
      key, in_.smcd, in_.dbData, dbTypeOf(aclConfig->aclType), in_.tcamWriter, policyLabel(key.policyName),
      ip4 ? mounts.ipkgvClientConfig : mounts.ip6IpkgvClientConfig,
      ip4 ? mounts.ipkgvClientStatus : mounts.ip6IpkgvClientStatus, mounts.postcardPolicyConfig, mounts.vtiStatusDir);
  data->intfSetIs(intf);
  postcardIntfIs(intf);
  data->aclConfigIs(aclConfig);
  postcardTcamData_[key] = data;
  return data;
}

Pelto::Ptr<DuvePostcardPolicyTcamDataGlobalDefault> DuvePostcardPolicyClientSm::createTcamDataGlobalDefault(
    const DuvePostcardPolicyKey& key, Vorin::IntfId intf, Acl::AclType aclType) {
  BOTH_TRACE(4, "interface: {} tcamId: {}", intf, key.tcamId);
  auto data = std::make_shared<DuvePostcardPolicyTcamDataGlobalDefault>(key, in_.smcd, in_.dbData, dbTypeOf(aclType),
                                                                        in_.tcamWriter, 0);
  data->intfSetIs(intf);
  postcardTcamData_[key] = data;
  return data;
}

void DuvePostcardPolicyClientSm::maybeInstallGlobalDefaultEntry(SystemTcamId tcamId, Vorin::IntfId intf,
                                                                Acl::AclType aclType) {
  TRACE(4, "TcamId: {} intf: {}", tcamId, intf);
  const DuvePostcardPolicyKey key = globalDefaultKey(aclType, tcamId);
  if (const auto existing = postcardTcamData(key)) {
    existing->intfSetIs(intf);
    BOTH_TRACE(5, "Tcam bank status is: {} for tcamId: {} , interface: {}", existing->entryStatus(), tcamId, intf);
    return;
  }
  const auto data = createTcamDataGlobalDefault(key, intf, aclType);
  BOTH_TRACE(5, "Allocating default entry rule on tcamId: {} intf: {}", tcamId, intf);
  if (!requestEntries(data, 1)) {
    BOTH_TRACE(1, "Default entry allocation failed on tcamId: {} intf: {}", tcamId, intf);
  }
}

void DuvePostcardPolicyClientSm::maybeCleanupGlobalDefaultEntry(SystemTcamId tcamId, Vorin::IntfId intf,
                                                                Acl::AclType aclType) {
  TRACE(4, "TcamId: {} intf: {}", tcamId, intf);
  const DuvePostcardPolicyKey key = globalDefaultKey(aclType, tcamId);
  const auto data = postcardTcamData(key);
  if (!data) {
    return;
  }
  data->intfSetDel(intf);
  if (!data->intfSet().empty()) {
    return;
  }
  BOTH_TRACE(4, "Freeing default entry rule on tcamId: {} intf: {}", tcamId, intf);
  postcardTcamDataPtr_.erase(data->reqId());
  data->programEntries(false);
  data->freeEntries();
  postcardTcamData_.erase(key);
}

// A reply is credited to the event being handled.
void DuvePostcardPolicyClientSm::handleEntryReply(U32 id) {
  ZTRACE(4, "handleEntryReply id: {}", id);
  TRACE(4, "id: {}", id);
  const auto& entryReply = in_.dbData->entryReply();
  const auto reply = entryReply ? entryReply->reply(id) : nullptr;
  if (!reply) {
    BOTH_TRACE(5, "Entries freed for id: {}", id);
    return;
  }
  if (reply->dbType() != VazaVivo::dbIp4PostcardPolicy && reply->dbType() != VazaVivo::dbIp6PostcardPolicy) {
    TRACE(9, "Ignoring entryReply not meant for postcard; id: {} , dbType: {}", id, reply->dbType());
    return;
  }
  const auto found = postcardTcamDataPtr_.find(id);
  if (!in_.dbData->entryRequest()->requestHas(id) || found == postcardTcamDataPtr_.end()) {
    return;
  }
  const Pelto::Ptr<DuvePostcardPolicyTcamDataCommon> data = found->second;
  const Pelto::String policy = eventPolicyName();
  const Pelto::String feature = VazaVivo::vazaVivoDbToNoxTcamFeature(reply->dbType());
  switch (reply->status()) {
    case RuviVO::VazaVivoStatus::allocated:
      if (reply->entries().empty()) {
        BOTH_TRACE(1, "No entries in reply, id: {} policy: {}", id, policy);
        return;
      }
      data->handleEntryAllocation(*reply);
      data->programEntries(true);
      return;
    case RuviVO::VazaVivoStatus::full:
      BOTH_TRACE(0, "Hardware resource full. Tcam allocation failure for request {} policy: {}", id, policy);
      refuseEntries(data, policy, Refusal::resourcesFull);
      Qel::log(TCAM_HARDWARE_RESOURCE_FULL, feature);
      return;
    case RuviVO::VazaVivoStatus::pending:
      BOTH_TRACE(2, "Tcam allocation pending for request {} policy: {}", id, policy);
      return;
    case RuviVO::VazaVivoStatus::notInProfile:
      BOTH_TRACE(0, "Feature not in TCAM. Tcam allocation failure for request {} policy: {}", id, policy);
      for (const Pelto::String& failed : refuseEntries(data, policy, Refusal::notInProfile)) {
        Qel::log(TCAM_FEATURE_NOT_SUPPORTED, feature, fapTcamName(*in_.smcd->duveSystemStatus(), reply->tcamId()),
                 "Postcard telemetry policy: " + failed, "failed to program");
      }
      return;
  }
  BOTH_TRACE(2, "Tcam allocation: unexpected response {} for request: {} , policy: {} ignored.", reply->status(), id,
             policy);
}

// Entries are asked for the interfaces that the event being handled installs, and by a port list for the interfaces
// that it moved to this TCAM, whose policies stand. A refusal for want of room fails the event, which undoes what it
// installed; an interface that no event waits for is taken off the policies whose entries here were refused, as a
// refused addition of an interface is, and their other interfaces keep them. The rules client awaits no answer for
// that, so the answer that it published for the policy is made to say so. Returns the policies that the refusal fails.
// A refusal for the profile comes where the profile lost the database while the request waited (its FAP moved to a
// slot of its own, say): the interfaces here are refused by their profile, the event's own too, as a start refuses
// them (refuseUnsupported): nothing else is undone, the event is answered "Feature not supported" once its other
// interfaces are, and each holds the policy once the port map moves it onto a FAP whose profile holds the database.
// An earlier failure's answer stands through it, as through a port list's refusal (answeredTakenOff).
std::set<Pelto::String> DuvePostcardPolicyClientSm::refuseEntries(
    const Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>& data, const Pelto::String& eventPolicy, Refusal refusal) {
  const Pelto::String reason =
      refusal == Refusal::notInProfile ? Pelto::String(featureNotSupported) : "Hardware resources insufficient";
  const SystemTcamId tcamId = data->policyKey().tcamId;
  std::set<Pelto::String> failed;
  bool eventWaits = false;
  for (const Vorin::IntfId intf : std::set(data->intfSet())) {
    if (hwStatus_->programmingPendingIntfHas(intf) &&
        (data->globalDefaultRule() || data->policyKey().policyName == eventPolicy)) {
      eventWaits = true;
      if (refusal != Refusal::notInProfile) {
        continue;
      }
      hwStatus_->programmingPendingIntfDel(intf);
    }
    // The default entry serves every policy of its family on the TCAM.
    for (const auto& [key, served] : std::map(postcardTcamData_)) {
      if (served->globalDefaultRule() || key.tcamId != tcamId || served->dbType() != data->dbType() ||
          !served->intfSet().contains(intf) || (!data->globalDefaultRule() && served != data)) {
        continue;
      }
      BOTH_TRACE(1, "Entries refused on tcamId: {}; taking policy {} off interface {}", tcamId, key.policyName, intf);
      auto& policyData = static_cast<DuvePostcardPolicyTcamData&>(*served);
      policyData.programAclLabel(intf, false);
      leaveTcamData(policyData, intf);
      if (refusal == Refusal::notInProfile) {
        profileRefused_[key.policyName].insert(intf);
      }
      failed.insert(key.policyName);
    }
  }
  std::set<Pelto::String> answered = failed;
  if (refusal == Refusal::notInProfile) {
    std::erase_if(answered, [this](const Pelto::String& policy) { return answeredTakenOff(policy); });
  }
  const bool eventRefused = answerTakenOff(answered, eventPolicy, reason) || eventWaits;
  if (eventRefused && refusal == Refusal::notInProfile) {
    hwStatus_->statusIs(statusFailure);
    hwStatus_->verboseStatusIs(featureNotSupported);
    updatePdProgrammingStatus(eventPolicy, rcSuccess, "");
  } else if (eventRefused) {
    for (const Vorin::IntfId intf : data->intfSet()) {
      hwStatus_->programmingPendingIntfDel(intf);
    }
    updatePdProgrammingStatus(eventPolicy, rcFail, reason);
    failed.insert(eventPolicy);
  }
  return failed;
}

// The label service answers a label that it could not bind with 0. One that no event waits for, a label written
// because a port list moved the interface's entries to another TCAM after its event was answered say, is a refusal as
// a refused entry is: the interface is taken off the policy, which its other interfaces keep. A start of the same
// state, with the service failing, fails the policy for the same reason. The answer may come once the interface has
// moved on to a TCAM whose entries are still being programmed: they would write the same label again, a write that
// changes nothing and that the service does not answer anew, so the refusal is made now.
void DuvePostcardPolicyClientSm::refuseFailedLabels(Vorin::IntfId intf) {
  if (!hwStatus_) {
    return;
  }
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  const Pelto::String eventPolicy = eventPolicyName();
  std::set<Pelto::String> failed;
  for (const auto& [key, data] : std::map(postcardTcamData_)) {
    if (data->globalDefaultRule() || !data->intfSet().contains(intf) ||
        (key.policyName == eventPolicy && hwStatus_->programmingPendingIntfHas(intf))) {
      continue;
    }
    auto& policyData = static_cast<DuvePostcardPolicyTcamData&>(*data);
    if (data->entryStatus() != hwProgrammed && !policyData.aclLabelWritten(intf)) {
      continue;
    }
    const bool ip4 = policyData.aclConfig()->aclType == Acl::aclTypeIpv4;
    const auto& status = ip4 ? mounts.ipkgvClientStatus : mounts.ip6IpkgvClientStatus;
    const auto entry = status ? status->ipkgvStatus(intf) : nullptr;
    if (!entry || entry->label() != 0) {
      continue;
    }
    BOTH_TRACE(1, "Acl label programming failed on intf: {}; taking policy {} off it", intf, key.policyName);
    policyData.programAclLabel(intf, false);
    leaveTcamData(policyData, intf);
    failed.insert(key.policyName);
  }
  if (answerTakenOff(failed, eventPolicy, "Unknown failure")) {
    updatePdProgrammingStatus(eventPolicy, rcFail, "Unknown failure");
  }
}

// The rules client awaits no answer for interfaces that a refusal takes off policies whose events were answered, so
// the answer that it published for each is made to say why. An event of one of them that still awaits its answer
// fails with it, though it waits for those interfaces no more (one left the port map while its label was being
// programmed, and came back on another TCAM): its answer of success would say that they hold the policy.
bool DuvePostcardPolicyClientSm::answerTakenOff(const std::set<Pelto::String>& failed, const Pelto::String& eventPolicy,
                                                const Pelto::String& reason) {
  const auto& policyStatus = in_.postcardMounts->policyStatus;
  for (const Pelto::String& policy : failed) {
    // Without an answer yet, its event is still awaited, and waits for every interface that it has.
    if (const auto answer = policyStatus ? policyStatus->policy(policy) : nullptr) {
      answer->statusTypeIs(statusFailure);
      answer->statusIs(reason);
    }
  }
  return failed.contains(eventPolicy) && !hwStatus_->programmingPendingIntf.empty();
}

}  // namespace Hardware::Duve::Mivo
