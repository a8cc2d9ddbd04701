/*
 * Turns postcard sampling policies into TCAM entries: rule filters become keys, rule actions
 * become snoop settings, and a policy label ties the entries to interfaces. A policy object moves
 * through entryStatus_: allocateEntries asks for space, handleEntryAllocation stores the granted
 * blocks, programEntries(true) writes them, programEntries(false) invalidates them and freeEntries
 * gives them back. Keys and actions go to the writer's shadow copy first, and the writer then
 * pushes blocks from there to hardware. The helpers that fill a key go through doCompileKey, which
 * places a qualifier's bits by the layout of the entry's database.
 */
#include "DuveMivo/postcard/DuvePostcardPolicyTypes.h"

#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/entities/Classification.h"
#include "platform/entities/Ipkgv.h"
#include "platform/entities/PostcardTelemetry.h"
#include "platform/entities/Vxlan.h"
#include "platform/framework/Assert.h"
#include "platform/framework/BitStream.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuvePostcardPolicyTypes");

namespace Hardware::Duve::Mivo {
namespace {

using namespace VazaVivo;
using ZavaRurera::TcamHwAction;
using ZavaRurera::TcamHwEntry;

// Marker value in a rule filter: a filter holding it gets no protocol match at all, see
// addIpProtocolToKey.
constexpr U8 ipProtocolAny = 1;
constexpr U8 ipProtocolTcp = 6;
constexpr U8 ipProtocolUdp = 17;
// Full mask for a qualifier of any width up to 32 bits, as doCompileKey cuts the mask to the width
// that the database gives the qualifier.
constexpr U32 allOnes = 0xFFFFFFFF;
// Used for the marker rule as long as the VTI has no status to read a port from.
constexpr U16 vxlanDefaultUdpPort = 4789;
/// The snoop code that the postcard sniff profile copies.
constexpr U32 postcardSnoopCode = 177;
constexpr U32 postcardSnoopQualifier = 2048;
/// What the encapsulation of a postcard is: over VXLAN, or as an sFlow datagram.
constexpr U32 postcardEncapVxlan = 1;
constexpr U32 postcardEncapSflow = 2;
/// TCP flags in the flags byte: only SYN, RST, PSH and ACK can be matched.
constexpr U8 tcpFlagsUnmatchable = 0xE1;

const Vorin::IntfId vxlanMarkerVti("Vxlan1");

/// The qualifiers of the four words of an IPv6 address, word 0 holding its bits 127 to 96.
const std::unordered_map<TcamQualifier, int> ip6QualifierWordsFirst = {
    {qualifierIp6SrcBits127To96, 0},
    {qualifierIp6SrcBits95To64, 1},
    {qualifierIp6SrcBits63To32, 2},
    {qualifierIp6SrcBits31To0, 3},
};
const std::unordered_map<TcamQualifier, int> ip6QualifierWordsSecond = {
    {qualifierIp6DstBits127To96, 0},
    {qualifierIp6DstBits95To64, 1},
    {qualifierIp6DstBits63To32, 2},
    {qualifierIp6DstBits31To0, 3},
};

// The oldest FAP in the system decides the mode for the whole system. While there is no system
// status the answer is false, so features tied to a chip type stay off.
bool systemModeIs(const DuveMivoCommonData& smcd, FapType fapType) {
  const auto& status = smcd.duveSystemStatus();
  return status && status->oldestFapInSystem() == fapType;
}

// Picks the qualifier for the address family of the database. Only the two postcard databases are
// accepted; another type asserts rather than falling through to the IPv6 qualifier.
TcamQualifier byDatabase(Database dbType, TcamQualifier ip4, TcamQualifier ip6) {
  QEL_ASSERT_AS(dbType == dbIp4PostcardPolicy || dbType == dbIp6PostcardPolicy,
                "dbType == VazaVivo::dbIp6PostcardPolicy_", " dbType " << +dbType);
  return dbType == dbIp4PostcardPolicy ? ip4 : ip6;
}

/// An entry of the database on the TCAM's FAP. Without the database the entry has no layout, which the writer refuses.
Pelto::Ptr<TcamHwEntry> createEmptyKey(const Pelto::Ptr<const Status>& status, SystemTcamId tcamId, Database db) {
  TRACE(9, "tcamId: {} db: {}", tcamId, db);
  // Without a system status the TCAM cannot be mapped to a FAP, and the lookup runs with a default
  // FapId.
  const FapId fap = status ? systemTcamIdToFapId(*status, tcamId) : FapId();
  auto dbInfo = TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(db, fap);
  if (!dbInfo) {
    auto none = std::make_shared<TcamDbInfo>();
    none->dbTypeIs(db);
    dbInfo = std::move(none);
  }
  return ZavaRurera::tcamHwEntryFactory(std::move(dbInfo));
}

void traceEntry(const TcamHwEntry& entry) {
  TRACE(9, "entry of {} valid: {}", entry.dbInfo()->dbType(), entry.valid());
}

void addIp4PrefixesToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                         const DuvePostcardRuleFilter& filter) {
  const auto add = [&](const Vorin::IpGenPrefix& prefix, TcamQualifier qualifier, const char* which) {
    // A zero length means any address and must be skipped: the mask below would otherwise shift a
    // 32-bit value by 32, which is undefined. A prefix of the other address family is skipped too,
    // so it places no restriction on the key.
    if (prefix.len() != 0 && prefix.af() == Vorin::AddressFamily::ipv4) {
      TRACE(9, "Adding {} prefix: {} to key.", which, prefix.stringValue());
      doCompileKey(policy, rule, entry, qualifier, prefix.v4Addr(), allOnes << (32 - prefix.len()));
    }
  };
  add(filter.sourcePrefix, qualifierIp4Src, "source");
  add(filter.destinationPrefix, qualifierIp4Dst, "dest");
}

// Reads four bytes in network order as one number. Index 1 takes bytes 4 to 7, so 20 01 0d b8
// there gives 0x20010db8. The index must be 0 to 3.
U32 word(const std::array<U8, 16>& bytes, int index) {
  const auto at = static_cast<std::size_t>(4 * index);
  return U32{bytes[at]} << 24 | U32{bytes[at + 1]} << 16 | U32{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Sets the first len bits, counting from the top bit of byte 0. A length of 20 gives 0xFF, 0xFF,
// 0xF0 and then zeros; 0 gives an empty mask and 128 a full one. A longer length would write past
// the array, hence the assert.
std::array<U8, 16> mask6FromLen(U8 len) {
  QEL_ASSERT(len <= 128);
  std::array<U8, 16> mask{};
  for (U32 bit = 0; bit < len; ++bit) {
    mask[bit / 8] |= static_cast<U8>(0x80 >> (bit % 8));
  }
  return mask;
}

void addIp6PrefixesToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                         const DuvePostcardRuleFilter& filter) {
  const auto add = [&](const Vorin::IpGenPrefix& prefix, const std::unordered_map<TcamQualifier, int>& words) {
    if (prefix.af() != Vorin::AddressFamily::ipv6 || prefix.len() == 0) {
      return;
    }
    const auto address = prefix.v6Addr();
    const auto mask = mask6FromLen(prefix.len());
    // In the order of the qualifiers, so that what is reported does not depend on a hash.
    for (const auto& [qualifier, index] : std::map(words.begin(), words.end())) {
      // All four words are written, even those the prefix does not reach. A /48 gives the masks
      // 0xFFFFFFFF, 0xFFFF0000, 0 and 0; doCompileKey does not log a missing qualifier when its
      // mask is 0.
      doCompileKey(policy, rule, entry, qualifier, word(address, index), word(mask, index));
    }
  };
  add(filter.sourcePrefix, ip6QualifierWordsFirst);
  add(filter.destinationPrefix, ip6QualifierWordsSecond);
}

void addIpPrefixesToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                        const DuvePostcardRuleFilter& filter, Database dbType) {
  TRACE(9, "dbType : {}", dbType);
  if (dbType == dbIp4PostcardPolicy) {
    addIp4PrefixesToKey(policy, rule, entry, filter);
    return;
  }
  QEL_ASSERT_AS(dbType == dbIp6PostcardPolicy, "dbType == VazaVivo::dbIp6PostcardPolicy_", " dbType " << +dbType);
  addIp6PrefixesToKey(policy, rule, entry, filter);
}

void addIpProtocolToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                        const DuvePostcardRuleFilter& filter, Database dbType) {
  TRACE(9, "dbType : {}", dbType);
  const TcamQualifier qualifier = byDatabase(dbType, qualifierIp4Protocol, qualifierIp6Protocol);
  if (filter.ipProtocol != ipProtocolAny) {
    // The allOnes mask shrinks to the width of the protocol field, so the whole protocol number
    // has to match.
    doCompileKey(policy, rule, entry, qualifier, filter.ipProtocol, allOnes);
    TRACE(9, "Adding ip proto: {} to key.", filter.ipProtocol);
  }
}

