/*
 * Fills the forward-action profile entries that steer mirror copies and accelerated samples after
 * a trap. Each setTrapFields wraps the caller's buffer in an FwdActProfileTable, picks the fields
 * by the trap's outer index and takes the values from attributes that the owner must have set
 * beforehand. A group id of 0 turns the overwrite bits off.
 */
#include "DuveMivo/chip/DuveMivoTrapTable.h"

#include "DuveMivo/registers/Ippd.h"
#include "platform/duve/DestinationId.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TrapTable");

namespace Hardware::Duve::Mivo {
namespace {

void traceEntry(std::string_view className, const TableIndex& trapId) {
  TRACE(8, "{}::setTrapFields trapId:{} trapId.outerIndex():{}", className, trapId, trapId.outerIndex);
}

/// 0 for no group.
U32 encodedGroup(U32 mcastId, FapType fapType) {
  // Group 0 is never encoded: it gives a plain 0, not the encoding of a multicast destination
  // numbered 0.
  return mcastId == 0 ? 0 : DestinationId(DestinationId::idTypeMulticast, mcastId).encodedDestId(fapType);
}

void setMirrorMulticastTrapFields(FwdActProfileTable& entry, U32 mcastId, U8 sessionId) {
  TRACE(8, "setMirrorMulticastTrapFields mcastId: {} sessionId: {}", mcastId, sessionId);
  const bool hasGroup = mcastId != 0;
  entry.fwdDestinationValidIs(1);
  entry.destinationValueIs(encodedGroup(mcastId, fapTypeJericho2));
  entry.destinationOverwriteIs(hasGroup);
  entry.forwardingLayerAdditionalInfoOverwriteIs(hasGroup);
  entry.forwardingLayerAdditionalInfovalueIs(hasGroup ? sessionId : 0);
  if (hasGroup) {
    // Traffic class and drop precedence are forced to 0 only along with a group. Without one these
    // four fields are not touched and keep what the buffer held.
    entry.trafficClassOverwriteIs(1);
    entry.trafficClassValueIs(0);
    entry.dropPrecedenceOverwriteIs(1);
    entry.dropPrecedenceValueIs(0);
  }
}

void setRcyMirrorTrapFields(FwdActProfileTable& entry) {
  TRACE(8, "setRcyMirrorTrapFields");
  entry.fwdDestinationValidIs(0);
}

/// The layer of a sample's datagram on which it is forwarded.
U8 fwdLayerIndex(IpVersion ipVersion, FapType fapType) {
  // The conditional takes in the whole "or": an IPv4 sample gives 2 on a Jericho2 chip and 3 on a
  // Jericho3 chip, an IPv6 sample gives 3 on both.
  return ipVersion == IPv6 || fapType == fapTypeJericho3 ? 3 : 2;
}

}  // namespace

void DuveMivoTrapTable::setTrapFields(U8* buf, ChipType chipType, U32 len, const TableIndex& trapId,
                                      const SchanAccel::Fapmask&, U8) const {
  traceEntry("DuveMivoTrapTable", trapId);
  FwdActProfileTable entry(chipType, buf, static_cast<U16>(len));
  switch (trapId.outerIndex) {
    case mirrorMulticastTrapId: return setMirrorMulticastTrapFields(entry, mirrorMcastId(), mirrorSessionId());
    case rcyMirrorTrapId: return setRcyMirrorTrapFields(entry);
    default: QEL_ASSERT(false, "invalid trap index " << trapId.outerIndex);
  }
}

void SflowAccelTrapTable::setTrapFields(U8* buf, ChipType chipType, U32 len, const TableIndex& trapId,
                                        const SchanAccel::Fapmask& fapmask, U8) const {
  traceEntry("SflowAccelTrapTable", trapId);
  if (trapId.outerIndex != sflowAccelMulticastTrapId) {
    return;
  }
  const SflowTrapProfile profile = sflowTrapProfile(fapmask.firstFapId());
  // A profile without a valid group is treated as group 0, so the entry is still written, with its
  // values and overwrite bits cleared, and an earlier group does not linger in it.
  const U32 mcastId = profile.mcastId.valid() ? profile.mcastId.value() : 0;
  TRACE(8, "setSflowAccelMulticastTrapFields mcastId: {} ipVersion :{}", mcastId, profile.ipVersion);

  const FapType fapType = chipTypeToFapType(chipType);
  const bool hasGroup = mcastId != 0;
  FwdActProfileTable entry(chipType, buf, static_cast<U16>(len));
  entry.destinationValueIs(encodedGroup(mcastId, fapType));
  entry.fwdLayerIndexValueIs(hasGroup ? fwdLayerIndex(profile.ipVersion, fapType) : 0);
  entry.fwdDestinationValidIs(hasGroup);
  entry.destinationOverwriteIs(hasGroup);
  entry.fwdLayerIndexOverwriteIs(hasGroup);
  if (fapType == fapTypeJericho3) {
    // Both values are read back from the entry, so this must follow the forwarding-layer writes
    // above. With a group, egress parsing gets index 3 and overwrite 1; without one, 0 and 0.
    entry.egressParsingIndexValueIs(entry.fwdLayerIndexValue());
    entry.egressParsingIndexOverwriteIs(entry.fwdLayerIndexOverwrite());
  }
}

}  // namespace Hardware::Duve::Mivo
