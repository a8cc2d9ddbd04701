#pragma once

#include "platform/duve/AclCounters.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/tcam/RuviVO.h"
#include "platform/framework/Address.h"
#include "platform/framework/IntfId.h"

// The records of GRE tunnel termination: one per terminated tunnel and payload protocol, one below it per interface
// that receives the tunnel, and one below that per TCAM that holds the interface's entries.

// clang-format off
namespace Nox::NoxTapAgg { struct ForwardingInformation; }
namespace Wyr::Cli { struct Config; }
namespace Hardware::Duve::ZavaRurera { class TcamHwAction; }
namespace VaveZirUze { struct TapTunnelKey; }
// clang-format on

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct DbData;
class TcamWriter;

/// A terminated tunnel: the outer addresses of its packets, and the GRE protocol of their payload.
struct TapGreTunnelAclKey {
  /// No protocol given: the record covers every payload that the chip can strip.
  static constexpr U32 protocolNull = 0xFFFFFFFF;

  Vorin::IpGenAddr dstIpGenAddr;
  Vorin::IpGenAddr srcIpGenAddr;
  U32 protocol = protocolNull;

  QEL_FIELDS(dstIpGenAddr, srcIpGenAddr, protocol);
  bool operator==(const TapGreTunnelAclKey&) const = default;
  /// Destination first, then source, then protocol. An unspecified address, or one of no family, sorts after every
  /// specified one, and such wildcards sort among themselves by family.
  bool operator<(const TapGreTunnelAclKey& other) const;
};

/// The entries of one interface of one tunnel on one TCAM.
struct TapIntfInfoKey {
  static constexpr U16 noTcam = 2048;

  TapGreTunnelAclKey greKey;
  Vorin::IntfId intfId;
  SystemTcamId tcamId{noTcam};

  QEL_FIELDS(greKey, intfId, tcamId);
  bool operator==(const TapIntfInfoKey&) const = default;
  bool operator<(const TapIntfInfoKey& other) const;
};

enum class EntriesState : U8 {
  entriesInit = 0,
  entriesAllocPending = 1,
  entriesAllocated = 2,
  entriesAllocFailed = 3,
  entriesInstalled = 4,
};

/// A kind of GRE traffic that a record of all payloads terminates with an entry of its own.
struct SupportedGreTrafficType {
  /// 0xFFFF matches any protocol, or any flags.
  static constexpr U16 any = 0xFFFF;
  /// A tunnel type above this matches any.
  static constexpr U8 maxTunnelType = 14;

  U16 greProtocol = any;
  U16 greFlags = any;
  U16 greFlagsMask = any;
  U8 greIpv4TunnelType = maxTunnelType + 1;
  U8 additionalOffsetToTerminate = 0;
  bool terminateL2Hdr = false;
  bool markTailEditing = false;

  QEL_FIELDS(greProtocol, greFlags, greFlagsMask, greIpv4TunnelType, additionalOffsetToTerminate, terminateL2Hdr,
             markTailEditing);
  auto operator<=>(const SupportedGreTrafficType&) const = default;
};

/// The kinds that every chip strips, in the order of their entries.
const std::vector<SupportedGreTrafficType>& supportedGreTrafficTypes();

/// The counter feature of the entries of terminated tunnels.
inline constexpr FlexCounterFeatureId tapTunnelCounterFeature = 71;

/// What the records of one termination state machine share: the work sets through which it writes entries, the
/// requests that it has made, and the counters.
struct TapGreCommonData : Qel::Entity {
  QEL_ENTITY(TapGreCommonData);
  /// The records that each outstanding entry request is for.
  QEL_MAP(U32, TapIntfInfoKey, tapIntfInfoKeyMap);
  /// A key lives here from when it is queued until its entries are written, or overwritten invalid.
  QEL_SET(TapIntfInfoKey, installHwEntry);
  QEL_SET(TapIntfInfoKey, installInvalidHwEntry);
  /// The FAPs on every TCAM of which a tunnel interface gets entries.
  QEL_ATTR(SchanAccel::Fapmask, normalFapmask);
  /// These four exist while the counter engine serves the feature.
  QEL_ATTR(Pelto::Ptr<AclCountersAccessor>, counterAccessor);
  QEL_ATTR(Pelto::Ptr<CounterIndexTable>, counterIndexInUse);
  QEL_ATTR(Pelto::Ptr<CounterIndexTable>, counterIndexReady);
  QEL_ATTR(Pelto::Ptr<CrpsDrainInfoTable>, crpsDrainInfoTable);
};