// Requires the non-head-fragment bit to be 0, which keeps later fragments out of the rule: they
// carry no L4 header, so port, flag and checksum matches would compare payload bytes. An IPv6 key
// gets no such condition.
void addIpNonHeadFragToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                           Database dbType) {
  TRACE(9, "dbType : {}", dbType);
  if (dbType == dbIp4PostcardPolicy) {
    doCompileKey(policy, rule, entry, qualifierIp4NonHeadFragment, 0, allOnes);
  }
}

void addTcpControlFlagsToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                             const DuvePostcardRuleFilter& filter, Database dbType) {
  TRACE(9, "dbType : {}", dbType);
  const U8 flags = filter.tcpFlags;
  const U8 mask = filter.tcpFlagsMask;
  // A zero mask compares no flag, so the key is left without a flag match.
  if (mask == 0) {
    return;
  }
  // Value and mask are both tested, so a flag outside the four is caught wherever it appears. FIN
  // (0x01) or URG (0x20) in either one drops the flag match as a whole and leaves only the trace;
  // the rest of the key is still built.
  if (((flags | mask) & tcpFlagsUnmatchable) != 0) {
    BOTH_TRACE(0, "TCP control flags data: {} mask: {}. We can match only on TCP flags ACK,PSH,RST,SYN.", flags, mask);
    return;
  }
  // The four flags sit in bits 1 to 4 of the flags byte and are moved down to bits 0 to 3: SYN 1,
  // RST 2, PSH 4, ACK 8. SYN with ACK is 0x12 in the filter and becomes 0x9.
  const U32 value = (flags >> 1) & 0xF;
  const U32 compared = (mask >> 1) & 0xF;
  TRACE(9, "Adding TCP control flags ACK PSH RST SYN data: {} mask: {} to key.", value, compared);
  doCompileKey(policy, rule, entry, qualifierTcpControlFlags, value, compared);
}

