/*
 * Carries postcard policies from the rules client's events to the calls that install and remove
 * them. The constructor sets the watches and then tries a start; doInit() cleans up first and goes
 * on only if the postcard agent runs, and later changes of that agent start the client or clean it
 * up. A policy event goes through handleAclConfig(), which resets the shared answer in hwStatus_
 * and picks the handler. Changes of VXLAN, VTI or sample data rewrite the standing rules or
 * reinstall the policies. Until initialized_ is set, policy events and rewrites are turned away.
 */
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"

#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/postcard/DuvePostcardPolicyAclHelper.h"
#include "DuveMivo/postcard/DuvePostcardTelemetryMounts.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/EventLoop.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuvePostcardPolicyClientSm");

namespace Hardware::Duve::Mivo {
namespace {

using namespace NoxPostcardTelemetry;

constexpr U8 ipProtocolUdp = 17;
// The key that postcardAgentRunning() looks up in the launcher directory: it must match the
// agent's entry there exactly, or doInit() stops before it sets initialized_.
constexpr const char* postcardAgentName = "postcardTelemetry";

}  // namespace

DuvePostcardPolicyClientSm::DuvePostcardPolicyClientSm(Inputs inputs)
    : Reactor("DuvePostcardPolicyClientSm"),
      in_(std::move(inputs)),
      timeout_(callback(&DuvePostcardPolicyClientSm::handleTimeout)) {
  if (in_.clientConfig) {
    watch(in_.clientConfig->seq, &DuvePostcardPolicyClientSm::handleAclConfig);
  }
  if (in_.duveStatus) {
    watch(in_.duveStatus->tcamKeyVersion, &DuvePostcardPolicyClientSm::handleTcamKeyVersion);
  }
  if (in_.duveMivoStatus) {
    watch(in_.duveMivoStatus->doCleanup, [this] { doCleanup(false); });
  }
  // postcardMounts itself must be set, as it is dereferenced without a test; the mounts watched
  // below may each be null, which leaves out their watch.
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  if (mounts.ipkgvClientStatus) {
    watchEntries(mounts.ipkgvClientStatus->ipkgvStatus, &DuvePostcardPolicyClientSm::handleIpkgvStatus,
                 &Ipkgv::IpkgvStatus::label);
  }
  if (mounts.ip6IpkgvClientStatus) {
    watchEntries(mounts.ip6IpkgvClientStatus->ipkgvStatus, &DuvePostcardPolicyClientSm::handleIpkgvStatus,
                 &Ipkgv::IpkgvStatus::label);
  }
  if (mounts.postcardPolicyConfig) {
    watch(mounts.postcardPolicyConfig->vxlanConfig, &DuvePostcardPolicyClientSm::watchPolicyConfig);
  }
  if (mounts.vtiStatusDir) {
    // VTIs that are present already count as seen. The next change of one then goes on to the
    // marker rules instead of being taken for an arrival.
    const auto known = mounts.vtiStatusDir->vtiStatus.keys();
    vtiStatus_ = std::set(known.begin(), known.end());
    watchEntries(mounts.vtiStatusDir->vtiStatus, &DuvePostcardPolicyClientSm::handleVtiStatus,
                 &Vxlan::VtiStatus::udpDstPort);
  }
  if (mounts.sampleDataAndMask) {
    watch(mounts.sampleDataAndMask->value, &DuvePostcardPolicyClientSm::handleSampleData);
    watch(mounts.sampleDataAndMask->mask, &DuvePostcardPolicyClientSm::handleSampleData);
  }
  if (mounts.postcardLauncherPath) {
    watch(mounts.postcardLauncherPath->entityPtr, &DuvePostcardPolicyClientSm::handlePostcardAgentStatus);
  }
  if (in_.dbData) {
    watch(in_.dbData->entryReply, &DuvePostcardPolicyClientSm::watchEntryReply);
  }
  // The client is not initialized yet, so this call sets up the VXLAN watcher but neither
  // reinstalls nor rewrites anything. handleInitialized() then starts with the configuration
  // already watched.
  watchPolicyConfig();
  handleInitialized();
  watchEntryReply();
}

// Nothing that was programmed is taken back: a restart finds it in the chips.
DuvePostcardPolicyClientSm::~DuvePostcardPolicyClientSm() {
  TRACE(4, "destroy");
  // From here on markerRulesStand() and rewriteRules() return before they touch a rule.
  destroying_ = true;
}

void DuvePostcardPolicyClientSm::watchEntryReply() {
  // The old watcher goes first, which ends the watch on a reply that dbData no longer holds. If
  // there is no new reply, none is watched until entryReply changes again.
  entryReplyWatcher_.reset();
  const auto& entryReply = in_.dbData ? in_.dbData->entryReply() : nullptr;
  if (!entryReply) {
    return;
  }
  entryReplyWatcher_ = std::make_shared<Qel::Reactor>("DuvePostcardPolicyClientSm::entryReply");
  entryReplyWatcher_->follow(*this);
  entryReplyWatcher_->watchEntries(
      entryReply->reply, [this](U32 id) { handleEntryReply(id); }, &RuviVO::Reply::version);
}

// The marker mode is watched on the VXLAN configuration that the policy configuration holds now. Whether it holds one
// at all, whatever its marker mode, is in every sampling rule's action (the postcards' encapsulation) and in each
// marker rule's key: when one comes or goes, the rules that stand are written again where they are, as a start would
// write them, unless the marker mode reinstalls them anyway.
void DuvePostcardPolicyClientSm::watchPolicyConfig() {
  // The watcher exists exactly while a configuration is held, so it also records the previous
  // state and must be read before the reset.
  const bool hadConfig = vxlanConfigWatcher_ != nullptr;
  vxlanConfigWatcher_.reset();
  const auto& policyConfig = in_.postcardMounts->postcardPolicyConfig;
  const auto vxlanConfig = policyConfig ? policyConfig->vxlanConfig() : nullptr;
  if (vxlanConfig) {
    vxlanConfigWatcher_ = std::make_shared<Qel::Reactor>("DuvePostcardPolicyClientSm::vxlanConfig");
    vxlanConfigWatcher_->follow(*this);
    vxlanConfigWatcher_->watch(vxlanConfig->markerModeEnabled, [this] { handleVxlanMarkerConfig(); });
  }
  // With the marker mode on, the policies are reinstalled; otherwise only coming or going counts.
  // A first configuration with the mode off gives false != true and rewrites the rules; another
  // one in its place, also with the mode off, gives true != true and leaves them alone.
  // vxlanConfig is tested as well because vxlanMarkerConfigValid() also accepts a missing
  // configuration.
  if (vxlanConfig && vxlanMarkerConfigValid()) {
    handleVxlanMarkerConfig();
  } else if (hadConfig != (vxlanConfig != nullptr)) {
    rewriteRules("Vxlan configuration came or went");
  }
}

// ---- Start.

void DuvePostcardPolicyClientSm::createSnifEntities() {
  if (postcardSnifActions_) {
    return;
  }
  TRACE(3, "Initializing J2 Snif tables");
  const auto& status = in_.smcd->duveSystemStatus();
  // Both tables are built on this one command object, so it is made, and its type set, before
  // them. Its presence also marks the whole group as created, which makes a second call harmless.
  postcardSnifActions_ = std::make_shared<PostcardActionCmds>("DuveMivoPostcardSnifActions");
  postcardSnifActions_->snifTypeIs(snifTypeSnoop_);
  postcardSnifActionTable_ = std::make_shared<PostcardSnifActionHwTable>("PostcardSnifActionHwTable", appIdMirroring,
                                                                         status, postcardSnifActions_);
  postcardSnifSysHeaderInfoTable_ = std::make_shared<PostcardSnifSysHeaderInfoHwTable>(
      "PostcardSnifSysHeaderInfoTable", appIdMirroring, status, postcardSnifActions_);
}

void DuvePostcardPolicyClientSm::handleInitialized() {
  TRACE(4, "handleInitialized");
  // This comes before the database check, so the sniff objects exist whether the start goes on to
  // doInit() or ends with the cleanup below.
  if (in_.smcd->duveSystemStatus() && isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho2)) {
    createSnifEntities();
  }
  if (!postcardDbInfoReady()) {
    TRACE(3, "Postcard DB not ready, skipping init");
    // What an earlier agent left, its answers, labels and sniff profile, goes as an initialisation's cleanup takes
    // it: a start holds no policy until a database comes.
    doCleanup(true);
    return;
  }
  doInit();
}

