#pragma once

#include "DuveMivo/tap/hardware/EntryHooks.h"
#include "platform/duve/DestinationId.h"
#include "platform/entities/VaveZirUze.h"
#include "platform/entities/VazaVivo.h"
#include "platform/framework/IntfId.h"

// clang-format off
namespace Errdisable { struct CauseStatus; }
namespace Interface { struct EthIntfConfig; struct EthIntfConfigDir; }
namespace Nox::NoxTapAgg { struct ForwardingInformation; }
namespace Oyx { class Machine; }
namespace Redundancy { struct RedundancyStatus; }
namespace SchanAccel { class CmdRingConfig; class Fapmask; }
namespace TapAgg { struct CliConfig; struct HwStatus; }
namespace TimestampKeyframe { struct CliConfig; struct Profile; struct Status; }
namespace Wyr::Cli { struct Config; }
namespace Hardware { struct SwTable; }
namespace Hardware::Duve { struct FapPortData; struct FapRevMajorList; class SharedHwShadow; struct Status; }
namespace Hardware::Duve::RuviVO { struct EntryReply; struct Reply; }
namespace Hardware::Duve::ZavaRurera { class TcamHwAction; class TcamHwEntry; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct DbData;
struct Destination;
class DuveMivoCommonData;
class MivoTcamDbManagerSm;
struct MivoStatus;
class TapAggDuvoHelper;
struct TapAggTunnelStatus;
struct TapPortInfo;

/// Where one interface sits in the hardware: what the TCAM entry of a tap port is built from.
struct IntfIdMapping : Pelto::Node {
  IntfIdMapping(Vorin::IntfId intfId, FapId fapId, SystemTcamId tcamId, FapPortId fapPortId,
                SystemPhyPortId sysPhyPortId, LocalCoreId core)
      : intfId(intfId), fapId(fapId), tcamId(tcamId), fapPortId(fapPortId), sysPhyPortId(sysPhyPortId), core(core) {}

  const Vorin::IntfId intfId;
  const FapId fapId;
  const SystemTcamId tcamId;
  /// Its low 16 bits are also the offset of the port's entry in its bank.
  const FapPortId fapPortId;
  const SystemPhyPortId sysPhyPortId;
  const LocalCoreId core;
};

struct TcamHwConstants {
  /// The entries asked for on each TCAM. The tap-port database is indexed by FAP port, so any number gets a whole bank.
  static constexpr U8 noOfDefaultEntries = 2;
  static constexpr U32 tcamBankSizeJericho2 = 2048;
  static constexpr U32 tcamBankSizeJericho = 4096;
  static constexpr U32 tcamBankSizeQumranAx = 2048;
  static constexpr U32 tcamBankSizeArad = 2048;

  bool operator==(const TcamHwConstants&) const = default;
};

/// The TPID indexes of the two special tags that tapped frames may carry before their VLAN tags.
struct TapAggSpecialTagTpids {
  static constexpr U8 tpIdL2Ts = 6;
  static constexpr U8 tpIdVnBr = 7;

