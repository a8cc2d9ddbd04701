#pragma once

#include "DuveMivo/postcard/DuvePostcardPolicyTypes.h"
#include "platform/duve/Fapmask.h"
#include "platform/framework/Bitmap.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Timer.h"

// clang-format off
namespace Qel { struct Clock; struct Dir; }
namespace VazaVivo { struct GrantStatus; struct TcamRequestDir; }
namespace Hardware::Duve { struct FapPortData; struct FapRevMajorList; class SharedHwShadow; struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

class DuvePostcardPolicyAclHelper;
class DuvePostcardSamplePolicySm;
struct DuvePostcardTelemetryMounts;
class MivoTcamDbManagerSm;
struct MivoStatus;
struct PostcardActionCmds;
class PostcardSnifActionHwTable;
class PostcardSnifSysHeaderInfoHwTable;

/// Turns the rules client's postcard policies into TCAM rules on the Jericho and Jericho2 FAPs. Each policy gets one
/// of three labels of its family; on every TCAM that serves its active interfaces it gets an entry for each rule, and
/// each TCAM a default entry for each family; its interfaces get its label from the label service. Packets that a rule
/// samples carry snoop code 177, which the postcard sniff profile copies. Each event of the rules client is answered
/// once the labels of its interfaces are confirmed, or when it fails, or after 300 seconds.
///
/// It starts once a postcard database is ready and the postcard agent runs. A change of the TCAMs' key layout, or a
/// VXLAN configuration whose marker mode is on, removes everything and installs it again; so does a start after a
/// cleanup. A change of the sample value or mask, a VXLAN configuration that otherwise comes or goes, and a new port
/// of Vxlan1 rewrite the rules that stand, in place.
///
/// DuvePostcardPolicyClientSm.cpp has the life cycle and the policy events; PostcardInstall.cpp the installation on
/// interfaces, the labels and the entry requests; PostcardHardware.cpp the databases, the sniff profile, the FAP and
/// port-map changes and the cleanup.
class DuvePostcardPolicyClientSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const NoxPostcardTelemetry::PostcardTelemetryRulesClientSmConfig> clientConfig;
    Pelto::Ptr<NoxPostcardTelemetry::PostcardTelemetryRulesClientSmStatus> clientStatus;
    Pelto::Ptr<DuvePostcardPolicyAclHelper> aclHelper;
    Pelto::Ptr<const DuvePostcardTelemetryMounts> postcardMounts;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<SharedHwShadow> sharedHwShadow;
    Pelto::Ptr<DbData> dbData;
    Pelto::Ptr<const VazaVivo::GrantStatus> tcamGrantStatus;
    Pelto::Ptr<VazaVivo::TcamRequestDir> tcamRequestDir;
    Pelto::Ptr<TcamWriter> tcamWriter;
    Pelto::Ptr<const MivoStatus> duveMivoStatus;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<const Qel::Clock> clock;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<MivoTcamDbManagerSm> tcamDbManagerSm;