bool DuvePostcardPolicyClientSm::postcardAgentRunning() const {
  const auto& launcher = in_.postcardMounts->postcardLauncherPath;
  return launcher && launcher->entityPtrHas(postcardAgentName);
}

// A postcard agent that stops takes its policies out of the hardware at once: otherwise they would sample for nobody
// for as long as another feature keeps the agent active, and a start without the postcard agent never installs them.
void DuvePostcardPolicyClientSm::handlePostcardAgentStatus() {
  TRACE(4, "handlePostcardAgentStatus");
  // The stop is tested first, because the next test swallows every other change while the client
  // is initialized. For example, when another agent's entry changes while the postcard agent runs,
  // this test fails and the next one returns.
  if (initialized_ && !postcardAgentRunning()) {
    TRACE(3, "Postcard agent is gone, cleaning up clientSm");
    doCleanup(false);
    return;
  }
  if (initialized_) {
    TRACE(4, "Already initialized. Ignoring postcard agent status");
    return;
  }
  if (!postcardDbInfoReady()) {
    TRACE(4, "Postcard DB not ready, ignoring postcard agent status");
    return;
  }
  if (postcardAgentRunning()) {
    TRACE(3, "Postcard agent is spawned, initializing clientSm");
    doInit();
  }
}

void DuvePostcardPolicyClientSm::doInit() {
  // ipv4DbPresent_ and ipv6DbPresent_ must be up to date by now, since they choose the databases
  // created here and the rule families allowed below. Both callers in this file run
  // postcardDbInfoReady() first.
  TRACE(4, "doInit");
  if (!hwStatus_) {
    hwStatus_ = std::make_shared<DuvePostcardHwStatus>("hwStatus");
  }
  if (ipv4DbPresent_) {
    in_.tcamDbManagerSm->createDbSm(VazaVivo::dbIp4PostcardPolicy);
  }
  if (ipv6DbPresent_) {
    in_.tcamDbManagerSm->createDbSm(VazaVivo::dbIp6PostcardPolicy);
  }
  disarmTimeout();
  // The cleanup precedes the agent check, so leftovers go even when the postcard agent is not
  // running. initialized_ is set after both, and until then handleAclConfig() ignores events.
  doCleanup(true);
  if (!postcardAgentRunning()) {
    BOTH_TRACE(2, "Not enabling PD as postcard agent is not running");
    return;
  }
  initialized_ = true;
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  // Both label types are set whichever databases are present, so both label client configurations
  // must be mounted before a start with the agent running.
  mounts.ipkgvClientConfig->ipkgvTypeIs(VazaVivo::ipkgvIp4PostcardLabel);
  mounts.ip6IpkgvClientConfig->ipkgvTypeIs(VazaVivo::ipkgvIp6PostcardLabel);
  // A later start reuses the machine with the inputs of the first one. What can differ between
  // starts, such as the families allowed, is therefore set again below, outside this block.
  if (!postcardPolicySm_) {
    TRACE(3, "Creating postcard policy SM");
    const auto& policyConfig = mounts.policyConfig;
    SamplePolicy::NoxSamplePolicySm::Inputs inputs{
        .intfConfig = mounts.intfConfig,
        .pmapTypeConfig = policyConfig ? policyConfig->pmapType() : nullptr,
        .cmapTypeConfig = policyConfig ? policyConfig->cmapType() : nullptr,
        .statusRequestDir = mounts.statusRequestDir,
        .policyStatus = mounts.policyStatus,
        .aclConfig = mounts.aclConfig,
        .fieldSetConfig = Classification::fieldSetConfigFactory("PostcardPolicyFieldSet"),
        .lagInputConfig = mounts.lagInputConfig,
        .ipStatus = mounts.ipStatus,
        .ip6Status = mounts.ip6Status,
        .routingVrfInfoStatus = mounts.routingVrfInfoStatus,
        .routing6VrfInfoStatus = mounts.routing6VrfInfoStatus,
        .aclHelper = in_.aclHelper,
        .smcd = in_.smcd,
        .bgpConfig = mounts.bgpConfig,
        .counterSupported = false,
        .ingressOnly = false,
        .sampleDataAndMask = mounts.sampleDataAndMask,
    };
    // The machine keeps the active set that the helper holds at this moment. The helper must have
    // its set before the first start, because one given to activeIntfIs() later does not reach
    // this machine.
    postcardPolicySm_ = std::make_shared<DuvePostcardSamplePolicySm>(std::move(inputs), in_.aclHelper->activeIntf());
    postcardPolicySm_->follow(*this);
  }
  postcardPolicySm_->allowL2IntfIs(true);
  postcardPolicySm_->allowIpAclIs(ipv4DbPresent_);
  postcardPolicySm_->allowIpv6AclIs(ipv6DbPresent_);
  installedProfiles_ = profileDatabases();
  updateActiveIntfColl();
  // Comes last, so that the machine begins with its allowed families and the active interfaces
  // already settled.
  postcardPolicySm_->initializedIs(true);
  TRACE(3, "Client SM init successful");
}

