#include <algorithm>

#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/postcard/DuvePostcardPolicyAclHelper.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/postcard/DuvePostcardTelemetryMounts.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Zephlog.h"

// What the client does with the chips as a whole: the readiness of the postcard databases, the postcard sniff profile,
// FAP and port-map changes, the rewrite after a parity error, and the cleanup.

QEL_TRACE_FACILITY("DuvePostcardPolicyClientSm");

namespace Hardware::Duve::Mivo {
namespace {

using VazaVivo::Database;

/// Walked in this order wherever both databases are.
const std::set<Database> postcardTcamDatabases = {VazaVivo::dbIp4PostcardPolicy, VazaVivo::dbIp6PostcardPolicy};

constexpr U16 postcardSnoopCode = 177;
/// The snoop command of postcard copies, and their sniff profile.
constexpr U32 postcardSnoopCommand = 15;
constexpr SnifProfile postcardSnifProfile{15};
/// The destination of the copies: the snoop port of the postcard agent.
constexpr U32 postcardSnoopDestination = 48;

SchanAccel::Fapmask maskOf(FapId fapId) { return SchanAccel::Fapmask::of(SchanAccel::FapId(fapId.value()).value()); }

}  // namespace

// ---- Databases.

bool DuvePostcardPolicyClientSm::checkDbInfoReadyOnFap(Database db, FapId fap) const {
  TRACE(4, "FapId : {}, DB: {}", fap, db);
  const auto statusInterface = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface();
  if (!statusInterface->getDbInfo(db, fap)) {
    return false;
  }
  const auto& status = statusInterface->hwDuveStatus();
  const auto fapType = status ? status->fapType.get(fap) : std::nullopt;
  if (!fapType || *fapType <= fapTypeJericho) {
    return true;
  }
  return statusInterface->tcamDbStatusValidForFap(fap);
}

bool DuvePostcardPolicyClientSm::checkDbInfoReady(Database db) const {
  TRACE(4, "DB: {}", db);
  for (const FapId fap : in_.duveStatus->fapRevision.keys()) {
    if (checkDbInfoReadyOnFap(db, fap)) {
      BOTH_TRACE(4, "Postcard DB {} present in {}", db, fap);
      return true;
    }
  }
  BOTH_TRACE(2, "DB info not present in any of the linecards for {}", db);
  return false;
}

void DuvePostcardPolicyClientSm::updatePostcardDbInfoStatus() {
  TRACE(4, "updatePostcardDbInfoStatus");
  if (in_.duveStatus->fapRevision.empty()) {
    BOTH_TRACE(2, "No linecards present");
    ipv4DbPresent_ = false;
    ipv6DbPresent_ = false;
    return;
  }
  ipv4DbPresent_ = checkDbInfoReady(VazaVivo::dbIp4PostcardPolicy);
  ipv6DbPresent_ = checkDbInfoReady(VazaVivo::dbIp6PostcardPolicy);
  BOTH_TRACE(4, "Ipv4 DB ready: {}, Ipv6 DB ready: {}", ipv4DbPresent_, ipv6DbPresent_);
}

bool DuvePostcardPolicyClientSm::postcardDbInfoReady() {
  TRACE(4, "postcardDbInfoReady");
  updatePostcardDbInfoStatus();
  return ipv4DbPresent_ || ipv6DbPresent_;
}

std::map<FapId, std::set<Database>> DuvePostcardPolicyClientSm::profileDatabases() const {
  std::map<FapId, std::set<Database>> held;
  for (const FapId fap : in_.duveStatus->fapRevision.keys()) {
    auto& databases = held[fap];
    for (const Database db : postcardTcamDatabases) {
      if (checkDbInfoReadyOnFap(db, fap)) {
        databases.insert(db);
      }
    }
  }
  return held;
}

void DuvePostcardPolicyClientSm::handleTcamKeyVersion() {
  BOTH_TRACE(4, "TcamKey version: {}", in_.duveStatus->tcamKeyVersion());
  cleanupAndReinstallPolicies();
}

void DuvePostcardPolicyClientSm::cleanupAndReinstallPolicies() {
  TRACE(4, "cleanupAndReinstallPolicies");
  if (initialized_) {
    doCleanup(false);
    for (const Database db : postcardTcamDatabases) {
      in_.tcamDbManagerSm->removeDbSm(db);
    }
  }
  if (postcardDbInfoReady()) {
    doInit();
  }
}

// ---- The postcard sniff profile.

void DuvePostcardPolicyClientSm::doInitPostcardSnifActionCmds(bool enable) {
  TRACE(4, "enable: {}", enable);
  ActionCmdPostcardInfo info;
  if (enable) {
    info.prob = 1;
    info.cropEnable = true;
    info.cudType = true;
    info.ftmhBaseInfo.tmActionType = FtmhBaseInfo::tmActionSample;
    info.ftmhBaseInfo.trafficClassValid = true;
    info.ftmhBaseInfo.pphType = FtmhBaseInfo::pphTypeWithTimestamp;
    info.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, postcardSnoopDestination);
  }
  postcardSnifActions_->actionCmdIs(info);
}

