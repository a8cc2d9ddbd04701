#pragma once

#include <set>

#include "DuveMivo/chip/SflowTrapProfile.h"
#include "platform/duve/DestinationId.h"
#include "platform/duve/SflowMode.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/L2L3.h"
#include "platform/framework/UBits.h"

// The vocabulary of accelerated sFlow: what its machines tell each other, and what the chips' Eventor engines and ESEM
// tables are given. `SnifProfile` here is accelerated sFlow's own pair of statistics code and command; the chip
// layer's profile number is `Duve::SnifProfile`.

namespace Hardware::Duve {

struct Status;

}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

enum EventorBankType : U8 { EventorBankTypeRx = 0, EventorBankTypeTx = 1 };
enum EventorSpaceRegionsType : U8 { EventorSpaceRegionsTypeRx = 0, EventorSpaceRegionsTypeTx = 1 };
/// The header protocols of an sFlow version 5 raw packet header record.
enum SflowHeaderProtocol : U8 {
  sflowHeaderProtocolEth = 1,
  sflowHeaderProtocolIpv4 = 11,
  sflowHeaderProtocolIpv6 = 12,
};
/// Which ESEM table an entry belongs in: the source table (a sample's input interface), the destination table (its
/// output interface), or both.
enum SflowEsemKeyType : U8 { ingress = 0, egress = 1, both = 2 };

const char* enumName(EventorBankType type);
const char* enumName(EventorSpaceRegionsType type);
const char* enumName(SflowHeaderProtocol protocol);
const char* enumName(SflowEsemKeyType type);

/// The client name under which accelerated sFlow asks the platform's resource services.
const char* sflowAccelClientName();

/// An sFlow sniff profile: the statistics code and command that select it, and its FAP.
struct SflowSnifProfileKey {
  /// The FAP that stands for every FAP.
  static constexpr U16 allFaps = 2046;

  U16 statisticsCode = 0;
  U8 statisticsCmd = 0;
  FapId fapId;

  QEL_FIELDS(statisticsCode, statisticsCmd, fapId);
  auto operator<=>(const SflowSnifProfileKey&) const = default;
};

/// Where a sniff profile sends its sampled copies (toward the Eventor port of a FAP), and the outlif they carry.
struct SflowSnifProfile {
  DestinationId destinationId;
  U32 outlifValue = 0;

  QEL_FIELDS(destinationId, outlifValue);
  auto operator<=>(const SflowSnifProfile&) const = default;
};

/// A collector as the hardware reaches it.
struct CollectorInfo {
  Vorin::IpGenAddr dstIp;
  Vorin::IpGenAddr srcIp;
  U16 port = 0;
  Bridging::VlanId vlanId;
  Vorin::EthAddr ethAddr;

  QEL_FIELDS(dstIp, srcIp, port, vlanId, ethAddr);
  auto operator<=>(const CollectorInfo&) const = default;
};

/// A sniff profile of the chip by statistics code and command.
struct SnifProfile {
  U16 code = 0;
  U8 cmd = 0;

  QEL_FIELDS(code, cmd);
  auto operator<=>(const SnifProfile&) const = default;
};

/// The Eventor engine's contexts and builders, 0 to 15; `null` is none. A builder serves the context of its number.
using EventorContextId = Qel::Id<"Hardware::Duve::Mivo::EventorContextId", U8, 0, 16>;
using EventorBuilderId = Qel::Id<"Hardware::Duve::Mivo::EventorBuilderId", U8, 0, 16>;

/// The contexts and builders of accelerated sFlow: IPv4 and IPv6 datagrams, of flow samples and of expanded ones.
struct SflowAccelConstants {
  static constexpr EventorContextId eventorContextV4{0};
  static constexpr EventorContextId eventorContextV6{1};
  static constexpr EventorBuilderId eventorBuilderV4{0};
  static constexpr EventorBuilderId eventorBuilderV6{1};
  static constexpr EventorContextId eventorExpandedSampleContextV4{2};
  static constexpr EventorContextId eventorExpandedSampleContextV6{3};
  static constexpr EventorBuilderId eventorExpandedSampleBuilderV4{2};
  static constexpr EventorBuilderId eventorExpandedSampleBuilderV6{3};
  static constexpr EventorContextId firstUnusedContext{4};
  static constexpr EventorBuilderId firstUnusedBuilder{4};
};