void addL4PortsToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                     const DuvePostcardRuleFilter& filter, Database dbType) {
  TRACE(9, "dbType : {}", dbType);
  // The set flag decides, not the port number, so port 0 can be matched. The filter brings its own
  // mask, which lets one entry cover a range of ports aligned to a power of two.
  if (const auto& port = filter.sourcePort; port.set) {
    TRACE(9, "Adding L4 source port data: {} mask: {} to key.", port.port, port.mask);
    doCompileKey(policy, rule, entry, qualifierL4SrcPort, port.port, port.mask);
  }
  if (const auto& port = filter.destinationPort; port.set) {
    TRACE(9, "Adding L4 dest port data: {} mask: {} to key.", port.port, port.mask);
    doCompileKey(policy, rule, entry, qualifierL4DstPort, port.port, port.mask);
  }
}

// Sampling works by matching some bits of a field that varies from packet to packet. With a mask
// of 0x00FF about one packet in 256 fits the rule, provided the low byte is evenly spread. Without
// a usable sample the key gets no such condition.
void addSampleRateToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry,
                        const DuvePostcardRuleFilter& filter) {
  if (!filter.isSampleRateValid()) {
    TRACE(9, "Sample rate not valid");
    return;
  }
  if (filter.ipProtocol == ipProtocolTcp) {
    doCompileKey(policy, rule, entry, qualifierTcpChecksum, filter.l4Checksum(), filter.l4ChecksumMask());
    return;
  }
  // A UDP packet sent without a checksum has 0 in that field, so there is nothing to sample on.
  // Such a rule samples on the IPv4 identification instead, and the checksum match below then
  // demands exactly 0, as l4Checksum gives 0 and l4ChecksumMask gives 0xFFFF.
  if (filter.udpChecksumZeroRule) {
    doCompileKey(policy, rule, entry, qualifierIp4Identification, filter.ipv4Id(), filter.ipv4IdMask());
  }
  doCompileKey(policy, rule, entry, qualifierUdpChecksum, filter.l4Checksum(), filter.l4ChecksumMask());
}

// The label limits an entry to packets from interfaces that were given the same label by
// programAclLabel. It is what keeps the rules of different policies in one database apart.
void addPolicyLabelToKey(const Pelto::String& policy, const Pelto::String& rule, TcamHwEntry& entry, U8 label,
                         Database dbType) {
  TRACE(9, "Adding ACL label {} to key; dbType: {}", label, dbType);
  doCompileKey(policy, rule, entry, byDatabase(dbType, qualifierIp4AclLabel, qualifierIp6AclLabel), label, allOnes);
}

// Must come last, once the qualifiers are in the key. With encode false the entry is left
// unencoded for the caller.
void finish(TcamHwEntry& entry, bool encode) {
  traceEntry(entry);
  if (encode) {
    entry.encode();
  }
}

// Sflow encapsulation needs both the toggle and a system whose oldest FAP is a Jericho2.
bool sflowEncap(const DuveMivoCommonData& smcd) {
  return VeskToggles::getToggleState("PostcardTelemetryCommon.json", "J2PostcardSflow") &&
         systemModeIs(smcd, fapTypeJericho2);
}

}  // namespace

Pelto::String enumName(DuvePostcardPolicyRetCode code) {
  switch (code) {
    case rcSuccess: return "rcSuccess";
    case rcInProgress: return "rcInProgress";
    case rcFail: return "rcFail";
  }
  // Reached only by a value outside the enumeration, which is shown as its number.
  return std::to_string(code);
}

Pelto::String enumName(DuvePostcardTcamEntryStatus status) {
  switch (status) {
    case notAllocated: return "notAllocated";
    case allocFailed: return "allocFailed";
    case allocInProgress: return "allocInProgress";
    case allocSuccess: return "allocSuccess";
    case hwProgrammed: return "hwProgrammed";
  }
  return std::to_string(status);
}

QEL_DEFINE(DuvePostcardHwStatus);

// ---- The sample bits of a rule.

U16 DuvePostcardRuleFilter::l4Checksum() const {
  // Returns 0 both for a rule that samples on the IPv4 identification and for protocols other than
  // TCP and UDP. The two cases differ only in l4ChecksumMask: 0xFFFF makes the zero a real match,
  // 0 makes it no match.
  if (udpChecksumZeroRule || (ipProtocol != ipProtocolTcp && ipProtocol != ipProtocolUdp)) {
    return 0;
  }
  if (!sampleDataAndMask) {
    TRACE(9, "sampleDataAndMask invalid");
    return 0;
  }
  // Bits outside the mask are cleared, so a value of 0x1234 with a mask of 0x00FF gives 0x0034.
  return sampleDataAndMask->value() & sampleDataAndMask->mask();
}

U16 DuvePostcardRuleFilter::l4ChecksumMask() const {
  if (udpChecksumZeroRule) {
    return 0xFFFF;
  }
  if (ipProtocol != ipProtocolTcp && ipProtocol != ipProtocolUdp) {
    return 0;
  }
  if (!sampleDataAndMask) {
    TRACE(9, "sampleDataAndMask invalid");
    return 0;
  }
  return sampleDataAndMask->mask();
}

// The counterpart of l4Checksum: the sample bits go to the identification only for a zero-checksum
// rule, and to the checksum otherwise. One sample is thus never applied to both fields.
U16 DuvePostcardRuleFilter::ipv4Id() const {
  if (!udpChecksumZeroRule) {
    return 0;
  }
  if (!sampleDataAndMask) {
    TRACE(9, "sampleDataAndMask invalid");
    return 0;
  }
  return sampleDataAndMask->value() & sampleDataAndMask->mask();
}