void DuvePostcardPolicyClientSm::configurePostcardSnifProfile(const SchanAccel::Fapmask& fapMask, bool enable) {
  TRACE(4, "fapMask: {} enable: {}", fapMask, enable);
  const auto& status = in_.smcd->duveSystemStatus();
  if (!isFapTypeSupported(*status, fapTypeJericho2)) {
    TRACE(5, "J2 FAPs not present. Skipping snif profile programming. enable: {}", enable);
    return;
  }
  // A Jericho2 FAP that came after the start has no sniff entities yet.
  createSnifEntities();
  doInitPostcardSnifActionCmds(enable);
  const auto cmds = SchanAccel::schanCmdsFactory();
  cmds->cmdEnq(snoopCodeToCmdWriteCmdFactory(fapMask, status, postcardSnoopCode, enable ? postcardSnoopCommand : 0));
  const TableIndex index{postcardSnifActions_->snifType(), postcardSnifProfile.value()};
  postcardSnifActionTable_->writeCmds(cmds, index, fapMask);
  cmds->cmdEnq(ihbSnifActProfileWriteCmdFactory(fapMask, status, postcardSnifActions_->snifType(), postcardSnifProfile,
                                                enable ? postcardSnifActions_->actionCmd().prob : 0));
  postcardSnifSysHeaderInfoTable_->writeCmds(cmds, index, fapMask);
  Duve::cmdBatchEnqHelper(in_.tcamWriter->cmdRingConfig(), cmds);
  snifProfileProgrammed_ = enable;
  snifProfileFaps_ |= fapMask & getSystemFapmask(*status);
}

void DuvePostcardPolicyClientSm::rewriteSnifProfile() {
  TRACE(4, "rewriteSnifProfile fapMask: {}", snifProfileFaps_);
  if (!snifProfileFaps_.empty()) {
    configurePostcardSnifProfile(SchanAccel::Fapmask(snifProfileFaps_), snifProfileProgrammed_);
  }
}

// ---- FAPs, the port map and parity.

void DuvePostcardPolicyClientSm::handleFapChange(FapId fapId, bool added) {
  TRACE(4, "fapId: {} added: {}", fapId, added);
  if (!added) {
    snifProfileFaps_.fapIdIs(fapId.value(), false);
    return;
  }
  // Up to date either way: a start writes the profile off on every FAP, initialised or not, and a FAP that comes back
  // has lost what it held.
  configurePostcardSnifProfile(maskOf(fapId), snifProfileProgrammed_);
}

void DuvePostcardPolicyClientSm::handlePortMapVersion() {
  TRACE(4, "handlePortMapVersion");
  QEL_ASSERT_AS(in_.smcd->duveSystemStatus()->portMapValid(), "smcd()->duveSystemStatus()->portMapValid()");
  if (initialized_ && !postcardDbInfoReady()) {
    doCleanup(false);
    return;
  }
  if (initialized_) {
    // A FAP that leaves, comes or changes slot can change the TCAM profile of FAPs that stay (the FAPs of a line card
    // share one), take away the last profile that holds a family's database, or bring the first. A start of the FAPs
    // now present installs each policy where the profiles let it, and none of a family that no profile holds: as
    // after a new profile, every policy is installed anew.
    const auto profiles = profileDatabases();
    const bool changed = std::ranges::any_of(profiles, [&](const auto& item) {
      const auto installed = installedProfiles_.find(item.first);
      return installed != installedProfiles_.end() && installed->second != item.second;
    });
    installedProfiles_ = profiles;
    if (changed || postcardPolicySm_->allowIpAcl() != ipv4DbPresent_ ||
        postcardPolicySm_->allowIpv6Acl() != ipv6DbPresent_) {
      BOTH_TRACE(4, "Postcard TCAM profiles changed with the FAPs: reinstalling the policies");
      cleanupAndReinstallPolicies();
      return;
    }
    updateActiveIntfColl();
    followMovedIntfs();
    return;
  }
  if (postcardDbInfoReady()) {
    doInit();
  }
}

bool DuvePostcardPolicyClientSm::handleTcamParity(FapId fapId) {
  TRACE(4, "fapId: {}", fapId);
  if (!downloadShadow(fapId)) {
    return false;
  }
  BOTH_TRACE(0, "Handling TCAM parity error on FAP: {} successful.", fapId);
  return true;
}

// Per TCAM the keys go before the actions, and the IPv4 database before the IPv6 one.
bool DuvePostcardPolicyClientSm::downloadShadow(FapId fapId) {
  TRACE(4, "FapId: {}", fapId);
  if (!initialized_) {
    TRACE(2, "PostcardTelemetry feature not configured");
    return false;
  }
  in_.tcamDbManagerSm->downloadShadow(maskOf(fapId), postcardTcamDatabases);
  ZTRACE(4, "TCAM shadow download successful on fap: {}", fapId);
  TRACE(4, "TCAM shadow download successful on fap: {}", fapId);
  return true;
}