  bool operator==(const TapAggSpecialTagTpids&) const = default;
};

/// Programs TAP aggregation into the Jericho2-family FAPs: the tap-port TCAM database, with an entry and an action for
/// each tap port that sends it to its group's destination; the chip-wide tables that TAP mode needs; the egress fields
/// of tool ports; and the MAC and PTC settings of tap ports. It keeps no configuration: every write is computed from
/// what it watches when the write is made.
///
/// It starts once the tap-port database is ready on every managed FAP in TAP mode, and runs while the command line's
/// mode is 1 or 2. Its TCAM entries and port registers go through the write ring; everything else is an entry of the
/// shared software tables.
///
/// TapAggResourceMgrSm.cpp has the life cycle and the routing of changes; TapPortTcam.cpp the database and the
/// entries; TapAggTables.cpp the chip-wide and per-port tables; TapPortFeatures.cpp what each kind of change rewrites.
class TapAggResourceMgrSm : public Qel::Reactor {
 public:
  /// The tap-port database.
  static constexpr VazaVivo::Database dbTapPort = VazaVivo::dbTapPort;
  /// What stands for no group.
  static constexpr U16 noGroup = 0xFFFF;

  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<const VazaVivo::TcamDbStatusDirBySlice> tcamDbStatusDirBySlice;
    Pelto::Ptr<const MivoStatus> mivoStatus;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
    Pelto::Ptr<const TapAgg::HwStatus> tapAggHwStatus;
    Pelto::Ptr<SwTable> mivoFilteringAct;
    Pelto::Ptr<SwTable> egressLlvpTable;
    Pelto::Ptr<SwTable> egressPerPortTableEmCmd;
    Pelto::Ptr<SwTable> egressPerPortTableLlvp;
    Pelto::Ptr<SwTable> egressPerPortTableTermCtx;
    Pelto::Ptr<SwTable> egressPerPortTableFwdCtx;
    Pelto::Ptr<SwTable> egressProtocolMap;
    Pelto::Ptr<SwTable> etppaPphBaseFieldsCg2;
    Pelto::Ptr<SwTable> ingressLlrLlvpTable;
    Pelto::Ptr<SwTable> ippaVttTrapStrengths0;
    Pelto::Ptr<SwTable> ippfVttTrapStrengths0;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    Pelto::Ptr<const Redundancy::RedundancyStatus> redStatus;
    Pelto::Ptr<SharedHwShadow> sharedHwShadow;
    Pelto::Ptr<Errdisable::CauseStatus> tapAggPortCauseStatus;
    Pelto::Ptr<const TimestampKeyframe::CliConfig> timestampKeyframeConfig;
    Pelto::Ptr<const TimestampKeyframe::Status> timestampKeyframeStatus;
    Pelto::Ptr<DbData> dbData;
    Pelto::Ptr<MivoTcamDbManagerSm> tcamDbManagerSm;
    Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus;
    Pelto::Ptr<const Interface::EthIntfConfigDir> ethIntfConfigDir;
    Pelto::Ptr<const TapAggDuvoHelper> duvoHelper;
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const Wyr::Cli::Config> wyrConfig;
    /// The machine that publishes the tap ports' nexthop-group destinations: until it is ready, one may be what the
    /// agent before published, which it has yet to confirm or withdraw.
    Pelto::Ptr<const Oyx::Machine> nexthopGroupDestinations;
  };

  explicit TapAggResourceMgrSm(Inputs inputs);
  ~TapAggResourceMgrSm() override;

  bool initialized() const { return initialized_; }
  bool tapAggEnabled() const { return tapAggEnabled_; }
  /// The request id of each TCAM's entries.
  const std::map<SystemTcamId, U32>& dbReqId() const { return dbReqId_; }
  Pelto::Ptr<TapPortInfo> hwTapPortInfo(Vorin::IntfId intf) const;
  // The entries that the reactors watch. A handler of a collection runs before its reactor is made or removed, so
  // these answer what was there before the change.
  Pelto::Ptr<const VaveZirUze::TapPortConfig> tapPort(Vorin::IntfId intf) const { return tapPort_.entry(intf); }
  Pelto::Ptr<const VaveZirUze::ToolPortConfig> toolPort(Vorin::IntfId intf) const { return toolPort_.entry(intf); }
  Pelto::Ptr<const Interface::EthIntfConfig> ethIntfConfig(Vorin::IntfId intf) const {
    return ethIntfConfig_.entry(intf);
  }

  // What the agent passes on.
  void handlePortMapVersion();
  void handleFapChange(FapId fap, bool added);
  /// Removes the ESEM commands of every FAP.
  void doCleanup();

  /// The interface is mapped to a port of a FAP of a managed revision.
  bool validPortOnManagedFapType(Vorin::IntfId intf) const;

  // The tap port's TCAM entry: the only way into it. A port that is not active, or no tap port any more, gets its key
  // written invalid and its action words left alone.
  void programTcamTapPort(Vorin::IntfId intf);
  /// The action of a tap port's entry as it would be written now, in bank `bank`; none without the database.
  Pelto::Ptr<ZavaRurera::TcamHwAction> buildTcamActionEntryForTapPort(U8 bank, const IntfIdMapping& mapping) const;
  Pelto::Ptr<ZavaRurera::TcamHwEntry> buildTcamEntryForTapPort(const IntfIdMapping& mapping, bool isActive) const;
  /// Where the port's traffic goes: its group's destination, or its nexthop groups', or nowhere.
  DestinationId tapPortDestination(Vorin::IntfId intf) const;

