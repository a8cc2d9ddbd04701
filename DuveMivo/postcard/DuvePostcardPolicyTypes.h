#pragma once

#include "platform/duve/tcam/RuviVO.h"
#include "platform/entities/Acl.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"
#include "platform/nox/NoxPostcardTelemetry.h"

// clang-format off
namespace Hardware::Duve::Ipkgv { struct IpkgvClientConfig; struct IpkgvClientStatus; }
namespace Hardware::Duve::ZavaRurera { class TcamHwAction; class TcamHwEntry; }
namespace PostcardTelemetry { struct PolicyConfig; }
namespace Vxlan { struct VtiStatusDir; }
// clang-format on

// The postcard policies as the hardware takes them: each rule a TCAM entry on every TCAM that serves the policy's
// interfaces, matched by the policy's label, which the interfaces are given.

namespace Hardware::Duve::Mivo {

struct DbData;
class DuveMivoCommonData;
class TcamWriter;

/// The TCAM data of a policy on one TCAM; for a global default entry the policy name is "*" and the ACL type's name.
struct DuvePostcardPolicyKey {
  Pelto::String policyName;
  SystemTcamId tcamId;

  QEL_FIELDS(policyName, tcamId);
  auto operator<=>(const DuvePostcardPolicyKey&) const = default;
  explicit operator bool() const { return !policyName.empty() || tcamId.valid(); }
};

/// A database on a TCAM. They order by TCAM, then database.
struct DuvePostcardTcamIdAndDbType {
  SystemTcamId tcamId;
  VazaVivo::Database dbType = VazaVivo::dbNone;

  QEL_FIELDS(tcamId, dbType);
  auto operator<=>(const DuvePostcardTcamIdAndDbType&) const = default;
};

enum DuvePostcardPolicyRetCode : U8 { rcSuccess = 0, rcInProgress = 1, rcFail = 2 };
Pelto::String enumName(DuvePostcardPolicyRetCode code);

enum DuvePostcardTcamEntryStatus : U8 {
  notAllocated = 0,
  allocFailed = 1,
  allocInProgress = 2,
  allocSuccess = 3,
  hwProgrammed = 4,
};
Pelto::String enumName(DuvePostcardTcamEntryStatus status);

/// The outcome of the rules client's event that is being handled.
struct DuvePostcardHwStatus : Qel::Entity {
  QEL_ENTITY(DuvePostcardHwStatus);
  QEL_ATTR(NoxPostcardTelemetry::PostcardTelemetryRulesClientSmStatusType, status);
  QEL_ATTR(Pelto::String, verboseStatus);
  /// The interfaces whose label is not confirmed yet.
  QEL_SET(Vorin::IntfId, programmingPendingIntf);
};

/// A rule's match, with the two kinds of rule that the hardware adds, and the sample bits that a key compares.
class DuvePostcardRuleFilter : public NoxPostcardTelemetry::RuleFilter {
 public:
  bool udpChecksumZeroRule = false;
  bool vxlanMarkerRule = false;

  /// The checksum bits that a sampled packet carries, and which of them count.
  U16 l4Checksum() const;
  U16 l4ChecksumMask() const;
  /// The same of the IPv4 identification: a UDP packet without checksum is sampled by it.
  U16 ipv4Id() const;
  U16 ipv4IdMask() const;
  /// Whether the rule has sample bits to compare at all.
  bool isSampleRateValid() const;
};

struct DuvePostcardRuleConfig : Pelto::Node {
  explicit DuvePostcardRuleConfig(Pelto::String ruleName) : name(std::move(ruleName)) {}

  /// Made empty on first use.
  const Pelto::Ptr<DuvePostcardRuleFilter>& ruleFilterIs();
  const Pelto::Ptr<NoxPostcardTelemetry::RuleAction>& ruleActionIs();
  /// The rule's filter and action; a rule without an action leaves this one's as it is.
  void copy(const NoxPostcardTelemetry::RuleConfig& rule);

  const Pelto::String name;
  Pelto::Ptr<DuvePostcardRuleFilter> ruleFilter;
  Pelto::Ptr<NoxPostcardTelemetry::RuleAction> ruleAction;
};

/// The agent's copy of a policy: its rules by the index of their TCAM entries, from 0.
struct DuvePostcardAclConfig : Pelto::Node {
  explicit DuvePostcardAclConfig(Pelto::String name) : aclConfigKey(std::move(name)) {}