U16 DuvePostcardRuleFilter::ipv4IdMask() const {
  if (!udpChecksumZeroRule) {
    return 0;
  }
  if (!sampleDataAndMask) {
    TRACE(9, "sampleDataAndMask invalid");
    return 0;
  }
  return sampleDataAndMask->mask();
}

bool DuvePostcardRuleFilter::isSampleRateValid() const {
  // Only when both masks are 0 is there nothing to sample on. Any other rule has at least one bit
  // to compare and still has to pass the protocol test below.
  if (ipv4IdMask() == 0 && l4ChecksumMask() == 0) {
    TRACE(9, "Checksum/Id mask zero");
    return false;
  }
  if (ipProtocol != ipProtocolTcp && ipProtocol != ipProtocolUdp) {
    TRACE(9, "Protocol neither TCP nor UDP");
    return false;
  }
  return true;
}

// ---- The agent's copy of a policy.

const Pelto::Ptr<DuvePostcardRuleFilter>& DuvePostcardRuleConfig::ruleFilterIs() {
  // Creates the filter on first use and then hands back the same object, so a later copy updates
  // it in place and holders of the pointer see the new content.
  if (!ruleFilter) {
    ruleFilter = std::make_shared<DuvePostcardRuleFilter>();
  }
  return ruleFilter;
}

const Pelto::Ptr<NoxPostcardTelemetry::RuleAction>& DuvePostcardRuleConfig::ruleActionIs() {
  if (!ruleAction) {
    ruleAction = std::make_shared<NoxPostcardTelemetry::RuleAction>();
  }
  return ruleAction;
}

void DuvePostcardRuleConfig::copy(const NoxPostcardTelemetry::RuleConfig& rule) {
  TRACE(9, "rule: {}", rule.name);
  // A rule must come with a filter, while its action is optional; createAction handles a rule
  // without one.
  QEL_ASSERT_AS(rule.ruleFilter, "rule.ruleFilter()");
  ruleFilterIs()->copy(*rule.ruleFilter);
  if (rule.ruleAction) {
    ruleActionIs()->copy(*rule.ruleAction);
  }
}

// Gives null for an index that has no rule, which callers have to check or assert on.
Pelto::Ptr<const DuvePostcardRuleConfig> DuvePostcardAclConfig::ruleByIndex(U32 index) const {
  const auto rule = rules.find(index);
  return rule == rules.end() ? nullptr : rule->second;
}

// Setting a null pointer removes the rule. The other rules keep their index, and since writeRules
// asks for 0 up to the rule count without gaps, the indexes must be contiguous again before
// programming.
void DuvePostcardAclConfig::ruleByIndexIs(U32 index, Pelto::Ptr<DuvePostcardRuleConfig> rule) {
  if (rule) {
    rules[index] = std::move(rule);
  } else {
    rules.erase(index);
  }
}

// ---- Entries: allocation and freeing.

DuvePostcardPolicyTcamDataCommon::DuvePostcardPolicyTcamDataCommon(DuvePostcardPolicyKey policyKey,
                                                                   Pelto::Ptr<const DuveMivoCommonData> smcd,
                                                                   Pelto::Ptr<DbData> dbData, Database dbType,
                                                                   Pelto::Ptr<TcamWriter> tcamWriter, U8 policyLabel)
    : policyKey_(std::move(policyKey)),
      smcd_(std::move(smcd)),
      dbData_(std::move(dbData)),
      dbType_(dbType),
      tcamWriter_(std::move(tcamWriter)),
      policyLabel_(policyLabel) {}

// Names the feature on whose behalf entries are requested. A database other than the two postcard
// ones asserts.
RuviVO::DuveFeature DuvePostcardPolicyTcamDataCommon::dbFeature() const {
  switch (dbType_) {
    case dbIp4PostcardPolicy: return RuviVO::featureIp4Postcard;
    case dbIp6PostcardPolicy: return RuviVO::featureIp6Postcard;
    default: QEL_ASSERT_AS(false, "0 && \" Unsupported dbType \"", " dbType " << +dbType_);
  }
  return RuviVO::featureNone;
}

// Starts an asynchronous allocation. True means only that the request was made; the entries arrive
// through handleEntryAllocation. An object in any state but notAllocated refuses, so freeEntries
// has to come before a second request.
bool DuvePostcardPolicyTcamDataCommon::allocateEntries(U32 reqId, U32 numRules) {
  if (entryStatus_ != notAllocated) {
    BOTH_TRACE(2, "Invalid entryStatus: {} during alloc, policy: {} , tcamId: {}", entryStatus_, policyKey_.policyName,
               policyKey_.tcamId);
    return false;
  }
  entryStatus_ = allocInProgress;
  dbData_->entryRequest()->requestIs(RuviVO::Request{.id = reqId,
                                                     .dbType = dbType_,
                                                     .feature = dbFeature(),
                                                     .tcamId = policyKey_.tcamId,
                                                     .fapPortId = FapPortId(0),
                                                     .nofEntries = numRules});
  // Kept because freeEntries withdraws the request by this id.
  reqId_ = reqId;
  return true;
}