 private:
  using TapPorts = EntryReactors<Vorin::IntfId, VaveZirUze::TapPortConfig>;
  using ToolPorts = EntryReactors<Vorin::IntfId, VaveZirUze::ToolPortConfig>;
  using KeyframeProfiles = EntryReactors<Pelto::String, TimestampKeyframe::Profile>;
  using EthIntfConfigs = EntryReactors<Vorin::IntfId, Interface::EthIntfConfig>;
  using TcamDbStatusDirs = EntryReactors<Pelto::String, VazaVivo::TcamDbStatusDir>;
  using NexthopGroupDestinations = EntryReactors<Pelto::String, VaveZirUze::NexthopGroupDestination>;
  using Destinations = EntryReactors<VaveZirUze::GroupId, Destination>;

  /// Where a tap port's valid entry was written.
  struct TcamPlace {
    SystemTcamId tcamId;
    FapId fapId;
    FapPortId fapPortId;
    U8 bank = 0;

    bool operator==(const TcamPlace&) const = default;
  };

  /// What a tap port's action is made of.
  struct TapPortAction {
    DestinationId destination{DestinationId::idTypeSysPort, 0};
    U32 outlif = 0;
    U32 headerRemove = 0;
    /// The destination is the one published for the port's nexthop groups.
    bool fromNexthopGroups = false;
  };

  // Life cycle and routing (TapAggResourceMgrSm.cpp).
  void subscribe();
  void trackEntries();
  void trackReplies();
  void handleInitialized();
  void handleOperationalMode();
  void handleSlotInfo(const Pelto::String& slice);
  void handleTapPortEntry(Vorin::IntfId intf);
  void handleToolPortEntry(Vorin::IntfId intf);
  void initTapAggHw();
  void doHandleConfig();
  /// The part of the configuration pass that writes tap-port entries: the entries of every tap port, of the sources
  /// of each destination and of the sessions.
  void programTcamEntries();
  bool isTapAggMode() const;

  // The database and its banks (TapPortTcam.cpp).
  bool tapAggFapDbInfoReady() const;
  void doRequestReleaseTcamBank();
  void handleTcamKeyVersion();
  void handleTcamDbStatusDir();
  void recreateDbSmIfGone();
  bool isDbTapPortKeySize320(FapId fap) const;
  Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo(FapId fap) const;
  Pelto::Ptr<const IntfIdMapping> intfIdMapping(Vorin::IntfId intf) const;

  // The entries (TapPortTcam.cpp).
  TapPortAction tapPortAction(Vorin::IntfId intf) const;
  Pelto::Ptr<ZavaRurera::TcamHwAction> buildTcamAction(U8 bank, const IntfIdMapping& mapping,
                                                       const TapPortAction& action) const;
  VaveZirUze::GroupId tapPortGroupId(Vorin::IntfId intf) const;
  void updateHwShadowTcamEntry(U8 bank, U16 offset, const IntfIdMapping& mapping, bool isActive);
  void updateHwTcamEntry(U8 bank, U16 offset, const IntfIdMapping& mapping);
  void updateHwShadowTcamActionEntry(U8 bank, U16 offset, const IntfIdMapping& mapping);
  void updateHwTcamActionEntry(U8 bank, U16 offset, const IntfIdMapping& mapping);
  template <class AddCommands>
  void enqueueFromShadow(const IntfIdMapping& mapping, std::string_view what, const AddCommands& addCommands);
  void handleEntryReply(U32 id);
  /// Writes again the entries of the ports on one TCAM, which a reply has given banks: nothing else depends on it.
  void programTcam(SystemTcamId tcam);
  /// A tap port that has moved, or has no port any more, leaves behind an entry that would apply to whichever port
  /// takes its place. It is made invalid unless a tap port is there now.
  void invalidateOldTcamEntry(Vorin::IntfId intf, const std::optional<TcamPlace>& current);
  bool tapPortAt(FapId fap, FapPortId fapPortId) const;

  // Chip-wide tables (TapAggTables.cpp).
  void configureLlvpTable();
  void configureFilteringAction();
  void configurePphBaseFieldsCg2Table();
  void handleGreProtocol();
  /// Writes an entry of a chip-wide table on every managed FAP of `faps`, in each instance.
  template <class Accessor, class Fill>
  void writeGlobal(SwTable& table, const SchanAccel::Fapmask& faps, U16 index, const Fill& fill);
  void writeFilteringActionProfileFwd(const SchanAccel::Fapmask& faps, U8 saMulticast, U8 saEqualsDa);