const std::set<Database>& DuvePostcardPolicyClientSm::tcamDatabases() { return postcardTcamDatabases; }

// ---- Cleanup.

void DuvePostcardPolicyClientSm::doCleanup(bool forceClean) {
  TRACE(4, "doCleanup forceClean: {}", forceClean);
  if (!initialized_ && !forceClean) {
    TRACE(4, "ClientSm not initialized. Skipping cleanup.");
    return;
  }
  handleTimeout();
  const DuvePostcardTelemetryMounts& mounts = *in_.postcardMounts;
  for (const auto& [config, text] :
       {std::pair{mounts.ipkgvClientConfig, "IPv4"}, {mounts.ip6IpkgvClientConfig, "IPv6"}}) {
    for (const Vorin::IntfId intf : config->ipkgvConfig.keys()) {
      TRACE(9, "Removing {} IPKGV config for intf: {}", text, intf);
      config->ipkgvConfigDel(intf);
    }
  }
  std::set<DuvePostcardTcamIdAndDbType> tcams;
  const auto managerOf = [this](Database db) -> RuviVO::DbSm* {
    const auto entry = in_.dbData->dbDataEntry(db);
    return entry ? entry->dbSm().get() : nullptr;
  };
  for (const auto& [reqId, data] : postcardTcamDataPtr_) {
    const SystemTcamId tcamId = data->policyKey().tcamId;
    TRACE(9, "Deleting entry request for tcamId: {}", tcamId);
    if (RuviVO::DbSm* manager = managerOf(data->dbType())) {
      manager->cancelPendingRequest(tcamId);
      if (RuviVO::TcamReqInfo* info = manager->tcamReqInfo(tcamId)) {
        info->mayGrow = false;
      }
    }
    in_.dbData->entryRequest()->requestDel(reqId);
    tcams.insert({tcamId, data->dbType()});
  }
  for (const auto& [tcamId, db] : tcams) {
    if (RuviVO::DbSm* manager = managerOf(db)) {
      manager->banksNeededCacheIs(tcamId, manager->banksNeededFromDbInfo(tcamId));
      manager->checkForBankReturn(tcamId);
    }
  }
  for (const Database db : postcardTcamDatabases) {
    if (RuviVO::DbSm* manager = managerOf(db)) {
      manager->resetAclFeature();
      TRACE(5, "Resetting ACL feature for {}", db);
    }
  }
  for (const auto& [reqId, data] : std::map(postcardTcamDataPtr_)) {
    const Pelto::String policy = data->policyKey().policyName;
    if (const auto config = aclConfig_.find(policy); config != aclConfig_.end()) {
      freePolicyLabel(policy, config->second->aclType);
      aclConfig_.erase(config);
    }
    postcardTcamDataPtr_.erase(reqId);
    postcardTcamData_.erase(data->policyKey());
    TRACE(4, "Cleaned up policy: {}", policy);
  }
  // A policy that holds no TCAM data, on inactive interfaces only, still holds its label and configuration.
  for (const auto& [policy, config] : std::map(aclConfig_)) {
    freePolicyLabel(policy, config->aclType);
    aclConfig_.erase(policy);
    TRACE(4, "Cleaned up policy: {}", policy);
  }
  undoneReason_.clear();
  profileRefused_.clear();
  if (postcardPolicySm_) {
    postcardPolicySm_->cleanup();
    postcardPolicySm_->initializedIs(false);
    postcardPolicySm_->allowL2IntfIs(false);
    postcardPolicySm_->allowIpAclIs(false);
    postcardPolicySm_->allowIpv6AclIs(false);
    TRACE(4, "PolicySm cleanup done.");
  }
  // The answers go with what they answered. The policies that are still bound are answered again once they are
  // installed anew; one that went while nothing was installed, or while no agent ran, would keep its answer for ever.
  if (mounts.policyStatus) {
    mounts.policyStatus->policyDelAll();
  }
  postcardIntfDelAll();
  in_.aclHelper->activeIntf()->intfDelAll();
  initialized_ = false;
  QEL_ASSERT_AS(postcardTcamData_.empty(), "postcardTcamDatas() == 0");
  QEL_ASSERT_AS(postcardTcamDataPtr_.empty(), "postcardTcamDataPtrs() == 0");
  QEL_ASSERT_AS(freeLabelBmap_ == 0x7, "freeLabelBmap() == 0x7");
  QEL_ASSERT_AS(freeLabelBmapIp6_ == 0x7, "freeLabelBmapIp6() == 0x7");
  QEL_ASSERT_AS(aclConfig_.empty(), "aclConfigs() == 0");
  TRACE(4, "Client SM cleanup done");
}

}  // namespace Hardware::Duve::Mivo