/// A sample carries one raw packet header record of the first 128 bytes of the packet.
struct FlowSampleHeaderAndRecord {
  static constexpr U8 headerSizeAfterTruncation = 128;
  /// The record's 16 bytes of fields, and the header.
  static constexpr U8 headerSampledDataLength = 144;
  static constexpr U8 headerRecordDataFormat = 1;
  static constexpr U8 numFlowRecord = 1;

  /// The length of a sample's data after its format and length words. Fatal for a mode without samples.
  static U8 sampledDataLength(SflowMode mode);
  /// The sample's format: 1 for a flow sample, 3 for an expanded one. Fatal likewise.
  static U8 flowSampleHeaderDataFormat(SflowMode mode);
};

/// How the sniff system header crops a sampled copy.
struct SnifTableCropFields {
  static constexpr bool cropPktEn = true;
  static constexpr U16 cropPktSize = 128;
  static constexpr bool allowPadToCropSize = true;
};

/// A DSCP value. Throws `Qel::RangeException` above 63.
class DscpValue : public Qel::Bounded<U8, 0, 63> {
 public:
  constexpr DscpValue() = default;
  template <std::integral T>
  DscpValue(T value)  // NOLINT(google-explicit-constructor): the setter takes a plain number
      : Bounded(inRange(value) ? value
                               : throw Qel::RangeException(
                                     "Hardware::Duve::Mivo::SflowAccelResourceMgrConfig::dscpValue < 0 or > 63 not "
                                     "allowed")) {}
};

/// What accelerated sFlow asks of the sFlow resource manager, which programs it.
struct SflowAccelResourceMgrConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelResourceMgrConfig);
  QEL_MAP(SflowSnifProfileKey, SflowSnifProfile, sflowProfile);
  QEL_ATTR(DscpValue, dscpValue);
  QEL_MAP(FapId, SflowTrapProfile, sflowTrapProfile);
  /// One interface per FAP on which accelerated sFlow is enabled.
  QEL_SET(Vorin::IntfId, trapIntf);
  /// False while an Eventor engine is being programmed.
  QEL_ATTR(bool, enableSampling, true);
  /// The FAPs whose Eventor engine is programmed.
  QEL_SET(FapId, eventorStatus);
};

struct SflowAccelPPStatus : Qel::Entity {
  QEL_ENTITY(SflowAccelPPStatus);
  /// The FAPs whose collector multicast group is in place.
  QEL_SET(FapId, sflowAccelPPStatus);
  /// The FAPs whose Eventor engine is programmed.
  QEL_SET(FapId, eventorStatus);
};

struct SflowCollectorInfo : Qel::Entity {
  QEL_ENTITY(SflowCollectorInfo);
  QEL_ATTR(Vorin::IpGenAddr, agentIpAddr);
  /// Each collector, and its VRF.
  QEL_MAP(CollectorInfo, L3::VrfName, collectorInfo);
};

/// A collector UDP port, and how many collectors use it. The count notifies nobody.
struct UdpPortsConfig : Qel::Entity {
  QEL_ENTITY(UdpPortsConfig);
  QEL_ATTR(U16, udpPort);

  U32 refCount = 0;
  void refCountInc(U32 n) { refCount += n; }
  void refCountDec(U32 n) { refCount -= n; }
};

struct LagMapping : Qel::Entity {
  QEL_ENTITY(LagMapping);
  QEL_MAP(Vorin::IntfId, SnifProfile, lagToProfile);
};

struct SnifProfileToFapMapping : Qel::Entity {
  QEL_ENTITY(SnifProfileToFapMapping);
  QEL_MAP(SnifProfile, FapId, snifProfileToFap);
};