/// What every record is made with.
struct TapGreContext {
  Pelto::Ptr<const DuveMivoCommonData> smcd;
  Pelto::Ptr<TapGreCommonData> tgcd;
  Pelto::Ptr<DbData> dbData;
  VazaVivo::Database dbType = VazaVivo::dbTapTunnelTermination;
  Pelto::Ptr<TcamWriter> tcamWriter;
  Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
  Pelto::Ptr<const Wyr::Cli::Config> wyrConfig;

  const Status& status() const;
  Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo(FapId fap) const;
};

/// Whether entries on this database get the row that decodes MvGre: on a Jericho2 system whose database can match and
/// transcode it.
bool isMvGreSupported(const DuveMivoCommonData& smcd, const Pelto::Ptr<const VazaVivo::TcamDbInfo>& dbInfo);
/// The counter of an entry's counter index.
CounterIndexInfo getCounterIndexInfo(const Status& status, SystemTcamId tcamId, U32 index);
/// The counter index of the entry at `offset` of `bank`.
U32 entryCounterIndex(const Status& status, FapId fap, U8 bank, U32 offset);

/// The entries of one interface of one tunnel on one TCAM, and where their request stands.
class TcamIdInfo : public Pelto::Node {
 public:
  TcamIdInfo(const TapGreContext& context, SystemTcamId tcamId, TapGreTunnelAclKey greTunnelKey, Vorin::IntfId intfId,
             FapId fapId)
      : tcamId(tcamId), greTunnelKey(std::move(greTunnelKey)), intfId(intfId), fapId(fapId), context_(context) {}

  TapIntfInfoKey key() const { return {greTunnelKey, intfId, tcamId}; }

  bool allocEntries();
  bool installEntries();
  void updateEntries();
  void freeEntries(bool invalidate);

  const SystemTcamId tcamId;
  const TapGreTunnelAclKey greTunnelKey;
  const Vorin::IntfId intfId;
  const FapId fapId;
  bool stale = false;
  EntriesState state = EntriesState::entriesInit;
  std::optional<RuviVO::Request> req;
  Pelto::Ptr<const RuviVO::Reply> rep;
  /// The entries that the reply gave last. The reply is updated in place, and holds none once the service takes its
  /// bank back; the counters of these entries stay in use until they are released.
  RuviVO::Entries given;

 private:
  std::optional<RuviVO::Request> addRequest();

  const TapGreContext& context_;
};

/// One interface that receives a tunnel: a tap port, a tap member of a TAP tunnel, or the TAP tunnel itself.
class TapIntfInfo : public Pelto::Node {
 public:
  TapIntfInfo(const TapGreContext& context, Vorin::IntfId intfId, TapGreTunnelAclKey greTunnelKey)
      : intfId(intfId), greTunnelKey(std::move(greTunnelKey)), context_(context) {}

  void allocEntries();
  /// Whether the entries are not where the port is now: it has moved, or had no place when they were asked for.
  bool placementStale() const;
  void handleEntryReply(const Pelto::Ptr<const RuviVO::Reply>& reply);
  void updateEntries();
  void freeEntries(bool invalidate);

  const Vorin::IntfId intfId;
  const TapGreTunnelAclKey greTunnelKey;
  /// The TAP tunnel that the interface was added for; the interface itself for a tap port.
  Vorin::IntfId parentIntfId;
  /// How the entries of a single protocol strip it, as the parent asked. Each tunnel and tap port says so for its own
  /// traffic: two of them that terminate one key must not strip each other's by whichever asked last.
  U8 featureHeaderLength = 0;
  bool ethEncapEnabled = false;
  std::map<SystemTcamId, Pelto::Ptr<TcamIdInfo>> tcamIdInfo;

