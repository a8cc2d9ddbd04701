#pragma once

#include <map>
#include <optional>
#include <set>

#include "DuveMivo/chip/PortMirrorConfig.h"
#include "platform/duve/Ids.h"
#include "platform/entities/SwTable.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/Reactor.h"

// clang-format off
namespace Hardware::Duve { struct FapPortData; struct SflowIntfStatus; }
// clang-format on

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
class DuveMivoCommonData;
struct IreCtxtMapInfo;

/// What TX port mirroring and egress sFlow share on the chips. A copy taken where a port transmits re-enters its chip
/// on the port's mirror recycle channel; the IRE context map says at which port it then arrives (the core's TX
/// mirror port, or a recirculation port), and that port's default snoop profile decides how strongly it is copied.
///
/// It reads each FAP's IRE interface base addresses back from the chip, and parks the interfaces whose entry waits
/// for a base address or a recycle channel until they come. It writes only on FAPs of the Jericho2 and Jericho3
/// families, through the shared tables of the IRE context map and of PinfoLlr.
class TxMirroringResourceMgr : public Qel::Reactor {
  QEL_TYPE(TxMirroringResourceMgr, Qel::Reactor);

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<SwTable> mivoIreCtxtMapPtc;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<SwTable> mivoPinfoLlrActionSnp;
    /// What egress sFlow publishes as sampled, also as an earlier agent left it.
    Pelto::Ptr<const SflowIntfStatus> sflowIntfStatus;

    QEL_FIELDS(smcd, mivoIreCtxtMapPtc, cmdRingHelper, fapPortData, mivoPinfoLlrActionSnp, sflowIntfStatus);
  };

  explicit TxMirroringResourceMgr(Inputs inputs);
  ~TxMirroringResourceMgr() override;

  const Inputs& inputs() const { return in_; }

  /// Writes the IRE context map entry of `intf`, or parks it. The empty `recircPortIntf` stands for the core's TX
  /// mirror port.
  void programIreCtxMap(Vorin::IntfId intf, Vorin::IntfId recircPortIntf);
  /// Takes the interface's entry away, or its parked one, as a start writes none for a port that nothing sends to
  /// egress.
  void ireCtxtMapDel(Vorin::IntfId intf);
  /// Takes away the entry that an earlier agent wrote for a port that this one has written none for.
  void earlierIreCtxtRowDel(Vorin::IntfId intf);
  /// Takes away the entries of the interfaces, on the FAPs given or on another FAP, that are no longer where their
  /// port's place, channel and base address put them now.
  void dropMovedIreCtxtRows(const std::set<FapId>& faps);
  void programPendingIntfToHardware(FapId fap);
  void readIreIntfBaseConfig();
  void readIreIntfBaseConfigPerFap(FapId fap);
  void handleIntfBaseAddrMap(FapId fap);
  void dropIreCtxtRowsBelowBase(FapId fap);
  void handleMirrChannel(Vorin::IntfId intf);
  bool parkedOnItsFap(Vorin::IntfId intf, FapId fap) const;

  /// The TX mirror port of every core of every FAP is snooped at strength 6; off writes 0.
  void programDefaultSnpStrengthForTxMirrorPorts(bool enable);
  void programDefaultSnpStrengthForSppId(SystemPhyPortId sppId, bool enable);
  void programDefaultSnpStrengthForRecircPort(FapId fap, FapPortId port, LocalCoreId core, bool enable);
  /// Whether the port, where it stands now, has a snoop strength of this agent's.
  bool defaultSnpStrengthHas(SystemPhyPortId sppId) const;
  /// Egress sFlow: all VLAN indexes of the port to TX mirror profile 0, or 7 for a port whose sub-interfaces it
  /// samples.
  void programSflowTxPortConfig(Vorin::IntfId intf, bool enable);
  /// Egress sFlow samples the port no more: its TX profile is what a start gives a port that nothing sends to egress,
  /// 7 while mirroring resets such ports and none otherwise.
  void sflowTxPortRelease(Vorin::IntfId intf);
  /// Whether the port holds egress sFlow's profile 7 for its sub-interfaces, which egress sFlow takes back itself: as
  /// it gave it, or as an earlier agent published it before this one's egress sFlow has had its say.
  bool sflowSubIntfProfileHas(Vorin::IntfId intf) const;

  void doCleanup();
  void handleFapChange(FapId fap, bool added);

  /// What mirroring and egress sFlow last wrote in the port mirror tables: the TX tables, which they share, and the RX
  /// table, which mirroring alone writes.
  PortMirrorTablesRecord& portMirrorTablesRecord() { return portMirrorTablesRecord_; }

  /// Created at once, and kept.
  QEL_ATTR(Pelto::Ptr<IreCtxtMapInfo>, ireCtxtMapInfo);
  /// FAPs whose base-address read is out.
  QEL_SET(FapId, readsInQueue);
  /// The TX mirror sources; egress sFlow does not sample them.
  QEL_SET(Vorin::IntfId, txMirrorIntf);
  /// The ports that egress sFlow gave its own TX mirror profile, 0 or 7, each with its FAP, until it takes the profile
  /// back or the FAP goes. Mirroring's reset of the ports that no source claims passes over them: it would stop their
  /// sampling. A TX source that takes the port ends the claim: the profile is mirroring's from then on.
  QEL_MAP(Vorin::IntfId, FapId, sflowTxIntf);
  /// Whether mirroring gives the ports that no TX source claims profile 7, as it does while a session exists.
  QEL_ATTR(bool, unclaimedPortsReset);
  /// Interfaces that wait, each with its recirculation port.
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, pendingIreCxtIntfMap);

 private:
  void handleInitialized();
  void ireCtxtMapInfoIs();
  /// No FAP's base addresses are read while a Jericho3-family FAP is present.
  bool baseAddressesRead() const;
  /// Only these families have the two tables.
  bool writable(FapId fap, const char* writer) const;
  /// Where the interface's entry would stand now; nothing for a port without a place or a channel.
  std::optional<EntryKey> ireCtxtRowOf(Vorin::IntfId intf) const;
  void dropIreCtxtRow(Vorin::IntfId intf);
  /// Takes away what stands at the places of the FAP whose entry waited for its base address, to be written or to go,
  /// and that no interface of this agent has written since.
  void dropRowsLeftUnwritten(FapId fap);

  const Inputs in_;
  PortMirrorTablesRecord portMirrorTablesRecord_;
  /// The entry that each interface's last write made, and the interface that wrote each entry last.
  std::map<Vorin::IntfId, EntryKey> ireCtxtRow_;
  std::map<EntryKey, Vorin::IntfId> ireCtxtRowOwner_;
  /// Interfaces whose entry, written before this agent, goes once their FAP's base address is known, by that FAP.
  std::map<FapId, std::set<Vorin::IntfId>> earlierRowToDrop_;
  /// The places, core and channel, whose entry waits for their FAP's base address to be written or to go, by FAP.
  std::map<FapId, std::set<std::pair<U8, U32>>> placesAwaitingBase_;
  /// The last mirror channel known of each interface: the mirror initialisation takes the channels away before it
  /// gives them again.
  std::map<Vorin::IntfId, U32> channelSeen_;
};

}  // namespace Hardware::Duve::Mivo