  // Per-port tables (TapAggTables.cpp).
  void writeEgressPerPortTableLlvp(Vorin::IntfId intf, bool clear);
  void writeEgressPerPortTableTermCtx(Vorin::IntfId intf, bool clear);
  void writeEgressPerPortTableEmCmd(Vorin::IntfId intf, bool clear);
  void initPerPortTables();
  /// Drops the entries of places where no tool port is: ports that moved, or stopped being tool ports while nothing
  /// was programmed.
  void reconcilePerPortTables();
  std::optional<U8> toolPortLlvpProfile(Vorin::IntfId intf, const VaveZirUze::ToolPortConfig& toolPort) const;

  // What each change rewrites (TapPortFeatures.cpp).
  void handleTapPort(Vorin::IntfId intf);
  /// The MAC and PTC settings of a port at its place, a tap port's or the defaults, after its old place.
  void writePortSettings(Vorin::IntfId intf);
  /// A port with a tap-port entry while TAP aggregation runs; no port is one while it is off.
  bool isActiveTapPort(Vorin::IntfId intf) const;
  /// The defaults at the place of each port of a managed FAP that is no active tap port, where they have not been
  /// written.
  void givePortsDefaults();
  /// The old place of a port that has moved, or gone, gets the defaults back where no tap port has it now, or is
  /// cleared where no port has its MAC any more.
  void restoreOldPlace(Vorin::IntfId intf);
  /// Whether a port of the FAP has that MAC.
  bool macPortHeld(FapId fap, AradNifPortId nifPort) const;
  void handleFcsError(Vorin::IntfId intf, bool isTapPort, bool isActive);
  void handleFcsErrorMode();
  void handleTapTruncation(Vorin::IntfId intf);
  void handleTruncationSize();
  void handleTapVxlanStrip(Vorin::IntfId intf);
  void handleToolPort(Vorin::IntfId intf);
  void handleToolPorts();
  void handleTimestampKeyframeConfig(const Pelto::String& profile);
  void handleForwardingEngineEncryption(FapId fap);
  void handleSession(Vorin::IntfId intf);
  void handleDestination(VaveZirUze::GroupId groupId);
  void handleTapNexthopGroupDestination(const Pelto::String& name);
  void handleNexthopGroupDestinationsReady();
  void handleComponentSource(const Pelto::String& name);
  void handleLagMembership(Vorin::IntfId intf);

  const Inputs in_;
  bool initialized_ = false;
  bool tapAggEnabled_ = false;
  std::map<SystemTcamId, U32> dbReqId_;
  /// The MAC and PTC settings written at the place of each port: of each tap port, and once the configuration pass
  /// has run, of every other port of a managed FAP.
  std::map<Vorin::IntfId, Pelto::Ptr<TapPortInfo>> hwTapPortInfo_;
  std::map<Vorin::IntfId, TcamPlace> tcamPlace_;
  /// The tap ports whose action, as last written, sends where their nexthop groups do. Without the feature
  /// `TapAggNexthopGroupDF` such a port keeps that destination until it is written again, but a port written without
  /// one takes the first that comes: a start may write a port that the agent before published, before it publishes
  /// the destination of the groups that the port was given meanwhile, and must send it there as a start of the same
  /// state does.
  std::set<Vorin::IntfId> nexthopGroupsWritten_;
  /// The nexthop-group destinations that the agent before published, as long as their machine has neither confirmed
  /// nor changed them: a port written with one takes what the machine makes of it, its change or its removal, as a
  /// start of the same state sends the port where the machine sends it.
  std::set<Pelto::String> inheritedNexthopGroups_;

  /// A pass over many tap ports, which reads nothing that it changes: it writes each port's entry once, the first
  /// time it comes to it, and, for a reply, only those of the ports on the reply's TCAM.
  struct EntryPass {
    std::optional<SystemTcamId> tcam;
    std::set<Vorin::IntfId> written;
  };
  std::optional<EntryPass> entryPass_;

  /// Hears of the replies that come and go, and of each one's new versions.
  EntryReplyReactors entryReplies_{*this};
  // One reactor for each entry that the manager watches, in the order in which they are made.
  TapPorts tapPort_{*this};
  KeyframeProfiles keyframeProfile_{*this};
  ToolPorts toolPort_{*this};
  EthIntfConfigs ethIntfConfig_{*this};
  TcamDbStatusDirs tcamDbStatusDir_{*this};
  NexthopGroupDestinations tapNexthopGroupDestination_{*this};
  Destinations destination_{*this};
};

}  // namespace Hardware::Duve::Mivo