void DuvePostcardPolicyTcamDataCommon::handleEntryAllocation(const RuviVO::Reply& reply) {
  // A reply must hold at least one block: programming a global entry and updating the marker rule
  // use the first block without looking further.
  QEL_ASSERT_AS(!reply.entries().empty(), "entryIter");
  entries_ = reply.entries();
  entryStatus_ = allocSuccess;
  TRACE(5, "policy: {} tcamId: {} first bank: {}", policyKey_.policyName, policyKey_.tcamId, entries_.front().bank);
}

// Gives the entries back by deleting the request, and does nothing if none was made. It does not
// touch the hardware: entries that are programmed must first go through programEntries(false),
// which needs both the hwProgrammed state and the blocks cleared here.
void DuvePostcardPolicyTcamDataCommon::freeEntries() {
  if (entryStatus_ == notAllocated) {
    return;
  }
  dbData_->entryRequest()->requestDel(reqId_);
  BOTH_TRACE(2, "Freed entries of request {} of policy {} on tcamId {}", reqId_, policyKey_.policyName,
             policyKey_.tcamId);
  reqId_ = 0;
  entries_.clear();
  entryStatus_ = notAllocated;
}

void DuvePostcardPolicyTcamDataCommon::updateVxlanMarkerRule() {
  // Only the data of a policy with rules has a marker rule and overrides this; a call on another
  // type is a programming error.
  QEL_ASSERT_AS(false, "updateVxlanMarkerRule should not be called for this type");
}

// ---- Programming.

bool DuvePostcardPolicyTcamDataCommon::programmingAllowed(bool create) const {
  if (create && entryStatus_ != allocSuccess) {
    BOTH_TRACE(2, "Error: TCAM entries not allocated for policy {}on tcamId {}", policyKey_.policyName,
               policyKey_.tcamId);
    return false;
  }
  if (!create && entryStatus_ != hwProgrammed) {
    BOTH_TRACE(1, "Ignoring cleanup entries, as entries were not programmed,  policy: {} tcamId: {}",
               policyKey_.policyName, policyKey_.tcamId);
    return false;
  }
  return true;
}

// A key that matches nothing, used to overwrite an entry on removal. It still needs the layout of
// the database.
Pelto::Ptr<TcamHwEntry> DuvePostcardPolicyTcamDataCommon::invalidKey() const {
  auto key = createEmptyKey(smcd_->duveSystemStatus(), policyKey_.tcamId, dbType_);
  key->validIs(false);
  return key;
}

// Changes only the writer's shadow copy; nothing reaches the chip until one of the updateHwTcam
// calls for the same block follows. A null action stands for an empty one of this database, as on
// removal.
void DuvePostcardPolicyTcamDataCommon::writeShadow(const TcamHwEntry& key, const TcamHwAction* action,
                                                   const RuviVO::EntryBlock& block, U32 offset, bool valid) {
  const TcamHwAction none(dbType_);
  tcamWriter_->updateHwShadowTcam(key, block.bank, policyKey_.tcamId, dbType_, offset);
  tcamWriter_->updateHwShadowTcamAction(action ? *action : none, block.bank, policyKey_.tcamId, dbType_, offset, valid);
}

// The writer's flags are (valid, lastBlock): the last block's flag goes first, and creating writes the action banks
// downwards, the order in which an entry becomes whole.
void DuvePostcardPolicyTcamDataCommon::programGlobalEntry(bool create) {
  if (!programmingAllowed(create)) {
    return;
  }
  // One entry is enough for the global policy, so rule index 0 and the first offset of the first
  // block are used.
  const auto key = create ? createKey(policyKey_.policyName, 0, true) : invalidKey();
  const auto action = create ? createAction(0) : nullptr;
  const RuviVO::EntryBlock& block = entries_.front();
  writeShadow(*key, action.get(), block, block.offset, create);
  // The action is written ahead of the key, so that on creation an entry that starts to match
  // already has its action in place.
  tcamWriter_->updateHwTcamActionEntryBlock(block, policyKey_.tcamId, dbType_, true, create);
  tcamWriter_->updateHwTcamEntryBlock(block, policyKey_.tcamId, dbType_);
  // Removal returns to allocSuccess, not to notAllocated: the blocks are still held and can be
  // programmed again or freed.
  entryStatus_ = create ? hwProgrammed : allocSuccess;
  numRulesProgrammed_ = create ? 1 : 0;
  TRACE(5, "tcamId: {} bank: {} offset: {} create: {}", policyKey_.tcamId, block.bank, block.offset, create);
}

void DuvePostcardPolicyTcamDataGlobalDefault::programEntries(bool create) {
  programGlobalEntry(create);
  TRACE(4, "tcamId: {} create: {}", policyKey_.tcamId, create);
}

// Spreads the rules over the granted blocks in index order and returns how many it placed, which
// is less than the rule count if the blocks are too small. With blocks of 4 entries at offsets 8
// and 0, five rules go to offsets 8 to 11 and then 0. With valid false the same walk overwrites
// the entries with invalid keys, so aclConfig_ must still hold the rules at that point.
U32 DuvePostcardPolicyTcamData::writeRules(bool valid) {
  const U32 numRules = static_cast<U32>(aclConfig_->rules.size());
  U32 next = 0;
  for (std::size_t at = 0; at < entries_.size() && next < numRules; ++at) {
    const RuviVO::EntryBlock& block = entries_[at];
    // The rule index runs on across blocks while the offset restarts at each block's own start.
    for (U32 offset = block.offset; offset < block.offset + block.nofEntries && next < numRules; ++offset, ++next) {
      const auto key = valid ? createKey(policyKey_.policyName, next, true) : invalidKey();
      const auto action = valid ? createAction(next) : nullptr;
      writeShadow(*key, action.get(), block, offset, valid);
    }
    const bool lastBlock = at + 1 == entries_.size();
    // Runs once per block, after its shadow is filled, so the hardware gets the block's rules in
    // one go.
    tcamWriter_->updateHwTcamActionEntryBlock(block, policyKey_.tcamId, dbType_, lastBlock, valid);
    tcamWriter_->updateHwTcamEntryBlock(block, policyKey_.tcamId, dbType_);
  }
  return next;
}