// ---- Lookups.

U8 DuvePostcardPolicyClientSm::policyLabel(const Pelto::String& policy) const {
  // A policy with no recorded label gives 0, and the lookup adds no entry for it.
  const auto label = policyLabel_.find(policy);
  return label == policyLabel_.end() ? 0 : label->second;
}

U8 DuvePostcardPolicyClientSm::postcardIntfRefCount(Vorin::IntfId intf) const {
  const auto count = postcardIntfRefCount_.find(intf);
  return count == postcardIntfRefCount_.end() ? 0 : count->second;
}

Pelto::Ptr<DuvePostcardPolicyTcamDataCommon> DuvePostcardPolicyClientSm::postcardTcamData(
    const DuvePostcardPolicyKey& key) const {
  const auto data = postcardTcamData_.find(key);
  return data == postcardTcamData_.end() ? nullptr : data->second;
}

Pelto::Ptr<const PostcardTelemetryAclConfig> DuvePostcardPolicyClientSm::eventAclConfig() const {
  return in_.clientConfig ? in_.clientConfig->aclConfig() : nullptr;
}

Pelto::String DuvePostcardPolicyClientSm::eventPolicyName() const {
  const auto config = eventAclConfig();
  return config ? config->name : Pelto::String();
}

SystemTcamId DuvePostcardPolicyClientSm::tcamIdOf(Vorin::IntfId intf) const {
  // The system status must be set: unlike handleInitialized(), this lookup does not test it for
  // null.
  return in_.smcd->duveSystemStatus()->intfIdToSystemTcamId(intf);
}

