/*
 * Turns interfaces, ports and flows into ESEM keys, packs the values stored under them, and
 * supplies the names, lengths and formats that go with samples. The key factories choose the table
 * and the kind of destination, then pass the number through a single encoder, so keys share one
 * 21-bit form whichever chip receives them. Reading a LAG member id back out of a key has to
 * assume the same FAP type as that encoder. The functions keep no state between calls.
 */
#include "DuveMivo/sflow/SflowAccelTypes.h"

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {
namespace {

/// Keys are in the encoding of the Jericho2 family, whatever the chip.
constexpr FapType keyFapType = fapTypeJericho2;
constexpr U16 lagBit = 0x8000;

/// The chip's 21 bits of a destination of the given kind. Throws `Qel::RangeException` if they are more.
Qel::UBits<21> encodedDestination(DestinationId::IdType idType, U32 value) {
  DestinationId destination;
  if (idType == DestinationId::idTypeLag) {
    // A LAG's number is cut to 16 bits and marked with `lagBit` before decoding: 0x0005 is decoded
    // as 0x8005.
    destination.decodeSysPortAggr(keyFapType, static_cast<U16>(value | lagBit));
  } else {
    destination = DestinationId(idType, value);
  }
  return Qel::UBits<21>(destination.encodedDestId(keyFapType));
}

DestinationId::IdType idTypeOf(Vorin::IntfId intf) {
  // LAGs are tested first, so a sub-interface of a LAG also takes the LAG kind; what is neither a
  // LAG nor a drop VOQ counts as a system port.
  if (isLagOrLagSubIntf(intf)) {
    return DestinationId::idTypeLag;
  }
  return Vorin::DropVoqIntfId::isDropVoqIntfId(intf) ? DestinationId::idTypeFlow : DestinationId::idTypeSysPort;
}

SflowEsemKey key(SflowEsemKeyType type, Qel::UBits<21> destination, U16 sysInLif, Vorin::IntfId intfId) {
  return {.type = type, .destination = destination, .sysInLif = sysInLif, .intfId = intfId};
}

}  // namespace

QEL_DEFINE(SflowAccelResourceMgrConfig);
QEL_DEFINE(SflowAccelPPStatus);
QEL_DEFINE(SflowCollectorInfo);
QEL_DEFINE(UdpPortsConfig);
QEL_DEFINE(LagMapping);
QEL_DEFINE(SnifProfileToFapMapping);
QEL_DEFINE(SnifProfileSet);
QEL_DEFINE(LagConfig);
QEL_DEFINE(SflowEventorConfig);
QEL_DEFINE(SflowEsemEntries);

// Any value other than Rx reads as Tx, whereas the switches below return "unknown" for a stray
// value.
const char* enumName(EventorBankType type) {
  return type == EventorBankTypeRx ? "EventorBankTypeRx" : "EventorBankTypeTx";
}

const char* enumName(EventorSpaceRegionsType type) {
  return type == EventorSpaceRegionsTypeRx ? "EventorSpaceRegionsTypeRx" : "EventorSpaceRegionsTypeTx";
}

const char* enumName(SflowHeaderProtocol protocol) {
  switch (protocol) {
    case sflowHeaderProtocolEth: return "sflowHeaderProtocolEth";
    case sflowHeaderProtocolIpv4: return "sflowHeaderProtocolIpv4";
    case sflowHeaderProtocolIpv6: return "sflowHeaderProtocolIpv6";
  }
  return "unknown";
}

const char* enumName(SflowEsemKeyType type) {
  switch (type) {
    case ingress: return "ingress";
    case egress: return "egress";
    case both: return "both";
  }
  return "unknown";
}

const char* sflowAccelClientName() { return "sflowAccel"; }

U8 FlowSampleHeaderAndRecord::sampledDataLength(SflowMode mode) {
  // The sample's fields before its records (32 bytes, or 44 when expanded), the record's format and length, the record.
  constexpr U8 recordHeader = 8;
  // The sums are 32 + 8 + 144 = 184 and 44 + 8 + 144 = 196. The result is a U8, so the expanded
  // form leaves room for at most 59 more bytes.
  switch (mode) {
    case sflowModeFlowSample: return 32 + recordHeader + headerSampledDataLength;
    case sflowModeExpandedFlowSample: return 44 + recordHeader + headerSampledDataLength;
    default: ::Qel::assertionFailed("mode", "Unhandled " + std::to_string(+mode));
  }
}

U8 FlowSampleHeaderAndRecord::flowSampleHeaderDataFormat(SflowMode mode) {
  switch (mode) {
    case sflowModeFlowSample: return 1;
    case sflowModeExpandedFlowSample: return 3;
    default: ::Qel::assertionFailed("mode", "Unhandled " + std::to_string(+mode));
  }
}

bool isLagOrLagSubIntf(Vorin::IntfId intf) {
  return Vorin::PortChannelIntfId::isPortChannelIntfId(Vorin::SubIntfId::parentIntfId(intf));
}

bool SflowEsemKey::isLagMemberKey(const Status& duveStatus) const {
  const LagMode mode = duveStatus.lagMode();
  const U32 lagIdBits = lagIdBitsForMode(mode, keyFapType);
  const U32 memberIdBits = memberIdBitsForMode(mode, keyFapType);
  const U32 above = static_cast<U32>(sysPort()) >> lagIdBits;
  // Member id 0 reads as no member. With 10 LAG bits and 5 member bits, 0x8C05 >> 10 is 35, and
  // masking with 31 leaves member 3; the mask drops higher bits such as `lagBit`. The test for 32
  // avoids an undefined shift.
  return (memberIdBits >= 32 ? above : above & ((U32{1} << memberIdBits) - 1)) != 0;
}

SflowEsemKey SflowEsemKey::esemKeyFromPlatIntfIndex(Vorin::IntfId intfId, U32 platIntfIndex, U16 sysInLif) {
  const DestinationId::IdType idType = idTypeOf(intfId);
  return key(idType == DestinationId::idTypeFlow ? egress : both, encodedDestination(idType, platIntfIndex & 0xFFFF),
             sysInLif, intfId);
}

SflowEsemKey SflowEsemKey::esemKeyForIngressSubIntf(Vorin::IntfId intfId, U16 sysPort, U16 sysInLif) {
  return key(ingress, encodedDestination(idTypeOf(intfId), sysPort), sysInLif, intfId);
}

SflowEsemKey SflowEsemKey::esemKeyForEgressSubIntf(Vorin::IntfId intfId, U16 destination) {
  // The in-LIF is 0 here, so sub-interfaces leaving through the same port have keys that differ
  // only in `intfId`, which takes part in the comparison.
  return key(egress, encodedDestination(DestinationId::idTypeSysPort, destination), 0, intfId);
}

SflowEsemKey SflowEsemKey::esemKeyForSnoopMirrorPort(U32 port) {
  return key(egress, encodedDestination(DestinationId::idTypeSnoopSysPort, port & 0xFFFF), 0, {});
}

SflowEsemKey SflowEsemKey::esemKeyForFlow(U32 flow) {
  // Larger numbers wrap: flow 65541 would get the key of flow 5.
  return key(egress, encodedDestination(DestinationId::idTypeFlow, flow & maxFlow), 0, {});
}

SflowEsemValue SflowEsemValue::esemValueFromCompactForm(U32 compactForm) {
  // 0x80000007 gives format 2 and index 7. Two bits cannot exceed 3, so this path never throws.
  return esemValueFromFormatIfIndex(compactForm >> 30, compactForm & 0x3FFFFFFF);
}

SflowEsemValue SflowEsemValue::esemValueFromFormatIfIndex(U32 format, U32 ifIndex) {
  // The format is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Format 2 with index 7 packs to 0x200000007; format 4 would need a 35th bit.
  return {Qel::UBits<34>((U64{format} << 32) | ifIndex)};
}

}  // namespace Hardware::Duve::Mivo