void DuvePostcardPolicyTcamData::programEntries(bool create) {
  if (!programmingAllowed(create)) {
    return;
  }
  const U32 numRules = static_cast<U32>(aclConfig_->rules.size());
  const U32 written = writeRules(create);
  if (create) {
    // Labels come last: packets of an interface can hit the policy only once they carry its label,
    // and by then the rules are in place. Cleanup does not take the labels away;
    // programAclLabelAll(false) does.
    programAclLabelAll(true);
  }
  entryStatus_ = create ? hwProgrammed : allocSuccess;
  numRulesProgrammed_ = create ? written : 0;
  BOTH_TRACE(4, "Policy: {} , tcamId: {} , numRules: {} , numRules programmed: {}", policyKey_.policyName,
             policyKey_.tcamId, numRules, numRulesProgrammed_);
}

void DuvePostcardPolicyTcamData::updateVxlanMarkerRule() {
  // Rewrites only the marker entry, for instance after the VXLAN port has changed, and leaves the
  // other rules as they are. The marker rule has to be rule 0, because writeRules put that one at
  // the first offset of the first block.
  if (entryStatus_ != hwProgrammed) {
    BOTH_TRACE(2, "Ignoring updates to vxlan marker rule, as the entry was not programmed,  policy: {} tcamId: {}",
               policyKey_.policyName, policyKey_.tcamId);
    return;
  }
  QEL_ASSERT_AS(!entries_.empty(), "et", "Expected entries to be populated in reply");
  const auto marker = aclConfig_->ruleByIndex(0);
  QEL_ASSERT_AS(marker, "ruleConfig", "rule not found in aclConfig");
  QEL_ASSERT_AS(
      marker->ruleFilter && marker->ruleFilter->vxlanMarkerRule, "ruleConfig->ruleFilter()->vxlanMarkerRule()",
      "Expected vxlan marker rule at index 0 for " << policyKey_.policyName << " tcamId " << policyKey_.tcamId.value());
  const auto key = createKey(policyKey_.policyName, 0, true);
  const auto action = createAction(0);
  const RuviVO::EntryBlock& block = entries_.front();
  writeShadow(*key, action.get(), block, block.offset, true);
  // Limits the hardware write to a single entry at that offset, where programming writes the whole
  // block.
  tcamWriter_->updateHwTcamActionEntries(block, policyKey_.tcamId, dbType_, block.offset, 1, true, true);
  tcamWriter_->updateHwTcamEntries(block, policyKey_.tcamId, dbType_, block.offset, 1);
  TRACE(5, "bank: {} offset: {}", block.bank, block.offset);
}

void DuvePostcardPolicyTcamData::rewriteRules() {
  if (entryStatus_ != hwProgrammed) {
    TRACE(5, "Rules of policy {} on tcamId {} not programmed: nothing to rewrite", policyKey_.policyName,
          policyKey_.tcamId);
    return;
  }
  // Builds keys and actions anew from the current configuration and writes them over the same
  // entries. Status, labels and allocation stay as they are, so the rules have to fit in the
  // blocks already held.
  writeRules(true);
  BOTH_TRACE(4, "Rewrote the rules of policy {} on tcamId {}", policyKey_.policyName, policyKey_.tcamId);
}

void DuvePostcardPolicyTcamData::programAclLabel(Vorin::IntfId intf, bool valid) {
  BOTH_TRACE(5, "intf: {} valid: {} label: {}", intf, valid, policyLabel_);
  if (valid) {
    ipkgvClientConfig_->ipkgvConfigIs(intf, policyLabel_);
  } else {
    ipkgvClientConfig_->ipkgvConfigDel(intf);
  }
}

bool DuvePostcardPolicyTcamData::aclLabelWritten(Vorin::IntfId intf) const {
  // Compares against the requested configuration that programAclLabel writes, not against
  // ipkgvClientStatus_, so it does not show what the hardware holds.
  return ipkgvClientConfig_->ipkgvConfig.get(intf) == policyLabel();
}

void DuvePostcardPolicyTcamData::programAclLabelAll(bool valid) {
  // Walks a copy of the set, so the loop stays valid if intfSet_ changes while labels are being
  // written.
  for (const Vorin::IntfId intf : std::set(intfSet_)) {
    programAclLabel(intf, valid);
  }
}

// ---- Keys.