// ---- Policy events.

void DuvePostcardPolicyClientSm::handleAclConfig() {
  TRACE(4, "handleAclConfig");
  if (!initialized_) {
    BOTH_TRACE(2, "Client Sm not initialized.");
    return;
  }
  // The watch is on seq, so the event type, the configuration and the interface must be in place
  // before seq changes. The handlers below read the same configuration again through
  // eventAclConfig().
  const auto config = eventAclConfig();
  const auto event = in_.clientConfig->event();
  if (!config) {
    BOTH_TRACE(1, "Acl Config not found for event: {}", event);
    return;
  }
  BOTH_TRACE(4, "event: {} policy: {}", event, config->name);
  // doInit() creates hwStatus_ before it sets initialized_, so it needs no null test here. What
  // the previous event left is cleared before the dispatch, or its failure or its pending
  // interfaces would mix with this event's answer.
  hwStatus_->statusIs(statusSuccess);
  hwStatus_->verboseStatusIs("");
  hwStatus_->programmingPendingIntfDelAll();
  takenBackIntf_.clear();
  switch (event) {
    case eventCreate: createPolicy(config->name); break;
    case eventUpdate: updatePolicy(config->name); break;
    case eventDelete: deletePolicy(config->name); break;
    case eventIntf: updatePolicyOnIntf(config->name, in_.clientConfig->intf()); break;
    default: BOTH_TRACE(1, "Ignoring unknown event {} of policy {}", event, config->name); break;
  }
}