/// A set of profiles that notifies nobody.
struct SnifProfileSet : Qel::Entity {
  QEL_ENTITY(SnifProfileSet);

  std::set<SnifProfile> profile;
  void profileIs(SnifProfile p) { profile.insert(p); }
  bool profileDel(SnifProfile p) { return profile.erase(p) != 0; }
  void profileDelAll() { profile.clear(); }
  bool profileHas(SnifProfile p) const { return profile.contains(p); }
};

struct LagConfig : Qel::Entity {
  QEL_ENTITY(LagConfig);
  /// The LAGs that need a sniff profile.
  QEL_SET(Vorin::IntfId, lag);
};

/// The FAPs whose Eventor engine accelerated sFlow programs, and the agent address that its datagrams carry.
struct SflowEventorConfig : Qel::Entity {
  QEL_ENTITY(SflowEventorConfig);
  QEL_SET(FapId, fap);
  QEL_ATTR(Vorin::IpGenAddr, agentIpAddr);
};

/// The key of an ESEM entry: its tables, the sampled packet's destination in the chip's 21 bits, the in-LIF, and the
/// interface it stands for (none for the fixed keys of CPU-side ports and flows).
struct SflowEsemKey {
  SflowEsemKeyType type = ingress;
  Qel::UBits<21> destination;
  U16 sysInLif = 0;
  Vorin::IntfId intfId;

  QEL_FIELDS(type, destination, sysInLif, intfId);
  auto operator<=>(const SflowEsemKey&) const = default;

  /// The low 16 bits of the destination: a system port, or a LAG member's port.
  U16 sysPort() const { return static_cast<U16>(destination & 0xFFFF); }
  /// Whether the destination is a LAG's with a member id, by the system's LAG mode.
  bool isLagMemberKey(const Status& duveStatus) const;

  /// A port's, a LAG's (both tables) or a drop-VOQ interface's (destination table) key, from the low 16 bits of its
  /// platform index.
  static SflowEsemKey esemKeyFromPlatIntfIndex(Vorin::IntfId intfId, U32 platIntfIndex, U16 sysInLif);
  /// A sub-interface's source-table key: its parent's port and its in-LIF.
  static SflowEsemKey esemKeyForIngressSubIntf(Vorin::IntfId intfId, U16 sysPort, U16 sysInLif);
  /// A sub-interface's destination-table key, by the port it leaves through.
  static SflowEsemKey esemKeyForEgressSubIntf(Vorin::IntfId intfId, U16 destination);
  static SflowEsemKey esemKeyForSnoopMirrorPort(U32 port);
  /// A flow's destination-table key, from the low 16 bits of its number: a key holds flows up to `maxFlow`.
  static SflowEsemKey esemKeyForFlow(U32 flow);
  static constexpr U32 maxFlow = 0xFFFF;
};

/// A LAG, or a sub-interface of one: where accelerated sFlow counts an interface as a LAG.
bool isLagOrLagSubIntf(Vorin::IntfId intf);

/// The interface that an ESEM entry gives a sample: an SNMP index in the low 32 bits, its format in the two above.
struct SflowEsemValue {
  Qel::UBits<34> value;

  QEL_FIELDS(value);
  auto operator<=>(const SflowEsemValue&) const = default;

  U32 ifIndex() const { return static_cast<U32>(value & 0xFFFFFFFF); }
  U8 ifFormat() const { return static_cast<U8>(value >> 32); }

  /// From sFlow's 32-bit form: the format in the top two bits, the index in the rest.
  static SflowEsemValue esemValueFromCompactForm(U32 compactForm);
  /// Throws `Qel::RangeException` for a format above 3.
  static SflowEsemValue esemValueFromFormatIfIndex(U32 format, U32 ifIndex);
};

/// The ESEM entries that accelerated sFlow wants in the chips.
struct SflowEsemEntries : Qel::Entity {
  QEL_ENTITY(SflowEsemEntries);
  QEL_MAP(SflowEsemKey, SflowEsemValue, esem);
};

}  // namespace Hardware::Duve::Mivo