void doCompileKey(const Pelto::String& policyName, const Pelto::String& ruleName, TcamHwEntry& entry,
                  TcamQualifier qualifier, U32 value, U32 mask) {
  // Puts one qualifier into the key and mask of an entry. If the database has no such qualifier
  // the entry is left unchanged, so it matches more widely than the rule asks; this is logged when
  // the mask shows that the field was really wanted.
  TRACE(9, "policy: {} rule: {} qualifier: {}", policyName, ruleName, qualifier);
  const auto& dbInfo = *entry.dbInfo();
  const auto info = dbInfo.qualifier(qualifier);
  if (!info) {
    BOTH_TRACE(0, "doCompileKey:Qualifier {} not present in {}", qualifier, dbInfo.dbType());
    // A database that the FAP lacks has no layout at all: its entries are refused when written.
    if (mask != 0 && !dbInfo.qualifier.empty()) {
      Qel::log(MATCH_RULE_FIELD_UNAVAILABLE, VazaVivo::stringValue(qualifier), ruleName, policyName);
    }
    return;
  }
  const U32 width = info->numberOfCopyBits();
  const U32 offset = info->keyOffset();
  // Cuts the mask to the field: a width of 8 turns allOnes into 0xFF. The test also avoids a shift
  // by 32, which is undefined for a 32-bit value.
  if (width < 32) {
    mask &= (U32{1} << width) - 1;
  }
  TRACE(9, "key={} qual={} keyOffset={} value={:#x} mask={:#x} nofCopyBits={:#x} second={}",
        reinterpret_cast<std::uintptr_t>(&entry), qualifier, offset, value, mask, width, false);
  // A value outside its mask is cut to it: matching the bits beyond would widen the entry.
  value &= mask;
  // Key and mask use the same offset and width, so each value bit lines up with the bit that says
  // whether it is compared.
  Ruk::bitStreamSet(entry.key(), offset, width, value);
  Ruk::bitStreamSet(entry.mask(), offset, width, mask);
}

const DuvePostcardRuleConfig& DuvePostcardPolicyTcamData::rule(U32 ruleIndex) const {
  // The reference that is returned stays valid only while aclConfig_ holds the rule, as the local
  // pointer ends with this call. A missing configuration, rule or filter asserts.
  const auto config = aclConfig_ ? aclConfig_->ruleByIndex(ruleIndex) : nullptr;
  QEL_ASSERT_AS(config && config->ruleFilter, "ruleConfig && \" rule not found in aclConfig \"",
                "ruleIndex " << ruleIndex);
  return *config;
}

Pelto::Ptr<TcamHwEntry> DuvePostcardPolicyTcamData::createKey(const Pelto::String& policyName, U32 ruleIndex,
                                                              bool encode) {
  TRACE(9, "ruleIndex: {} ,encode: {}", ruleIndex, encode);
  const DuvePostcardRuleConfig& config = rule(ruleIndex);
  const DuvePostcardRuleFilter& filter = *config.ruleFilter;
  // The marker rule does not use the prefixes, ports or sample bits of its filter, so it has a key
  // of its own.
  if (filter.vxlanMarkerRule) {
    return createVxlanMarkerRuleKey(policyName, config.name, ruleIndex, encode);
  }
  // The fragment bit and the TCP flags are matched only on a Jericho2 system, and the flags need
  // their toggle as well.
  const bool jericho2 = systemModeIs(*smcd_, fapTypeJericho2);
  auto entry = createEmptyKey(smcd_->duveSystemStatus(), policyKey_.tcamId, dbType_);
  entry->validIs(true);
  addIpPrefixesToKey(policyName, config.name, *entry, filter, dbType_);
  addIpProtocolToKey(policyName, config.name, *entry, filter, dbType_);
  if (jericho2) {
    addIpNonHeadFragToKey(policyName, config.name, *entry, dbType_);
  }
  if (jericho2 && VeskToggles::getToggleState("PostcardTelemetryCommon.json", "J2PostcardTcpSynAck")) {
    addTcpControlFlagsToKey(policyName, config.name, *entry, filter, dbType_);
  }
  addL4PortsToKey(policyName, config.name, *entry, filter, dbType_);
  addSampleRateToKey(policyName, config.name, *entry, filter);
  addPolicyLabelToKey(policyName, config.name, *entry, policyLabel_, dbType_);
  finish(*entry, encode);
  return entry;
}

// Without a VXLAN configuration the marker rule matches nothing.
Pelto::Ptr<TcamHwEntry> DuvePostcardPolicyTcamData::createVxlanMarkerRuleKey(const Pelto::String& policyName,
                                                                             const Pelto::String& ruleName,
                                                                             U32 ruleIndex, bool encode) {
  TRACE(5, "ruleIndex: {} , encode: {}", ruleIndex, encode);
  // The port comes from the status of Vxlan1, so a port change calls for updateVxlanMarkerRule to
  // build this key again.
  const auto vti = vtiStatusDir_ ? vtiStatusDir_->vtiStatus(vxlanMarkerVti) : nullptr;
  const U16 port = vti ? vti->udpDstPort() : vxlanDefaultUdpPort;
  const TcamQualifier protocol = byDatabase(dbType_, qualifierIp4Protocol, qualifierIp6Protocol);
  const TcamQualifier label = byDatabase(dbType_, qualifierIp4AclLabel, qualifierIp6AclLabel);
  // This call also records state: the port and validity stored here describe the key built last.
  // Without a VXLAN configuration the port goes back to 0 below.
  vxlanUdpDstPort_ = port;
  auto entry = createEmptyKey(smcd_->duveSystemStatus(), policyKey_.tcamId, dbType_);
  if (policyConfig_ && policyConfig_->vxlanConfig()) {
    TRACE(9, "Adding ACL label={} ipProto=UDP, UDP dest port: {} and vxlan marker bit to key.", policyLabel_, port);
    entry->validIs(true);
    doCompileKey(policyName, ruleName, *entry, protocol, ipProtocolUdp, allOnes);
    doCompileKey(policyName, ruleName, *entry, qualifierL4DstPort, port, allOnes);
    // The marker bit is what sets this rule apart; UDP, the VXLAN port and the label narrow it to
    // VXLAN packets from this policy's interfaces.
    doCompileKey(policyName, ruleName, *entry, qualifierVxlanMarker, 1, allOnes);
    doCompileKey(policyName, ruleName, *entry, label, policyLabel_, allOnes);
    markerRuleValid_ = true;
  } else {
    TRACE(9, "Vxlan marker mode not present, invalidating the marker rule");
    entry->validIs(false);
    markerRuleValid_ = false;
    vxlanUdpDstPort_ = 0;
  }
  finish(*entry, encode);
  return entry;
}

