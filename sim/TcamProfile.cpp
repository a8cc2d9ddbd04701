/*
 * Builds the descriptions of TCAM databases, that is, which qualifiers lie where in the key and
 * which actions lie where in the action words, from constant tables and the knobs. Each builder
 * makes a new `TcamDbInfo` and lays the table's rows out one after another. Key fields are packed
 * without gaps, while each action takes one bit more than its width.
 */
#include "sim/TcamProfile.h"

#include "platform/duve/tcam/TcamFormat.h"
#include "platform/framework/Reflection.h"

namespace Sim {
namespace {

using namespace VazaVivo;

struct ActionWidth {
  TcamAction action;
  U8 width;
};

/// They lie in this order as far as there is room: the two action words of a 160-bit key hold the first five.
constexpr ActionWidth tapPortActions[] = {
    {actionDestination, 21}, {actionOutlif, 22},  {actionHeaderRemove, 8},   {actionTapForward, 1},
    {actionTailEditing, 3},  {actionCounter, 16}, {actionStatIdProfile, 16}, {actionMvGrePortId, 16},
};

struct QualifierWidth {
  TcamQualifier qualifier;
  U8 width;
};

/// They lie in this order from the key's first bit, as far as there is room.
constexpr QualifierWidth ip4PostcardQualifiers[] = {
    {qualifierIp4Src, 32},         {qualifierIp4Dst, 32},
    {qualifierIp4Protocol, 8},     {qualifierIp4NonHeadFragment, 1},
    {qualifierTcpControlFlags, 4}, {qualifierL4SrcPort, 16},
    {qualifierL4DstPort, 16},      {qualifierTcpChecksum, 16},
    {qualifierUdpChecksum, 16},    {qualifierIp4Identification, 16},
    {qualifierVxlanMarker, 1},     {qualifierIp4AclLabel, 8},
};

/// A 320-bit key cannot hold both addresses whole: it leaves out their lowest 32 bits.
constexpr QualifierWidth ip6PostcardQualifiers[] = {
    {qualifierIp6SrcBits127To96, 32}, {qualifierIp6SrcBits95To64, 32}, {qualifierIp6SrcBits63To32, 32},
    {qualifierIp6DstBits127To96, 32}, {qualifierIp6DstBits95To64, 32}, {qualifierIp6DstBits63To32, 32},
    {qualifierIp6Protocol, 8},        {qualifierTcpControlFlags, 4},   {qualifierL4SrcPort, 16},
    {qualifierL4DstPort, 16},         {qualifierTcpChecksum, 16},      {qualifierUdpChecksum, 16},
    {qualifierIp4Identification, 16}, {qualifierVxlanMarker, 1},       {qualifierIp6AclLabel, 8},
};

constexpr ActionWidth postcardActions[] = {
    {actionSnoopCode, 8},   {actionSnoopQualifier, 12}, {actionSnoopStrength, 1},
    {actionSnoopEnable, 1}, {actionPostcardEncap, 2},   {actionSflowSample, 1},
};

constexpr U8 tapPortPrefixLen = 4;
constexpr U8 tapPortPrefixBits = 0b1010;
constexpr U8 fapPortBits = 8;

}  // namespace

QEL_DEFINE(TcamKnobs);

// Accepts the width in bits or the number of the `DbKeySize`; `stringValue` writes the bits in
// either case, so a parsed number does not come back as it was written.
std::optional<TcamKeyWidth> TcamKeyWidth::parse(std::string_view text) {
  for (const TcamKeyWidth width : {TcamKeyWidth{dbKeySize160}, TcamKeyWidth{dbKeySize320}}) {
    if (text == width.stringValue() || text == Qel::valueToString(width.keySize)) {
      return width;
    }
  }
  return std::nullopt;
}

Pelto::Ptr<TcamDbInfo> tapPortDbInfo(const TcamKnobs& knobs) {
  using namespace Hardware::Duve;
  const DbKeySize keySize = knobs.keySize().keySize;
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbTapPort);
  dbInfo->keySizeIs(keySize);
  dbInfo->prefixLenIs(tapPortPrefixLen);
  dbInfo->prefixBitsIs(tapPortPrefixBits);

  // The port lies in the key's last bank, so that a 320-bit entry needs both of its halves.
  const auto inPort = dbInfo->qualifierIs(qualifierInPort);
  // The offset is in bits: 0 if the entry has a single bank, otherwise the first bit of its last
  // bank.
  inPort->keyOffsetIs((banksPerEntry(keySize) - 1) * keyBytesPerBank * 8);
  inPort->numberOfCopyBitsIs(fapPortBits);

  U8 offset = 0;
  for (const auto [action, width] : tapPortActions) {
    // The comparison is strict because the action's extra bit must fit as well: `offset + width +
    // 1` may equal the room, but not exceed it.
    const bool fits = offset + width < actionBanksPerEntry(keySize) * actionBitsPerWord;
    if (fits && (action != actionOutlif || knobs.outlifAction())) {
      const auto info = dbInfo->actionIs(action);
      info->offsetIs(offset);
      info->widthIs(width);
    }
    // The offset advances even past an action that was left out, so the knobs do not move the
    // others: actionOutlif would start at 22, and actionHeaderRemove starts at 45 with or without
    // it.
    offset += width + 1;
  }
  return dbInfo;
}

Pelto::Ptr<TcamDbInfo> congestionDbInfo(const TcamKnobs& knobs) {
  // Null stands for a profile without this database, so a caller must test for it. Otherwise only
  // the type is set, with no key size, qualifiers or actions.
  if (!knobs.congestionDb()) {
    return nullptr;
  }
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbMirrorOnCongestion);
  return dbInfo;
}

Pelto::Ptr<TcamDbInfo> postcardDbInfo(const TcamKnobs& knobs, Database dbType) {
  using namespace Hardware::Duve;
  // Any type other than `dbIp6PostcardPolicy` gets the IPv4 layout.
  const std::span<const QualifierWidth> qualifiers = dbType == dbIp6PostcardPolicy
                                                         ? std::span<const QualifierWidth>(ip6PostcardQualifiers)
                                                         : std::span<const QualifierWidth>(ip4PostcardQualifiers);
  // A database without an entry in the knobs leaves out no qualifier.
  const auto missing = knobs.postcardDb.get(dbType).value_or(PostcardDbKnobs{}).missingQualifier;
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbType);
  dbInfo->keySizeIs(dbKeySize320);
  U16 keyOffset = 0;
  for (const auto [qualifier, width] : qualifiers) {
    // Unlike an action that is left out of the tap-port database, a missing qualifier takes no
    // room, and those after it move down. In the IPv4 key, qualifierTcpControlFlags starts at bit
    // 73, or at 72 without qualifierIp4NonHeadFragment. The full IPv6 key takes 293 of the 320
    // bits, so a qualifier added to that table has 27 bits left.
    if (!missing.contains(qualifier)) {
      const auto info = dbInfo->qualifierIs(qualifier);
      info->keyOffsetIs(keyOffset);
      info->numberOfCopyBitsIs(width);
      keyOffset += width;
    }
  }
  U8 offset = 0;
  // All the actions are set, with no test for room. They start at 0, 9, 22, 24, 26 and 29, so a
  // wider or added row shifts all that follow.
  for (const auto [action, width] : postcardActions) {
    const auto info = dbInfo->actionIs(action);
    info->offsetIs(offset);
    info->widthIs(width);
    offset += width + 1;
  }
  return dbInfo;
}

}  // namespace Sim