  Pelto::Ptr<const DuvePostcardRuleConfig> ruleByIndex(U32 index) const;
  /// A null rule removes the index.
  void ruleByIndexIs(U32 index, Pelto::Ptr<DuvePostcardRuleConfig> rule);

  const Pelto::String aclConfigKey;
  Acl::AclType aclType = Acl::aclTypeIpv4;
  std::map<U32, Pelto::Ptr<DuvePostcardRuleConfig>> rules;
};

/// The entries that one request of the policy client asks for, and the place the entry manager gave them. A policy has
/// one on each TCAM that serves it; each TCAM has one global default entry for each ACL type.
class DuvePostcardPolicyTcamDataCommon : public Pelto::Node {
 public:
  DuvePostcardPolicyTcamDataCommon(DuvePostcardPolicyKey policyKey, Pelto::Ptr<const DuveMivoCommonData> smcd,
                                   Pelto::Ptr<DbData> dbData, VazaVivo::Database dbType,
                                   Pelto::Ptr<TcamWriter> tcamWriter, U8 policyLabel);

  virtual bool globalDefaultRule() const { return false; }
  RuviVO::DuveFeature dbFeature() const;

  /// Asks for the entries under `reqId`; false, asking nothing, if they have been asked for already.
  bool allocateEntries(U32 reqId, U32 numRules);
  /// Takes the place given; programming follows.
  void handleEntryAllocation(const RuviVO::Reply& reply);
  /// Gives the entries, or the request, back. The hardware is left as it is.
  void freeEntries();

  virtual void updateVxlanMarkerRule();
  virtual void programEntries(bool create) = 0;
  virtual Pelto::Ptr<ZavaRurera::TcamHwEntry> createKey(const Pelto::String& policyName, U32 ruleIndex,
                                                        bool encode) = 0;
  virtual Pelto::Ptr<ZavaRurera::TcamHwAction> createAction(U32 ruleIndex) = 0;
  /// The one entry of a global default.
  void programGlobalEntry(bool create);

  const DuvePostcardPolicyKey& policyKey() const { return policyKey_; }
  VazaVivo::Database dbType() const { return dbType_; }
  U8 policyLabel() const { return policyLabel_; }
  const std::set<Vorin::IntfId>& intfSet() const { return intfSet_; }
  /// Whether the interface was not in the set.
  bool intfSetIs(Vorin::IntfId intf) { return intfSet_.insert(intf).second; }
  bool intfSetDel(Vorin::IntfId intf) { return intfSet_.erase(intf) != 0; }
  void intfSetDelAll() { intfSet_.clear(); }
  DuvePostcardTcamEntryStatus entryStatus() const { return entryStatus_; }
  U32 numRulesProgrammed() const { return numRulesProgrammed_; }
  /// The blocks granted, in order; empty unless allocated.
  const RuviVO::Entries& entries() const { return entries_; }
  U32 reqId() const { return reqId_; }

 protected:
  /// Whether programming (or, without `create`, cleaning up) may go on; traces why not.
  bool programmingAllowed(bool create) const;
  /// An entry that matches nothing.
  Pelto::Ptr<ZavaRurera::TcamHwEntry> invalidKey() const;
  /// Writes one key and action into the shadow.
  void writeShadow(const ZavaRurera::TcamHwEntry& key, const ZavaRurera::TcamHwAction* action,
                   const RuviVO::EntryBlock& block, U32 offset, bool valid);