Pelto::Ptr<TcamHwEntry> DuvePostcardPolicyTcamDataGlobalDefault::createKey(const Pelto::String& policyName,
                                                                           U32 ruleIndex, bool encode) {
  TRACE(5, "ruleIndex: {} , encode: {}", ruleIndex, encode);
  auto entry = createEmptyKey(smcd_->duveSystemStatus(), policyKey_.tcamId, dbType_);
  entry->validIs(true);
  // The label is the only condition, so the entry takes any packet that carries it. The rule index
  // plays no part, and "default" serves as the rule name in messages.
  addPolicyLabelToKey(policyName, "default", *entry, policyLabel_, dbType_);
  finish(*entry, encode);
  return entry;
}

// ---- Actions.

Pelto::Ptr<TcamHwAction> DuvePostcardPolicyTcamData::createAction(U32 ruleIndex) {
  const DuvePostcardRuleConfig& config = rule(ruleIndex);
  auto action = ZavaRurera::tcamHwActionFactory(dbType_);
  if (!config.ruleAction) {
    TRACE(5, "Rule at index {} has no action. Returning.", ruleIndex);
    // An empty action still belongs to a valid entry: the packet matches the rule but is not
    // snooped.
    return action;
  }
  // Sample is the only action looked at here; a rule with other actions ends up with the empty
  // action below.
  if (config.ruleAction->action.contains(NoxPostcardTelemetry::RuleAction::sample)) {
    TRACE(5, "Rule at index {} has sample as action.", ruleIndex);
    return createSampleAction();
  }
  // A marker rule that does not sample would match marked packets without producing a postcard, so
  // it must not get here.
  QEL_ASSERT_AS(!config.ruleFilter->vxlanMarkerRule, "sampleActionPresent",
                "Expected sample action to be present for the vxlan marker rule");
  return action;
}

Pelto::Ptr<TcamHwAction> DuvePostcardPolicyTcamData::createSampleAction() const {
  auto action = ZavaRurera::tcamHwActionFactory(dbType_);
  const bool sflow = sflowEncap(*smcd_);
  action->fieldIs(actionSnoopEnable, 1);
  action->fieldIs(actionSnoopCode, postcardSnoopCode);
  action->fieldIs(actionSnoopStrength, 1);
  action->fieldIs(actionSnoopQualifier, postcardSnoopQualifier);
  if (sflow) {
    action->fieldIs(actionSflowSample, 0);
  }
  // VXLAN wins over sFlow when both are possible. With neither, the encapsulation field keeps the
  // value that the factory gave it.
  if (VeskToggles::getToggleState("Duve.json", "J2PostcardVxlanEncap") && policyConfig_ &&
      policyConfig_->vxlanConfig()) {
    action->fieldIs(actionPostcardEncap, postcardEncapVxlan);
  } else if (sflow) {
    action->fieldIs(actionPostcardEncap, postcardEncapSflow);
  }
  return action;
}

Pelto::Ptr<TcamHwAction> DuvePostcardPolicyTcamDataGlobalDefault::createAction(U32 ruleIndex) {
  TRACE(9, "ruleIndex: {}", ruleIndex);
  // The default entry takes no sample: it gets an action without any field set here.
  return ZavaRurera::tcamHwActionFactory(dbType_);
}

// aclConfig_ and intfSet_ are not among the arguments. The configuration must be in place before
// programEntries, which reads its rules, and interfaces added after programming need their own
// programAclLabel call.
DuvePostcardPolicyTcamData::DuvePostcardPolicyTcamData(DuvePostcardPolicyKey policyKey,
                                                       Pelto::Ptr<const DuveMivoCommonData> smcd,
                                                       Pelto::Ptr<DbData> dbData, Database dbType,
                                                       Pelto::Ptr<TcamWriter> tcamWriter, U8 policyLabel,
                                                       Pelto::Ptr<Ipkgv::IpkgvClientConfig> ipkgvClientConfig,
                                                       Pelto::Ptr<const Ipkgv::IpkgvClientStatus> ipkgvClientStatus,
                                                       Pelto::Ptr<const PostcardTelemetry::PolicyConfig> policyConfig,
                                                       Pelto::Ptr<const Vxlan::VtiStatusDir> vtiStatusDir)
    : DuvePostcardPolicyTcamDataCommon(std::move(policyKey), std::move(smcd), std::move(dbData), dbType,
                                       std::move(tcamWriter), policyLabel),
      ipkgvClientConfig_(std::move(ipkgvClientConfig)),
      ipkgvClientStatus_(std::move(ipkgvClientStatus)),
      policyConfig_(std::move(policyConfig)),
      vtiStatusDir_(std::move(vtiStatusDir)) {}

}  // namespace Hardware::Duve::Mivo