Pelto::Ptr<DuvePostcardAclConfig> DuvePostcardPolicyClientSm::createPdAclConfig(const Pelto::String& policy) {
  TRACE(4, "createPdAclConfig policy: {}", policy);
  const auto event = eventAclConfig();
  // An object already stored for the policy is filled again rather than replaced, so whoever holds
  // the pointer sees the new rules. After deletePolicy() there is none, and a new one is made.
  auto& config = aclConfig_[policy];
  if (!config) {
    config = std::make_shared<DuvePostcardAclConfig>(policy);
  }
  config->aclType = event->aclType;
  U32 index = 0;
  const auto& capability = in_.postcardMounts->postcardHwCapability;
  // The marker rule depends on what the hardware supports, not on whether the marker mode is on,
  // and it takes index 0 ahead of the client's rules.
  if (capability && capability->vxlanMarkerModeSupported()) {
    TRACE(4, "Adding vxlan marker rule to pdAclConfig");
    auto marker = std::make_shared<DuvePostcardRuleConfig>(policy + Acl::stringValue(event->aclType) + "-vxlan-marker");
    marker->ruleFilterIs()->vxlanMarkerRule = true;
    marker->ruleActionIs()->action = {RuleAction::sample};
    config->ruleByIndexIs(index++, std::move(marker));
  }
  // Indices are given out anew because of the added rules. With marker support, an IPv4 policy
  // with a UDP rule A and a TCP rule B becomes marker 0, A 1, A-checksum-zero 2 and B 3; without
  // it, each index is one lower.
  for (const auto& [ruleIndex, rule] : event->rule) {
    auto copy = std::make_shared<DuvePostcardRuleConfig>(rule->name);
    copy->copy(*rule);
    config->ruleByIndexIs(index++, copy);
    // IPv4 lets a UDP sender leave the checksum at zero, and the twin rule stands for those
    // packets. A rule that does not name UDP as its protocol gets no twin, and neither does an
    // IPv6 rule.
    if (rule->ruleFilter->ipProtocol == ipProtocolUdp && event->aclType == Acl::aclTypeIpv4) {
      auto twin = std::make_shared<DuvePostcardRuleConfig>(rule->name + "-checksum-zero");
      twin->copy(*rule);
      twin->ruleFilter->udpChecksumZeroRule = true;
      config->ruleByIndexIs(index++, std::move(twin));
    }
  }
  return config;
}

void DuvePostcardPolicyClientSm::createPolicy(const Pelto::String& policy) {
  TRACE(4, "createPolicy policy: {}", policy);
  undoneReason_.erase(policy);
  const auto event = eventAclConfig();
  // The label comes first: without one the event fails before any configuration is stored or any
  // interface is touched.
  if (allocatePolicyLabel(policy, event->aclType) == rcFail) {
    updatePdProgrammingStatus(policy, rcFail, "Hardware resources insufficient");
    return;
  }
  const auto config = createPdAclConfig(policy);
  bool skipped = false;
  for (const Vorin::IntfId intf : event->policyIntf) {
    if (!in_.aclHelper->activeIntf()->intfHas(intf)) {
      TRACE(4, "Interface {} is not active; event ignored for policy {}", intf, policy);
      skipped = true;
      continue;
    }
    const DuvePostcardPolicyRetCode result = installPolicy(policy, config, intf);
    // The first failure ends the event, and the interfaces after it are not tried. This one is
    // taken off the pending list first, since no confirmation is to be awaited for it.
    if (result == rcFail) {
      hwStatus_->programmingPendingIntfDel(intf);
      updatePdProgrammingStatus(policy, rcFail, "Hardware resources insufficient");
      return;
    }
    // Refused where its TCAM profile cannot hold it: nothing is awaited of it.
    skipped = skipped || result == rcSuccess;
  }
  // Skipped and refused interfaces bring no later confirmation, so the status is updated here. For
  // a policy whose only interface is inactive, nothing else in this function would report a
  // result.
  if (skipped) {
    updatePdProgrammingStatus(policy, rcSuccess, "");
  }
}

// The label goes back to the family that the policy was created in, which an update may have changed.
void DuvePostcardPolicyClientSm::deletePolicy(const Pelto::String& policy) {
  TRACE(4, "deletePolicy policy: {}", policy);
  undoneReason_.erase(policy);
  const auto event = eventAclConfig();
  // The stored configuration is looked up before it is erased below, as it alone still knows the
  // family at creation; the event's family serves if none is stored.
  const auto stored = aclConfig_.find(policy);
  freePolicyLabel(policy, stored != aclConfig_.end() ? stored->second->aclType : event->aclType);
  aclConfig_.erase(policy);
  profileRefused_.erase(policy);
  for (const Vorin::IntfId intf : event->policyIntf) {
    uninstallPolicy(policy, intf);
  }
  // The event's list can lack interfaces that the policy still holds, so the TCAM data is searched
  // too. Copies of the map and of each interface set are walked, so that uninstallPolicy() may
  // change the originals during the loop.
  for (const auto& [reqId, data] : std::map(postcardTcamDataPtr_)) {
    if (data->policyKey().policyName != policy) {
      continue;
    }
    for (const Vorin::IntfId intf : std::set(data->intfSet())) {
      BOTH_TRACE(2, "Policy {} still on interface {}, which the rules client does not list", policy, intf);
      uninstallPolicy(policy, intf);
    }
  }
}

