/*
 * Turns a tunnel record's key and the positions granted in a reply into TCAM entries, and takes
 * them back out. The install path lists one row per kind of GRE traffic, gives each row a key and
 * an action, writes them to the shadow at the row's position and then pushes the reply's blocks to
 * the hardware. Counter indexes are derived from positions and remembered per TCAM in counterInfo,
 * which later announcing, reading and releasing go by. The removal path overwrites the blocks with
 * invalid entries before it gives the indexes back. The counter tables and the accessor in the
 * shared tgcd exist only while the counter feature is on, so indexes are recorded without them and
 * announced later.
 */
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/tap/tunnel/TapTunnelAclTypes.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/framework/BitStream.h"
#include "platform/framework/EventLoop.h"
#include "platform/framework/Trace.h"

// The TCAM entries of GRE tunnel termination: their keys, their actions, and the counters that they count into.

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {
namespace {

using namespace VazaVivo;
using ZavaRurera::TcamHwAction;
using ZavaRurera::TcamHwEntry;

// The IP protocol number of GRE. The protocol field of a GRE header holds EtherTypes, such as
// those for IPv6 and for bridged Ethernet below.
constexpr U32 ipProtocolGre = 47;
constexpr U32 layerQualifierIpv4 = 0x800;
constexpr U16 protocolIpv6 = 0x86DD;
constexpr U16 protocolTransparentEthernet = 0x6558;
// Marks a place in the list of traffic types: the MvGre row is inserted in front of the type with
// this protocol, or at the end if the list has none.
constexpr U16 protocolMvGreNext = 0xD28B;
/// The MvGre transcoding of tail editing.
constexpr U32 tailEditingMvGre = 7;
/// The kind of IPv4 tunnel that carries MvGre.
constexpr U8 mvGreTunnelTypeItem = 6;
/// Forwarding codes of chips before Jericho2: keep the packet as it is, or forward on its inner IPv4 or IPv6 header.
constexpr U32 fwdCodeKeep = 0;
constexpr U32 fwdCodeIpv4 = 9;
constexpr U32 fwdCodeIpv6 = 10;
// Where chips before Jericho2 start to forward when the GRE header is not preserved; a preserved
// header uses index 0.
constexpr U8 innerHeaderIndex = 3;
/// The SDK generation whose Jericho2 chips count the headers to strip from another one.
constexpr U8 sdkWithShiftedHeaders = 5;

/// A value and the bits of it that an entry compares.
struct Match {
  // A bit set in the value must be set in the mask as well; createTcamKeyPerSupportedType asserts
  // this before it writes the key.
  U32 value = 0;
  U32 mask = 0xFFFFFFFF;
};

/// What compares nothing of interest: every bit compared, all zero.
constexpr Match neutral{};

Match exactly(U32 value) { return {value, value}; }

Match addressMatch(const Vorin::IpGenAddr& address) {
  // An address that is given must be IPv4 here, as v4Addr is read without a look at the family.
  // installHwEntries stops at a specified IPv6 address before it builds a key, so none arrives.
  if (address.af() == Vorin::AddressFamily::unknown || address.isUnspecified()) {
    return neutral;
  }
  return exactly(address.v4Addr());
}

/// What the key of one traffic type compares.
struct KeyFields {
  TapGreTunnelAclKey key;
  Vorin::IntfId intfId;
  FapPortId fapPortId;
  // The value any in the protocol or the flags, or a tunnel type above maxTunnelType, means that
  // the row does not select on that field; qualifierMatch then answers with the neutral match.
  U16 greProtocol;
  U16 greFlags;
  U16 greFlagsMask;
  U8 greIpv4TunnelType;
};

Match qualifierMatch(TcamQualifier qualifier, const KeyFields& fields) {
  switch (qualifier) {
    case qualifierLayerQualifier: return {layerQualifierIpv4, layerQualifierIpv4};
    case qualifierIp4Dst: return addressMatch(fields.key.dstIpGenAddr);
    case qualifierIp4Protocol: return exactly(ipProtocolGre);
    case qualifierIp4Src: return addressMatch(fields.key.srcIpGenAddr);
    // The test is on the entry's own interface, not on its parent: a tap member that is no tunnel
    // interface itself still compares the port of the reply.
    case qualifierInPort:
      return Vorin::TunnelIntfId::isTunnelIntfId(fields.intfId) ? neutral : exactly(fields.fapPortId.value());
    case qualifierIpv4TunnelType:
      return fields.greIpv4TunnelType > SupportedGreTrafficType::maxTunnelType ? neutral
                                                                               : exactly(fields.greIpv4TunnelType);
    case qualifierLayerRecord: return neutral;
    case qualifierGreFlags:
      return fields.greFlags == SupportedGreTrafficType::any ? neutral : Match{fields.greFlags, fields.greFlagsMask};
    case qualifierGreProtocol:
      return fields.greProtocol == SupportedGreTrafficType::any ? neutral : exactly(fields.greProtocol);
    // A qualifier that the database lays out but this switch does not know still gets its bits
    // written, with the neutral match, so one new qualifier does not stop the entry.
    default:
      TRACE(5,
            "TapGreTunnelAclData:: createTcamKeyPerSupportedType saw unexpected qualifier while programming TCAM, "
            "ignoring key {}",
            qualifier);
      return neutral;
  }
}

Pelto::Ptr<TcamHwEntry> createTcamKeyPerSupportedType(const Pelto::Ptr<const TcamDbInfo>& dbInfo,
                                                      const KeyFields& fields) {
  const auto entry = ZavaRurera::tcamHwEntryFactory(dbInfo);
  entry->validIs(true);
  // The database's layout drives the loop, not the fields: a field whose qualifier is not in this
  // database is left out of the key without notice.
  for (const auto& [qualifier, info] : dbInfo->qualifier) {
    Match match = qualifierMatch(qualifier, fields);
    const U8 width = info->numberOfCopyBits();
    // Only the mask is cut to the field's width. With 8 bits the neutral mask 0xFFFFFFFF becomes
    // 0xFF, while a value of 0x86DD would keep its upper bits and trip the assertion below instead
    // of being cut in silence. A full 32 bits must skip this, as shifting a U32 by 32 is
    // undefined.
    if (width < 32) {
      match.mask &= (U32{1} << width) - 1;
    }
    // The database's key fits one bank: no qualifier lies in a second half.
    const auto fieldsText = [&] {
      return Qel::format("key={} qual={} keyOffset={} value=0x{:x} mask=0x{:x} nofCopyBits=0x{:x} second=0x0",
                         fields.key, qualifier, info->keyOffset(), match.value, match.mask, width);
    };
    TRACE(9, "doCompileKey {}", fieldsText());
    QEL_ASSERT_AS(match.mask == (match.mask | match.value), "mask == ( mask | value )", fieldsText());
    Ruk::bitStreamSet(entry->key(), info->keyOffset(), width, match.value);
    Ruk::bitStreamSet(entry->mask(), info->keyOffset(), width, match.mask);
  }
  // The prefix takes the last bits of the bank's key. If a bank had 10 key bytes and the prefix 4
  // bits, it would start at bit 76 with mask 0xF. The 64-bit shift keeps the mask right for a
  // prefix of 32 bits too.
  if (const U32 prefixLen = dbInfo->prefixLen(); prefixLen != 0) {
    const U32 start = keyBytesPerBank * 8 - prefixLen;
    Ruk::bitStreamSet(entry->key(), start, prefixLen, dbInfo->prefixBits());
    Ruk::bitStreamSet(entry->mask(), start, prefixLen, (U64{1} << prefixLen) - 1);
  }
  entry->encode();
  return entry;
}

bool countActionSupported(const TcamDbInfo& dbInfo) { return dbInfo.actionHas(actionCounter); }

/// Where the n-th entry of a reply lies.
std::optional<std::pair<U8, U32>> entryPosition(const RuviVO::Entries& blocks, U32 n) {
  // Counts n down block by block. With 2 entries at bank 1, offset 10, and 4 entries at bank 3,
  // offset 0, n = 3 skips the first block, becomes 1 and gives bank 3, offset 1. For n = 6 both
  // blocks are used up and there is no position.
  for (const RuviVO::EntryBlock& block : blocks) {
    if (n < block.nofEntries) {
      return std::pair(block.bank, block.offset + n);
    }
    n -= block.nofEntries;
  }
  return std::nullopt;
}

U32 entryCount(const RuviVO::Entries& blocks) {
  U32 count = 0;
  for (const RuviVO::EntryBlock& block : blocks) {
    count += block.nofEntries;
  }
  return count;
}

}  // namespace

// Sets what the chip strips and where it goes on parsing or forwarding. False means that the row
// cannot be expressed; the action is then untouched, and the caller must not install it as valid.
// The caller reuses one action for several rows, so the Jericho2 paths also delete fields that an
// earlier row may have left.
bool doAddTerminatingAction(TcamHwAction& action, U16 protocol, U8 greIpv4TunnelType, U8 additionalOffset,
                            bool terminateEth, bool grePreserve, const FapRevision& revision,
                            Vorin::IntfId parentIntfId, bool tunnelIntfHasTapSourceNoDestination) {
  // An unknown chip type counts as not Jericho2, whatever FAP type the revision reports.
  const bool isJ2 = revision.chipType() != chipTypeUnknown && revision.fapType() == fapTypeJericho2;
  TRACE(8,
        "doAddTerminatingAction protocol: {} grePreserve: {} isJ2: {} parentIntfId: {} "
        "tunnelIntfHasTapSourceNoDestination: {}",
        protocol, grePreserve, isJ2, parentIntfId, tunnelIntfHasTapSourceNoDestination);
  if (!isJ2) {
    const U8 headerIndex = grePreserve ? 0 : innerHeaderIndex;
    const U8 offset = grePreserve ? 0 : additionalOffset;
    // The order of the tests matters: preserving GRE or ending Ethernet wins over the protocol. Of
    // the rest, only the IPv6 protocol gets the IPv6 code; a row for any protocol falls to IPv4.
    const U32 fwdCode = grePreserve || terminateEth ? fwdCodeKeep
                        : protocol == protocolIpv6  ? fwdCodeIpv6
                                                    : fwdCodeIpv4;
    TRACE(8, "doAddTerminatingAction fwdCode: {} headerIndex: {} additionalOffset: {}", fwdCode, headerIndex, offset);
    if (offset > ZavaRurera::FwdOffset::offsetFixMax) {
      TRACE(0, "doAddTerminatingAction additionalOffset {} is more than the chip can strip; the entry stays invalid",
            offset);
      return false;
    }
    action.fieldIs(actionForwardCode, fwdCode);
    action.fieldIs(actionForwardOffset, ZavaRurera::FwdOffset(headerIndex, offset).encodedFwdOffset());
    return true;
  }
  const U8 headerIndex = grePreserve ? 0 : revision.sdkVersion() == sdkWithShiftedHeaders ? 2 : 1;
  const U8 offset = grePreserve ? 0 : additionalOffset;
  const bool terminateL2 = !grePreserve && terminateEth;
  TRACE(8, "doAddTerminatingAction headerIndex: {} additionalOffset: {} terminateEth:{}", headerIndex, offset,
        terminateL2);
  // The chip strips in pairs of bytes, with five bits for their number.
  if (offset >= 64 || offset % 2 != 0) {
    TRACE(0, "doAddTerminatingAction additionalOffset {} is not an even number below 64; the entry stays invalid",
          offset);
    return false;
  }
  const bool tunnelParent = Vorin::TunnelIntfId::isTunnelIntfId(parentIntfId);
  const bool ethernetPayload = protocol == protocolTransparentEthernet && offset == 0;
  // Two cases leave the headers on and only move the start of parsing. One is bridged Ethernet
  // with nothing more to strip, unless the parent is a tunnel without the
  // tunnelIntfHasTapSourceNoDestination mark. The other is the MvGre tunnel type, whatever the
  // parent. Preserving GRE rules out both.
  const bool keep =
      !grePreserve && ((ethernetPayload && (!tunnelParent || tunnelIntfHasTapSourceNoDestination)) ||
                       greIpv4TunnelType == Jericho2Ipv4TunnelType::hwValue(revision, mvGreTunnelTypeItem));
  if (keep) {
    action.fieldIs(actionParsingStartType, headerIndex + 1U);
    action.fieldIs(actionForwardLayerIndex, headerIndex + 1U);
    action.fieldDel(actionHeaderRemove);
    action.fieldDel(actionParsingStartOffset);
    return true;
  }
  // Packs three parts into one number: 128 for the Ethernet header, 32 for each step of the header
  // index, and the offset in pairs of bytes. Ending Ethernet at index 1 with 4 more bytes gives
  // 128 + 32 + 2 = 162; a preserved GRE header gives 0. An offset of 64 would add 32 and read as
  // one more header, hence the limit above.
  action.fieldIs(actionHeaderRemove, (terminateL2 ? 128U : 0U) + headerIndex * 32U + offset / 2U);
  action.fieldDel(actionForwardLayerIndex);
  // These zeros are set for each row again, because installHwEntries sets them just once before
  // its loop and a kept row in between deletes the offset and changes the type.
  if (tunnelParent) {
    action.fieldIs(actionParsingStartOffset, 0);
    action.fieldIs(actionParsingStartType, 0);
  } else {
    action.fieldDel(actionParsingStartType);
  }
  return true;
}

void TapGreTunnelAclData::doSetFwdAction(TcamHwAction& action, Vorin::IntfId intfId,
                                         const TcamIdInfo& tcamIdInfo) const {
  TRACE(8, "TapGreTunnelAclData:: doSetFwdAction intfId:{}", intfId);
  const Status& status = context_.status();
  // The interface must be known to this record, as its info is used without a check. An interface
  // that is its own parent stands for the tunnel itself, any other for a member of it.
  const Vorin::IntfId parent = tapIntfInfo(intfId)->parentIntfId;
  const FapType fapType = status.fapType.get(tcamIdInfo.fapId).value_or(fapTypeUnknown);
  // Both fallbacks can reach the hardware: without a group the id stays 0xFFFF, and without a
  // destination published for the id the entry is still installed, towards system port 0.
  DestinationId destination(DestinationId::idTypeSysPort, 0);
  VaveZirUze::GroupId groupId(0xFFFF);
  if (status.oldestFapInSystem() != fapTypeJericho2) {
    // For member Ethernet3 of Tunnel5 this gives gr_Tunnel5_Ethernet3, and the Jericho2 branch
    // gives Tunnel5%Ethernet3. The handlers of destination changes take these names apart again to
    // find the tunnel and its member, so both formats must change in step with them.
    const Pelto::String name = intfId == parent ? Qel::format("gr_{}", intfId.stringValue())
                                                : Qel::format("gr_{}_{}", parent.stringValue(), intfId.stringValue());
    if (const auto& helperStatus = context_.smcd->helperStatus()) {
      groupId = helperStatus->toolGroupId.get(name).value_or(groupId);
    }
  } else if (context_.fwdInfo) {
    const Pelto::String source =
        intfId == parent ? intfId.stringValue() : Qel::format("{}%{}", parent.stringValue(), intfId.stringValue());
    if (const auto key = context_.fwdInfo->componentSourceKeyMap.get(source)) {
      if (const auto component = context_.fwdInfo->component(*key)) {
        groupId = VaveZirUze::GroupId(component->groupId());
      }
    }
  }
  const MivoStatus& mivo = *context_.smcd->status();
  // With Jericho2 as the oldest FAP the published destination is used directly. Otherwise it only
  // shows that the group exists, and the destination comes from the first port binding, if there
  // is one.
  if (const auto published = mivo.destination(groupId)) {
    if (status.oldestFapInSystem() == fapTypeJericho2) {
      destination = published->destination();
    } else if (const auto bindings = mivo.portBindingList(groupId); bindings && !bindings->portBinding.empty()) {
      destination = bindings->portBinding().begin()->second.destination;
    }
  }
  // The lookup above goes by the oldest FAP in the system, but the encoding goes by the type of
  // the FAP that holds this TCAM.
  action.fieldIs(actionDestination, tapAggTcamDestination(destination, fapType));
  action.fieldIs(actionDestinationStrength, 0);
  action.fieldIs(actionForwardStrength, 0);
}

void TapGreTunnelAclData::doAddCountAction(TcamHwAction& action, SystemTcamId tcamId, U8 bank, U32 offset) {
  TRACE(8, "doAddCountAction tcamId: {} bankNo: {} offset: {}", tcamId, bank, offset);
  const Status& status = context_.status();
  const FapId fap = systemTcamIdToFapId(status, tcamId);
  const auto dbInfo = context_.dbInfo(fap);
  if (!dbInfo || !countActionSupported(*dbInfo)) {
    TRACE(8, "doAddCountAction The count action is not supported.");
    return;
  }
  // The index follows from the position alone, so releaseCounterIndexes can compute it again
  // later. It is recorded in counterInfo even while the counter feature is off; that record lets
  // counterIndexAllocatedAll announce it once the feature comes on.
  const U32 index = entryCounterIndex(status, fap, bank, offset);
  counterIndexAllocated(tcamId, index);
  counterInfo[tcamId].insert(index);
  action.fieldIs(actionCounter, index);
  action.fieldIs(actionStatIdProfile, ZavaRurera::updateStatIdProfile(0, 0, 0, 1));
}

void TapGreTunnelAclData::doAddTailEditingAction(bool grePreserve, TcamHwAction& action, SystemTcamId tcamId, U8 bank,
                                                 U32 offset) const {
  if (grePreserve) {
    TRACE(8, "doAddTailEditingAction GRE preserved, no transcoding action needed");
    return;
  }
  TRACE(8, "doAddTailEditingAction tcamId: {} bankNo: {} offset: {}", tcamId, bank, offset);
  const auto dbInfo = context_.dbInfo(systemTcamIdToFapId(context_.status(), tcamId));
  // Without the action in the database the entry is still installed, just without transcoding; the
  // caller has already deleted the field that an earlier row may have set.
  if (dbInfo && dbInfo->actionHas(actionTailEditing)) {
    action.fieldIs(actionTailEditing, tailEditingMvGre);
  } else {
    TRACE(8, "doAddTailEditingAction The transcoding MVGRE action is not supported.");
  }
}

// Needs a reply and a ready database, which is asserted. A null tunnel is fine for a parent that
// is no tunnel interface; for a tunnel parent it means that the tunnel is gone, and nothing is
// written. Only entries under a tunnel parent get a destination here.
void TapGreTunnelAclData::installHwEntries(Vorin::IntfId intfId, Vorin::IntfId parentIntfId,
                                           const TcamIdInfo& tcamIdInfo, const TapTunnelSettings* tunnel) {
  TRACE(8, "TapGreTunnelAclData:: installHwEntries intfId: {} parentIntfId: {}", intfId, parentIntfId);
  const Status& status = context_.status();
  const RuviVO::Reply& reply = *tcamIdInfo.rep;
  const SystemTcamId tcamId = tcamIdInfo.tcamId;
  const FapRevision revision = status.fapRevision.get(tcamIdInfo.fapId).value_or(FapRevision());
  const auto dbInfo = context_.dbInfo(tcamIdInfo.fapId);
  QEL_ASSERT(dbInfo, "dbInfo not found");
  const auto action = ZavaRurera::tcamHwActionFactory(context_.dbType);
  const bool tunnelParent = Vorin::TunnelIntfId::isTunnelIntfId(parentIntfId);
  if (tunnelParent) {
    if (!tunnel) {
      TRACE(9, "TapGreTunnelAclData:: installHwEntries TapTunnel {} has been removed. Skip programming.", parentIntfId);
      return;
    }
    doSetFwdAction(*action, intfId, tcamIdInfo);
    if (revision.chipType() != chipTypeUnknown && revision.fapType() == fapTypeJericho2) {
      action->fieldIs(actionParsingStartOffset, 0);
      action->fieldIs(actionParsingStartType, 0);
    }
  }
  // The tunnel may be null for other parents, so it is read only behind tunnelParent, for which
  // null has already returned.
  const bool grePreserve = tunnelParent && tunnel->grePreserve;
  const bool noDestination = tunnelParent && tunnel->tunnelIntfHasTapSourceNoDestination;

  struct Row {
    U16 protocol;
    U16 flags;
    U16 flagsMask;
    U8 tunnelType;
    U8 offset;
    bool terminateEth;
    bool tailEditing;
  };
  std::vector<Row> rows;
  // A key without a protocol stands for all supported kinds of traffic and needs a row for each; a
  // key with one needs a single row.
  if (key.protocol == TapGreTunnelAclKey::protocolNull) {
    std::vector<SupportedGreTrafficType> types = supportedGreTrafficTypes();
    if (isMvGreSupported(*context_.smcd, dbInfo)) {
      const auto before = std::ranges::find(types, protocolMvGreNext, &SupportedGreTrafficType::greProtocol);
      types.insert(before, SupportedGreTrafficType{
                               SupportedGreTrafficType::any, SupportedGreTrafficType::any, SupportedGreTrafficType::any,
                               Jericho2Ipv4TunnelType::hwValue(revision, mvGreTunnelTypeItem), 0, true, true});
    }
    for (const SupportedGreTrafficType& type : types) {
      rows.push_back({type.greProtocol, type.greFlags, type.greFlagsMask, type.greIpv4TunnelType,
                      type.additionalOffsetToTerminate, type.terminateL2Hdr, type.markTailEditing});
    }
  } else {
    // The single row takes the first position, so the first block must hold exactly one entry.
    QEL_ASSERT(!reply.entries().empty() && reply.entries().front().nofEntries == 1, "et->nofEntries() == 1");
    const TapIntfInfo& intf = *tapIntfInfo(intfId);
    // What to strip comes from the interface's own settings here, not from the table of types. The
    // tunnel type one above the maximum makes qualifierMatch leave that field neutral.
    rows.push_back({static_cast<U16>(key.protocol), SupportedGreTrafficType::any, SupportedGreTrafficType::any,
                    SupportedGreTrafficType::maxTunnelType + 1, intf.featureHeaderLength, !intf.ethEncapEnabled,
                    false});
  }
  // Too few positions are not fatal: with 5 positions for 7 rows, rows 0 to 4 are installed and
  // the loop ends at row 5. The order of the rows therefore decides which traffic goes without.
  if (entryCount(reply.entries()) < rows.size()) {
    TRACE(0,
          "TapGreTunnelAclData:: installHwEntries {} entries on tcam {} for {} kinds of traffic; the last go without",
          entryCount(reply.entries()), tcamId, rows.size());
  }

  for (U32 n = 0; n < rows.size(); ++n) {
    const auto position = entryPosition(reply.entries(), n);
    if (!position) {
      break;
    }
    const auto [bank, offset] = *position;
    const Row& row = rows[n];
    // The addresses are the same for every row, so the loop ends here rather than trying the next
    // one.
    if (key.dstIpGenAddr.af() == Vorin::AddressFamily::ipv6 && !key.dstIpGenAddr.isUnspecified()) {
      TRACE(0, "TapGreTunnelAclData:: installHwEntries the key has no IPv6 address: no entry for {}", key);
      break;
    }
    if (key.srcIpGenAddr.af() == Vorin::AddressFamily::ipv6 && !key.srcIpGenAddr.isUnspecified()) {
      TRACE(0, "TapGreTunnelAclData:: installHwEntries the key has no IPv6 address: no entry for {}", key);
      break;
    }
    const auto tcamKey = createTcamKeyPerSupportedType(
        dbInfo, {key, intfId, reply.fapPortId(), row.protocol, row.flags, row.flagsMask, row.tunnelType});
    // The transcoding mark belongs to the row that asks for it only.
    action->fieldDel(actionTailEditing);
    // A row that cannot be expressed still writes its position, as invalid; skipping the write
    // would leave the shadow with whatever it held there. It takes no counter index, as the count
    // action comes after this test.
    if (!doAddTerminatingAction(*action, row.protocol, row.tunnelType, row.offset, row.terminateEth, grePreserve,
                                revision, parentIntfId, noDestination)) {
      tcamKey->validIs(false);
      context_.tcamWriter->updateHwShadowTcam(*tcamKey, bank, tcamId, context_.dbType, offset);
      continue;
    }
    doAddCountAction(*action, tcamId, bank, offset);
    if (row.tailEditing) {
      doAddTailEditingAction(grePreserve, *action, tcamId, bank, offset);
    }
    context_.tcamWriter->updateHwShadowTcam(*tcamKey, bank, tcamId, context_.dbType, offset);
    context_.tcamWriter->updateHwShadowTcamAction(*action, bank, tcamId, context_.dbType, offset, true);
  }
  // The blocks are pushed only after the loop, so the hardware gets them from a shadow that
  // already holds all rows that could be placed.
  for (const RuviVO::EntryBlock& block : reply.entries()) {
    context_.tcamWriter->updateHwTcamEntryBlock(block, tcamId, context_.dbType);
    context_.tcamWriter->updateHwTcamActionEntryBlock(block, tcamId, context_.dbType, true, false);
  }
}

void TapGreTunnelAclData::installInvalidHwEntries(Vorin::IntfId intfId, const TcamIdInfo& tcamIdInfo) {
  TRACE(8, "TapGreTunnelAclData:: installInvalidHwEntries intfId: {}", intfId);
  const RuviVO::Reply& reply = *tcamIdInfo.rep;
  const SystemTcamId tcamId = tcamIdInfo.tcamId;
  const auto dbInfo = context_.dbInfo(tcamIdInfo.fapId);
  // There is nothing to build an invalid entry from without the database, but the indexes must go
  // back even so, or this record would keep reading them.
  if (!dbInfo) {
    TRACE(2, "DB {} is not ready.", context_.dbType);
    releaseCounterIndexes(tcamIdInfo);
    return;
  }
  const auto invalid = ZavaRurera::tcamHwEntryFactory(dbInfo);
  invalid->validIs(false);
  invalid->encode();
  const auto empty = ZavaRurera::tcamHwActionFactory(context_.dbType);
  for (const RuviVO::EntryBlock& block : reply.entries()) {
    for (U32 j = 0; j < block.nofEntries; ++j) {
      const U32 offset = block.offset + j;
      context_.tcamWriter->updateHwShadowTcam(*invalid, block.bank, tcamId, context_.dbType, offset);
      context_.tcamWriter->updateHwShadowTcamAction(*empty, block.bank, tcamId, context_.dbType, offset, false);
    }
    context_.tcamWriter->updateHwTcamEntryBlock(block, tcamId, context_.dbType);
    context_.tcamWriter->updateHwTcamActionEntryBlock(block, tcamId, context_.dbType, true, false);
  }
  // Comes after the invalid entries are pushed, so that this tunnel's entries no longer count into
  // an index when it is given up.
  releaseCounterIndexes(tcamIdInfo);
}

// An index stays with its position: whoever gets the position next would count into this tunnel's totals.
void TapGreTunnelAclData::releaseCounterIndexes(const TcamIdInfo& tcamIdInfo) {
  const auto info = counterInfo.find(tcamIdInfo.tcamId);
  // Goes by the blocks noted in given rather than by the reply, so the release does not depend on
  // what the reply holds by now.
  for (const RuviVO::EntryBlock& block : tcamIdInfo.given) {
    for (U32 j = 0; j < block.nofEntries; ++j) {
      const U32 index = entryCounterIndex(context_.status(), tcamIdInfo.fapId, block.bank, block.offset + j);
      // The erase tells whether this record held the index. Positions without a counter, such as
      // those of invalid rows or of a database without the count action, pass without a release.
      if (info != counterInfo.end() && info->second.erase(index) != 0) {
        counterIndexReleased(tcamIdInfo.tcamId, index);
      }
    }
  }
  // Must come last, as erasing ends the use of info. It also spares the loops over counterInfo a
  // TCAM with no indexes.
  if (info != counterInfo.end() && info->second.empty()) {
    counterInfo.erase(info);
  }
}

// --- Counters

void TapGreTunnelAclData::counterIndexAllocated(SystemTcamId tcamId, U32 counterIndex) const {
  TRACE(9, "TapGreTunnelAclData::counterIndexAllocated tcamId: {} counterIndex: {}", tcamId, counterIndex);
  const TapGreCommonData& tgcd = *context_.tgcd;
  // No table means that the counter feature is off. The check covers the accessor too:
  // setupCounterAccessor sets the accessor before this table and takes it away after it, so one
  // that has the table can use the accessor below.
  if (!tgcd.counterIndexInUse()) {
    return;
  }
  const Status& status = context_.status();
  tgcd.counterIndexInUse()->counterIndexIs(getCounterIndexInfo(status, tcamId, counterIndex));
  // The new holder starts from zero; otherwise its first read would add what was counted at this
  // position before.
  tgcd.counterAccessor()->clearCounters(systemTcamIdToFapId(status, tcamId), systemTcamIdToLocalCoreId(status, tcamId),
                                        tapTunnelCounterFeature, counterIndex, 1);
}

void TapGreTunnelAclData::counterIndexReleased(SystemTcamId tcamId, U32 counterIndex) const {
  TRACE(9, "TapGreTunnelAclData::counterIndexReleased tcamId: {} counterIndex: {}", tcamId, counterIndex);
  if (const auto& inUse = context_.tgcd->counterIndexInUse()) {
    inUse->counterIndexDel(getCounterIndexInfo(context_.status(), tcamId, counterIndex));
  }
}

// Called by setupCounterAccessor once it has created new, empty tables, to enter the indexes of
// entries that were installed earlier.
void TapGreTunnelAclData::counterIndexAllocatedAll() const {
  for (const auto& [tcamId, indexes] : counterInfo) {
    for (const U32 index : indexes) {
      counterIndexAllocated(tcamId, index);
    }
  }
}

AclCounterValue TapGreTunnelAclData::readCounter(SystemTcamId tcamId, U32 counterIndex) const {
  TRACE(9, "TapGreTunnelAclData::readCounter tcamId: {} counterIndex: {}", tcamId, counterIndex);
  const TapGreCommonData& tgcd = *context_.tgcd;
  const Status& status = context_.status();
  // An index that is not in the ready table adds nothing to the totals and is not cleared either,
  // so its counts are left for a later request.
  if (!tgcd.counterIndexReady() ||
      !tgcd.counterIndexReady()->counterIndexHas(getCounterIndexInfo(status, tcamId, counterIndex))) {
    return {};
  }
  const FapId fap = systemTcamIdToFapId(status, tcamId);
  const LocalCoreId core = systemTcamIdToLocalCoreId(status, tcamId);
  const AclCounterValue counts =
      tgcd.counterAccessor()->readCounter(fap, core, counterIndex, tapTunnelCounterFeature, true);
  // Each read must be followed by a clear, because the caller adds the result to a running total.
  // Counts of 100 and then 30 more give 130; without the clear the second read would return 130
  // and the total would be 230.
  tgcd.counterAccessor()->clearCounters(fap, core, tapTunnelCounterFeature, counterIndex, 1);
  return counts;
}

VaveZirUze::TapTunnelKey TapGreTunnelAclData::handleCounterUpdateRequestTime() const {
  TRACE(8, "TapGreTunnelAclData::handleCounterUpdateRequestTime");
  MivoStatus& mivo = *context_.smcd->status();
  // The protocol is not part of this key, so records that differ only in it share one status
  // entry. Each starts from the totals already published and adds its own: 10 packets from one and
  // 5 from the other give 15.
  const VaveZirUze::TapTunnelKey tunnelKey{key.srcIpGenAddr, key.dstIpGenAddr};
  VaveZirUze::TapTunnelAggregateCounterStatus entry =
      mivo.tapTunnelCounterStatus.get(tunnelKey).value_or(VaveZirUze::TapTunnelAggregateCounterStatus{});
  if (context_.tgcd->counterAccessor()) {
    for (const auto& [tcamId, indexes] : counterInfo) {
      for (const U32 index : indexes) {
        const AclCounterValue counts = readCounter(tcamId, index);
        entry.packets += counts.packets;
        entry.bytes += counts.bytes;
      }
    }
  }
  // The time is set and the entry published even when no counter could be read. The returned key
  // tells the caller that this tunnel still has a record, and the caller deletes the status of
  // tunnels that no record returned.
  entry.lastChangedTime = Qel::System::currentTime();
  mivo.tapTunnelCounterStatusIs(tunnelKey, entry);
  return tunnelKey;
}

}  // namespace Hardware::Duve::Mivo