  const DuvePostcardPolicyKey policyKey_;
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<DbData> dbData_;
  const VazaVivo::Database dbType_;
  const Pelto::Ptr<TcamWriter> tcamWriter_;
  const U8 policyLabel_;
  std::set<Vorin::IntfId> intfSet_;
  DuvePostcardTcamEntryStatus entryStatus_ = notAllocated;
  U32 numRulesProgrammed_ = 0;
  RuviVO::Entries entries_;
  U32 reqId_ = 0;
};

/// The entries of a policy's rules on one TCAM, and the label of its interfaces there.
class DuvePostcardPolicyTcamData : public DuvePostcardPolicyTcamDataCommon {
 public:
  DuvePostcardPolicyTcamData(DuvePostcardPolicyKey policyKey, Pelto::Ptr<const DuveMivoCommonData> smcd,
                             Pelto::Ptr<DbData> dbData, VazaVivo::Database dbType, Pelto::Ptr<TcamWriter> tcamWriter,
                             U8 policyLabel, Pelto::Ptr<Ipkgv::IpkgvClientConfig> ipkgvClientConfig,
                             Pelto::Ptr<const Ipkgv::IpkgvClientStatus> ipkgvClientStatus,
                             Pelto::Ptr<const PostcardTelemetry::PolicyConfig> policyConfig,
                             Pelto::Ptr<const Vxlan::VtiStatusDir> vtiStatusDir);

  void updateVxlanMarkerRule() override;
  void programEntries(bool create) override;
  /// Writes the keys and actions of the programmed rules afresh, where they are: what they are built from changed.
  /// Neither the labels nor the entries' place change.
  void rewriteRules();
  Pelto::Ptr<ZavaRurera::TcamHwEntry> createKey(const Pelto::String& policyName, U32 ruleIndex, bool encode) override;
  Pelto::Ptr<ZavaRurera::TcamHwAction> createAction(U32 ruleIndex) override;

  Pelto::Ptr<ZavaRurera::TcamHwEntry> createVxlanMarkerRuleKey(const Pelto::String& policyName,
                                                               const Pelto::String& ruleName, U32 ruleIndex,
                                                               bool encode);
  Pelto::Ptr<ZavaRurera::TcamHwAction> createSampleAction() const;

  void programAclLabel(Vorin::IntfId intf, bool valid);
  void programAclLabelAll(bool valid);
  /// Whether the interface's label is this policy's.
  bool aclLabelWritten(Vorin::IntfId intf) const;

  const Pelto::Ptr<const DuvePostcardAclConfig>& aclConfig() const { return aclConfig_; }
  void aclConfigIs(Pelto::Ptr<const DuvePostcardAclConfig> aclConfig) { aclConfig_ = std::move(aclConfig); }
  bool markerRuleValid() const { return markerRuleValid_; }
  U16 vxlanUdpDstPort() const { return vxlanUdpDstPort_; }

 private:
  const DuvePostcardRuleConfig& rule(U32 ruleIndex) const;
  /// Writes each rule into the entries granted (valid: its key and action, else an entry that matches nothing), block
  /// by block; the number of rules written.
  U32 writeRules(bool valid);

  const Pelto::Ptr<Ipkgv::IpkgvClientConfig> ipkgvClientConfig_;
  const Pelto::Ptr<const Ipkgv::IpkgvClientStatus> ipkgvClientStatus_;
  const Pelto::Ptr<const PostcardTelemetry::PolicyConfig> policyConfig_;
  const Pelto::Ptr<const Vxlan::VtiStatusDir> vtiStatusDir_;
  Pelto::Ptr<const DuvePostcardAclConfig> aclConfig_;
  bool markerRuleValid_ = false;
  U16 vxlanUdpDstPort_ = 0;
};

/// The entry of a TCAM that matches, by label 0, the packets of its interfaces that no policy's rule takes.
class DuvePostcardPolicyTcamDataGlobalDefault : public DuvePostcardPolicyTcamDataCommon {
 public:
  using DuvePostcardPolicyTcamDataCommon::DuvePostcardPolicyTcamDataCommon;

  bool globalDefaultRule() const override { return true; }
  void programEntries(bool create) override;
  Pelto::Ptr<ZavaRurera::TcamHwEntry> createKey(const Pelto::String& policyName, U32 ruleIndex, bool encode) override;
  Pelto::Ptr<ZavaRurera::TcamHwAction> createAction(U32 ruleIndex) override;
};

/// The key compiler. The key of `entry` gets `value` under `mask` in the qualifier's bits, as its database lays them
/// out; a qualifier that the key lacks is left out, and reported if there was something to match.
void doCompileKey(const Pelto::String& policyName, const Pelto::String& ruleName, ZavaRurera::TcamHwEntry& entry,
                  VazaVivo::TcamQualifier qualifier, U32 value, U32 mask);

}  // namespace Hardware::Duve::Mivo