    QEL_FIELDS(clientConfig, clientStatus, aclHelper, postcardMounts, duveStatus, smcd, sharedHwShadow, dbData,
               tcamGrantStatus, tcamRequestDir, tcamWriter, duveMivoStatus, fapRevMajorList, clock, fapPortData,
               tcamDbManagerSm);
  };

  explicit DuvePostcardPolicyClientSm(Inputs inputs);
  ~DuvePostcardPolicyClientSm() override;

  const Inputs& inputs() const { return in_; }
  const Pelto::Ptr<const FapRevMajorList>& fapRevMajorList() const { return in_.fapRevMajorList; }

  // What the port-map helper and the recovery call.
  void handleFapChange(FapId fapId, bool added);
  void handlePortMapVersion();
  /// True when the client wrote its databases on the FAP again: only while it is initialized.
  bool handleTcamParity(FapId fapId);
  /// Writes the sniff profile again, as it stands, on the FAPs that hold it: after a fault in the tables of the sniff
  /// action commands.
  void rewriteSnifProfile();
  /// The databases of the client's entries, in the order in which it walks them.
  static const std::set<VazaVivo::Database>& tcamDatabases();

  // The state, for the recovery and the tests.
  bool initialized() const { return initialized_; }
  bool ipv4DbPresent() const { return ipv4DbPresent_; }
  bool ipv6DbPresent() const { return ipv6DbPresent_; }
  bool snifProfileProgrammed() const { return snifProfileProgrammed_; }
  U8 freeLabelBmap() const { return freeLabelBmap_; }
  U8 freeLabelBmapIp6() const { return freeLabelBmapIp6_; }
  U8 policyLabel(const Pelto::String& policy) const;
  U8 postcardIntfRefCount(Vorin::IntfId intf) const;
  Pelto::Ptr<DuvePostcardPolicyTcamDataCommon> postcardTcamData(const DuvePostcardPolicyKey& key) const;
  const std::map<DuvePostcardPolicyKey, Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>>& postcardTcamDatas() const {
    return postcardTcamData_;
  }
  const std::map<U32, Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>>& postcardTcamDataPtrs() const {
    return postcardTcamDataPtr_;
  }
  std::size_t aclConfigs() const { return aclConfig_.size(); }
  const Pelto::Ptr<DuvePostcardHwStatus>& hwStatus() const { return hwStatus_; }
  const Pelto::Ptr<DuvePostcardSamplePolicySm>& postcardPolicySm() const { return postcardPolicySm_; }
  U32 timeoutLimit() const { return timeoutLimit_; }
  /// TCAM ids by FAP, for whoever reads the client's attributes; the client itself neither fills nor reads it.
  const std::map<FapId, Ruk::IdSet>& fapToTcamIdSet() const { return fapToTcamIdSet_; }
  void fapToTcamIdSetIs(FapId fap, Ruk::IdSet tcamIds) { fapToTcamIdSet_[fap] = std::move(tcamIds); }
  /// The set it held; an empty one if there was none.
  Ruk::IdSet fapToTcamIdSetDel(FapId fap) {
    const auto node = fapToTcamIdSet_.extract(fap);
    return node ? node.mapped() : Ruk::IdSet();
  }
  void fapToTcamIdSetDelAll() { fapToTcamIdSet_.clear(); }

  // Interfaces.
  void postcardIntfIs(Vorin::IntfId intf);
  void postcardIntfDel(Vorin::IntfId intf);
  void postcardIntfDelAll();
  void updateActiveIntfColl();
  /// An interface that left while the current event waits for its programming is given up.
  void dropPendingIntf(Vorin::IntfId intf);

  // Entries.
  void handleEntryReply(U32 id);
  Pelto::Ptr<DuvePostcardPolicyTcamDataGlobalDefault> createTcamDataGlobalDefault(const DuvePostcardPolicyKey& key,
                                                                                  Vorin::IntfId intf,
                                                                                  Acl::AclType aclType);
  void maybeInstallGlobalDefaultEntry(SystemTcamId tcamId, Vorin::IntfId intf, Acl::AclType aclType);
  void maybeCleanupGlobalDefaultEntry(SystemTcamId tcamId, Vorin::IntfId intf, Acl::AclType aclType);
  Pelto::Ptr<DuvePostcardPolicyTcamData> createTcamData(const DuvePostcardPolicyKey& key,
                                                        const Pelto::Ptr<const DuvePostcardAclConfig>& aclConfig,
                                                        Vorin::IntfId intf);

  // Policies.
  void doCleanupPolicyOnFailure(const Pelto::String& policy);
  DuvePostcardPolicyRetCode allocatePolicyLabel(const Pelto::String& policy, Acl::AclType aclType);
  void freePolicyLabel(const Pelto::String& policy, Acl::AclType aclType);
  void updatePdProgrammingStatus(const Pelto::String& policy, DuvePostcardPolicyRetCode code,
                                 const Pelto::String& reason);
  void handleIpkgvStatus(Vorin::IntfId intf);
  /// The client runs, on a switch whose policies have marker rules.
  bool markerRulesStand() const;
  bool vxlanMarkerConfigValid() const;
  void handleVxlanMarkerConfig();
  void updateVxlanMarkerRule();
  /// rcInProgress, rcFail, or rcSuccess where the interface's TCAM profile cannot hold the policy, which it refuses
  /// there at once.
  DuvePostcardPolicyRetCode installPolicy(const Pelto::String& policy, const Pelto::Ptr<DuvePostcardAclConfig>& config,
                                          Vorin::IntfId intf);
  /// Whether the TCAM profile of the FAP of `tcamId` holds the database of the family.
  bool profileHolds(Acl::AclType aclType, SystemTcamId tcamId) const;
  void uninstallPolicy(const Pelto::String& policy, Vorin::IntfId intf);
  /// Counts `intf` among the users of the policy's entries on `tcamId`, asking for them if the policy has none there.
  DuvePostcardPolicyRetCode joinTcamData(const Pelto::String& policy,
                                         const Pelto::Ptr<const DuvePostcardAclConfig>& config, Vorin::IntfId intf,
                                         SystemTcamId tcamId);
  /// Takes `intf` out of them; its label stays.
  void leaveTcamData(DuvePostcardPolicyTcamData& data, Vorin::IntfId intf);
  /// Each interface whose TCAM the port map has changed takes its policies' entries to its TCAM.
  void followMovedIntfs();
  /// Makes the policy's answer no longer say that a TCAM profile refuses it.
  void answerProfileRefusalGone(const Pelto::String& policy);
  /// Whether the policy's published answer says that a failure took it off an interface, and no event of it awaits
  /// its answer: a profile's refusal leaves that answer as it stands.
  bool answeredTakenOff(const Pelto::String& policy) const;
  Pelto::Ptr<DuvePostcardAclConfig> createPdAclConfig(const Pelto::String& policy);
  void createPolicy(const Pelto::String& policy);
  void deletePolicy(const Pelto::String& policy);
  void updatePolicy(const Pelto::String& policy);
  void updatePolicyOnIntf(const Pelto::String& policy, Vorin::IntfId intf);
  /// Installs the policy again on the active interfaces of the event that it is bound to and that no TCAM data of it
  /// holds, but `eventIntf`.
  void installWhereTakenOff(const Pelto::String& policy, const Pelto::Ptr<DuvePostcardAclConfig>& config,
                            Vorin::IntfId eventIntf);
  bool policyHolds(const Pelto::String& policy, Vorin::IntfId intf) const;
  void handleAclConfig();

  // Databases.
  void cleanupAndReinstallPolicies();
  void handleTcamKeyVersion();
  bool checkDbInfoReadyOnFap(VazaVivo::Database db, FapId fap) const;
  bool checkDbInfoReady(VazaVivo::Database db) const;
  void updatePostcardDbInfoStatus();
  bool postcardDbInfoReady();
  /// The postcard databases that the TCAM profile of each FAP of the system holds.
  std::map<FapId, std::set<VazaVivo::Database>> profileDatabases() const;

  // Cleanup, recovery, sniff profile.
  void doCleanup(bool forceClean);
  bool downloadShadow(FapId fapId);
  void handleTimeout();
  void configurePostcardSnifProfile(const SchanAccel::Fapmask& fapMask, bool enable);
  void doInitPostcardSnifActionCmds(bool enable);
  void doInit();

 private:
  void handleInitialized();
  void handlePostcardAgentStatus();
  void handleVtiStatus(Vorin::IntfId intf);
  void handleSampleData();
  /// Writes every programmed policy's rules again where they stand, from what their keys and actions are built of now.
  void rewriteRules(const char* cause);
  void watchEntryReply();
  void watchPolicyConfig();
  void createSnifEntities();

  bool postcardAgentRunning() const;
  SystemTcamId tcamIdOf(Vorin::IntfId intf) const;
  /// The current event's ACL configuration; null if it has none.
  Pelto::Ptr<const NoxPostcardTelemetry::PostcardTelemetryAclConfig> eventAclConfig() const;
  Pelto::String eventPolicyName() const;
  bool timeoutArmed() const { return timeout_.timeMin() != Qel::endOfTime; }
  void disarmTimeout() { timeout_.timeMinIs(Qel::endOfTime); }
  /// Makes the event's answer say that the interface's TCAM profile cannot hold the policy.
  void refuseUnsupported(const Pelto::String& policy, Acl::AclType aclType, Vorin::IntfId intf, SystemTcamId tcamId);
  /// Why the TCAM service refused entries.
  enum class Refusal : U8 { resourcesFull, notInProfile };
  /// What a refusal of the entries of `data` undoes, and the policies that it fails.
  std::set<Pelto::String> refuseEntries(const Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>& data,
                                        const Pelto::String& eventPolicy, Refusal refusal);
  /// Takes each policy whose label the service failed on `intf` off it, where no event waits for the label.
  void refuseFailedLabels(Vorin::IntfId intf);
  /// Makes the published answers of the policies that a refusal took off interfaces say `reason`; true if an event of
  /// one of them still awaits its answer, and must fail.
  bool answerTakenOff(const std::set<Pelto::String>& failed, const Pelto::String& eventPolicy,
                      const Pelto::String& reason);
  /// Files a request for `count` entries; false if it was not filed.
  bool requestEntries(const Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>& data, U32 count);
  /// The policy's TCAM data that serves the interface, wherever the interface is now.
  Pelto::Ptr<DuvePostcardPolicyTcamDataCommon> tcamDataServing(const Pelto::String& policy, Vorin::IntfId intf) const;

  const Inputs in_;
  bool ipv4DbPresent_ = false;
  bool ipv6DbPresent_ = false;
  /// What profileDatabases() gave when the policies were last installed, or the port map last changed.
  std::map<FapId, std::set<VazaVivo::Database>> installedProfiles_;
  std::map<Vorin::IntfId, U8> postcardIntfRefCount_;
  std::map<DuvePostcardPolicyKey, Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>> postcardTcamData_;
  std::map<Pelto::String, Pelto::Ptr<DuvePostcardAclConfig>> aclConfig_;
  std::map<U32, Pelto::Ptr<DuvePostcardPolicyTcamDataCommon>> postcardTcamDataPtr_;
  std::map<FapId, Ruk::IdSet> fapToTcamIdSet_;
  std::map<Pelto::String, U8> policyLabel_;
  /// Policies that a failure undid while the rules client still holds them, with the failure's reason: an interface
  /// that it adds to one later is refused for the same reason.
  std::map<Pelto::String, Pelto::String> undoneReason_;
  /// The bound interfaces of each policy that their FAP's TCAM profile refused (refuseUnsupported, or the TCAM service
  /// for its profile), until the binding goes: one that the port map moves to a FAP whose profile holds the policy's
  /// database holds it there.
  std::map<Pelto::String, std::set<Vorin::IntfId>> profileRefused_;
  /// The interfaces that the interface event being answered takes its policy back to (installWhereTakenOff).
  std::set<Vorin::IntfId> takenBackIntf_;
  U8 freeLabelBmap_ = 0x7;
  U8 freeLabelBmapIp6_ = 0x7;
  Pelto::Ptr<DuvePostcardHwStatus> hwStatus_;
  /// The VTIs whose status the marker rules have seen.
  std::set<Vorin::IntfId> vtiStatus_;
  Pelto::Ptr<DuvePostcardSamplePolicySm> postcardPolicySm_;
  const U32 timeoutLimit_ = 300;
  Pelto::Ptr<PostcardActionCmds> postcardSnifActions_;
  Pelto::Ptr<PostcardSnifActionHwTable> postcardSnifActionTable_;
  Pelto::Ptr<PostcardSnifSysHeaderInfoHwTable> postcardSnifSysHeaderInfoTable_;
  bool snifProfileProgrammed_ = false;
  /// The FAPs that hold the sniff profile, enabled or cleared: each change writes every FAP, and a FAP that comes
  /// while the client is initialized gets it as it stands, so that all of them hold the same.
  SchanAccel::Fapmask snifProfileFaps_;
  bool destroying_ = false;
  bool initialized_ = false;
  /// Watches the entry reply that `dbData` holds now.
  Pelto::Ptr<Qel::Reactor> entryReplyWatcher_;
  /// Watches the VXLAN configuration that the policy configuration holds now.
  Pelto::Ptr<Qel::Reactor> vxlanConfigWatcher_;
  Ruk::Timer timeout_;
};

}  // namespace Hardware::Duve::Mivo