void DuvePostcardPolicyClientSm::updatePolicy(const Pelto::String& policy) {
  TRACE(4, "updatePolicy policy: {}", policy);
  // Deleting first returns the label, so an update can succeed even when all three labels of the
  // family are taken. Both calls read the new event: if the policy was on interfaces 1 and 2 and
  // now lists 2 and 3, the delete goes through 2 and 3, finds 1 in the TCAM data, and the create
  // then installs on 2 and 3.
  deletePolicy(policy);
  createPolicy(policy);
}

// ---- VXLAN marker rules.

bool DuvePostcardPolicyClientSm::markerRulesStand() const {
  if (!initialized_ || destroying_) {
    TRACE(5, "Client Sm is not initialized or is going down");
    return false;
  }
  const auto& capability = in_.postcardMounts->postcardHwCapability;
  if (!capability || !capability->vxlanMarkerModeSupported()) {
    TRACE(5, "Vxlan marker mode not supported in the system");
    return false;
  }
  return true;
}

bool DuvePostcardPolicyClientSm::vxlanMarkerConfigValid() const {
  if (!markerRulesStand()) {
    return false;
  }
  const auto& policyConfig = in_.postcardMounts->postcardPolicyConfig;
  const auto vxlanConfig = policyConfig ? policyConfig->vxlanConfig() : nullptr;
  // A missing configuration counts as valid; one that is present with the marker mode off does
  // not.
  if (!vxlanConfig || vxlanConfig->markerModeEnabled()) {
    return true;
  }
  TRACE(5, "Waiting for vxlan marker mode to be enabled");
  return false;
}

void DuvePostcardPolicyClientSm::handleVxlanMarkerConfig() {
  // Turning the marker mode on reinstalls the policies. Turning it off fails this test and leaves
  // the rules as they are.
  if (vxlanMarkerConfigValid()) {
    BOTH_TRACE(4, "Vxlan marker configuration changed: reinstalling the policies");
    cleanupAndReinstallPolicies();
  }
}

// A marker rule's key holds the port of Vxlan1 whether the marker mode is on or off: a new port is written while the
// mode is off too, as a start would write it.
void DuvePostcardPolicyClientSm::updateVxlanMarkerRule() {
  if (!markerRulesStand()) {
    return;
  }
  BOTH_TRACE(4, "Rewriting the vxlan marker rules");
  // Walks a copy, whose shared pointers keep each TCAM data alive during the loop even if its
  // entry leaves the map.
  for (const auto& [key, data] : std::map(postcardTcamData_)) {
    if (!data->globalDefaultRule()) {
      data->updateVxlanMarkerRule();
    }
  }
}

// A VTI that comes complete changes nothing until one of its values does.
void DuvePostcardPolicyClientSm::handleVtiStatus(Vorin::IntfId intf) {
  const bool present = in_.postcardMounts->vtiStatusDir->vtiStatusHas(intf);
  // insert() reports true for a VTI not seen before, which ends the call. For a known one, say
  // after a change of its UDP port, it reports false and the marker rules are rewritten; a VTI
  // that has gone is forgotten and leads to the rewrite as well.
  if (present && vtiStatus_.insert(intf).second) {
    return;
  }
  if (!present) {
    vtiStatus_.erase(intf);
  }
  updateVxlanMarkerRule();
}

// ---- Sample data.

// The rules' keys match the sample bits that the sample value and mask give when the key is built: the rules that
// stand are built again, or they would keep sampling at the share of packets that was set before.
void DuvePostcardPolicyClientSm::handleSampleData() { rewriteRules("Sample data changed"); }

void DuvePostcardPolicyClientSm::rewriteRules(const char* cause) {
  // Before a start and during destruction there is nothing to rewrite; a later start builds its
  // rules from the values of that time.
  if (!initialized_ || destroying_) {
    TRACE(5, "Client Sm is not initialized or is going down");
    return;
  }
  BOTH_TRACE(4, "{}: rewriting the rules", cause);
  for (const auto& [key, data] : std::map(postcardTcamData_)) {
    if (!data->globalDefaultRule()) {
      // The cast is unchecked and relies on TCAM data that is not a global default being a
      // DuvePostcardPolicyTcamData. Another kind of data in this map would need a test of its own
      // here.
      static_cast<DuvePostcardPolicyTcamData&>(*data).rewriteRules();
    }
  }
}

}  // namespace Hardware::Duve::Mivo