 private:
  Pelto::Ptr<TcamIdInfo> tcamIdInfoIs(SystemTcamId tcamId, FapId fapId);
  void dropFirstRecord();

  const TapGreContext& context_;
};

/// What one TAP tunnel tells the entries of its interfaces.
struct TapTunnelSettings {
  bool grePreserve = false;
  /// The tunnel has tap members and none of them has a destination.
  bool tunnelIntfHasTapSourceNoDestination = false;
};

/// One terminated tunnel and payload protocol, and everything programmed for it.
class TapGreTunnelAclData : public Pelto::Node {
 public:
  TapGreTunnelAclData(const TapGreContext& context, TapGreTunnelAclKey key) : key(std::move(key)), context_(context) {}

  Pelto::Ptr<TapIntfInfo> tapIntfInfo(Vorin::IntfId intfId) const;
  Pelto::Ptr<TapIntfInfo> addIntfToAcl(Vorin::IntfId intfId, Vorin::IntfId parentIntfId);
  void tapIntfInfoDel(Vorin::IntfId intfId) { tapIntfInfo_.erase(intfId); }
  bool tapIntfInfoEmpty() const { return tapIntfInfo_.empty(); }

  void allocEntries();
  void freeEntries(bool invalidate);
  bool placementStale() const;

  /// `tunnel` is the TAP tunnel of a parent that is one, and null for a tap port.
  void installHwEntries(Vorin::IntfId intfId, Vorin::IntfId parentIntfId, const TcamIdInfo& tcamIdInfo,
                        const TapTunnelSettings* tunnel);
  void installInvalidHwEntries(Vorin::IntfId intfId, const TcamIdInfo& tcamIdInfo);

  /// Takes the counter indexes of the entries that a TCAM record was given out of use, as its entries go.
  void releaseCounterIndexes(const TcamIdInfo& tcamIdInfo);
  void counterIndexAllocated(SystemTcamId tcamId, U32 counterIndex) const;
  void counterIndexReleased(SystemTcamId tcamId, U32 counterIndex) const;
  AclCounterValue readCounter(SystemTcamId tcamId, U32 counterIndex) const;
  /// Adds what the tunnel's counters have counted since the last update to its entry of `tapTunnelCounterStatus`, and
  /// stamps the entry with the time. Answers the entry's key.
  VaveZirUze::TapTunnelKey handleCounterUpdateRequestTime() const;
  /// Registers every counter index of the record's entries again.
  void counterIndexAllocatedAll() const;

  const TapGreTunnelAclKey key;
  /// The counter indexes of the record's entries, by TCAM.
  std::map<SystemTcamId, std::set<U32>> counterInfo;

 private:
  void doSetFwdAction(ZavaRurera::TcamHwAction& action, Vorin::IntfId intfId, const TcamIdInfo& tcamIdInfo) const;
  void doAddCountAction(ZavaRurera::TcamHwAction& action, SystemTcamId tcamId, U8 bank, U32 offset);
  void doAddTailEditingAction(bool grePreserve, ZavaRurera::TcamHwAction& action, SystemTcamId tcamId, U8 bank,
                              U32 offset) const;

  const TapGreContext& context_;
  std::map<Vorin::IntfId, Pelto::Ptr<TapIntfInfo>> tapIntfInfo_;
};

/// Sets the fields of an action that strip a tunnel's headers. Answers false, with nothing set, for an offset that
/// the chip cannot strip.
bool doAddTerminatingAction(ZavaRurera::TcamHwAction& action, U16 protocol, U8 greIpv4TunnelType, U8 additionalOffset,
                            bool terminateEth, bool grePreserve, const FapRevision& revision,
                            Vorin::IntfId parentIntfId, bool tunnelIntfHasTapSourceNoDestination);

}  // namespace Hardware::Duve::Mivo
