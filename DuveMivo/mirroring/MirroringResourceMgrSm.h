#pragma once

#include <map>
#include <optional>
#include <set>

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/MivoActionCmdTypes.h"
#include "DuveMivo/chip/PortMirrorInfo.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveMirroring.h"
#include "platform/entities/Mirroring.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/MirroringSmHelper.h"

// clang-format off
namespace DuveTm { struct TmMapping; }
namespace Hardware::DuveLag { struct Status; }
namespace SchanAccel { struct CoprocessorStatus; }
// clang-format on

namespace Hardware::Duve {
struct DuveLagInternalLagConfig;
struct FapPortData;
struct FapRevMajorList;
struct InternalLagClientStatus;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
class DuveMivoCommonData;
class DuveMivoTrapTable;
class ExemEmTableWriter;
class MirrorSnifActionHwTable;
class MirrorSnifSysHeaderInfoHwTable;
struct MivoStatus;
class PortMirrorTablesRecord;
class TxMirroringResourceMgr;

/// A session with one of its egress ACLs; a congestion session stands with the default key.
struct SessionAndAclKey {
  Pelto::String session;
  Nox::AclKey aclKey;

  QEL_FIELDS(session, aclKey);
  explicit operator bool() const { return *this != SessionAndAclKey(); }
  auto operator<=>(const SessionAndAclKey&) const = default;
};

/// The one owner of mirroring's chip state. A session's id is its sniff profile, one above the generic machine's
/// global id, and the operations take that profile (`sniffProfile`, `profile`); only `doHandleCpuQueue` and
/// `handleMcastDestination` take the global id itself. Their traces call either number "globalId".
///
/// Each session has a mirror action command, stored in `mirrorActions` by profile; storing one writes it on every
/// FAP with an attached coprocessor, and a profile without one is written as a drop. Its sources are write requests
/// by port, RX into the ingress mirror profiles and TX through one of six TX mirror profiles; a request is written
/// at once and again whenever the chips need it. A session whose TX copies go into a GRE tunnel has a second action
/// at its profile plus 16.
///
/// MirroringResourceMgrSm.cpp has its frame, MirrorSessions.cpp the destinations, MirrorSources.cpp the port sources
/// and TX profiles, MirrorSystemHeaders.cpp the system headers, MirrorActions.cpp the actions and the rewrites.
class MirroringResourceMgrSm : public Qel::Reactor {
  QEL_TYPE(MirroringResourceMgrSm, Qel::Reactor);

  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const DuveLag::Status> duveLagStatus;
    Pelto::Ptr<MivoStatus> duveMivoStatus;
    Pelto::Ptr<const Mirroring::Config> mirroringHwConfig;
    Pelto::Ptr<const Mirroring::Status> mirroringStatus;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
    Pelto::Ptr<const InternalLagClientStatus> internalLagClientStatus;
    Pelto::Ptr<const DuveLagInternalLagConfig> duveLagInternalLagConfig;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;
    Pelto::Ptr<TxMirrorInfo> txMirrorInfo;
    Pelto::Ptr<EpmfMirrorInfo> epmfMirrorInfo;
    Pelto::Ptr<TxMirroringResourceMgr> txMirroringResourceMgr;
    Pelto::Ptr<const MirrorAclConfig> mirrorAclConfig;
    Pelto::Ptr<MirrorEgressAclStatus> mirrorEgressAclStatus;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> attachedCoprocessor;
    Pelto::Ptr<ExemEmTableWriter> exemEmTableWriter;
  };

  /// Mirror sessions use the profiles 1 to 15; the GRE copy of one is this much higher.
  static constexpr U8 lastSessionProfile = 15;
  static constexpr U8 txGreProfileOffset = 16;
  /// The session's destination is a port of a multi-destination session's recirculation, or the CPU.
  static constexpr U32 multiDestOutlifBase = 1022;
  /// The most bytes that the egress can be told to skip: its parsing start offset has 8 bits.
  static constexpr Mirroring::HeaderRemovalSize maxHeaderRemovalSize = 0xFF;
  /// Whether the copies of a session with this header-removal size lose their headers. One that asks for more than
  /// the chip can skip keeps them, and is no header-removal session.
  static bool removesHeaders(Mirroring::HeaderRemovalSize size) { return size != 0 && size <= maxHeaderRemovalSize; }

  /// Whether egress ACL sources of mirror sessions are programmed from the generic machine's hooks too, which makes
  /// the manager keep its own set of them. Read once per process.
  static bool filteredTxMirroringToGre();

  explicit MirroringResourceMgrSm(Inputs inputs);
  ~MirroringResourceMgrSm() override;

  const Inputs& inputs() const { return in_; }
  bool initialized() const { return initialized_; }
  bool fapHasCoprocessor(FapId fap) const;
  bool greTsEnabled() const;
  void doCleanup();

  // Sessions and their destinations.
  bool doCreateMirror(const Pelto::String& name, int profile, Vorin::IntfId destIntf, Nox::NoxTunnelId tunnelId);
  bool doCreateGreTunnelMirror(const Pelto::String& name, int profile, Vorin::IntfId destIntf,
                               Nox::NoxTunnelId tunnelId);
  void doHandleCpuQueue(const Pelto::String& name, int globalId);
  bool doRemoveMirror(const Pelto::String& name, int profile, const Nox::NoxPortList& dstPortList);
  bool removeMirrorSinglePort(const Pelto::String& name, int profile, Vorin::IntfId destIntf);
  bool doRemoveGreTunnelMirror(const Pelto::String& name, int profile, Vorin::IntfId destIntf);
  DestinationId destinationIdForMirrorSession(const Pelto::String& name, Vorin::IntfId destIntf) const;
  ActionCmdMirrorInfo updateActionCmdDestinationId(SnifProfile profile) const;
  SystemPhyPortId parentIntfSystemPhyPortId(Vorin::IntfId intf) const;
  void handleMcastDestination(int globalId);
  void handleRecircPort(const Pelto::String& name);
  void handlePortToLag(Vorin::IntfId intf);
  void configDstPort(const Pelto::String& name, int profile, Vorin::IntfId target, U32 mode, bool add);
  void disableFilter(Vorin::IntfId intf, U32 profile, U32 mode);
  void enableFilter(Vorin::IntfId intf, U32 profile, U32 mode);
  /// Runs `change`, then gives the profile's action back the sample rate and truncation that it had before: for the
  /// new destinations that the generic machine does not see, and so does not follow with its settings.
  void keepSampling(SnifProfile profile, const std::function<void()>& change);

  // Port sources.
  bool doAddSourceToHardware(const Pelto::String& session, int sniffProfile, Vorin::IntfId srcIntf,
                             Mirroring::Direction dir);
  void doRemoveSourceFromHardware(const Pelto::String& session, int sniffProfile, Vorin::IntfId srcIntf,
                                  Mirroring::Direction dir);
  void rxPortMirrorInfoWriteReqIs(Vorin::IntfId intf, const RxPortMirrorInfo& info);
  RxPortMirrorInfo rxPortMirrorInfoWriteReqDel(Vorin::IntfId intf);
  void rxPortMirrorInfoWriteReqDelAll();
  void handleRxPortMirrorInfoWriteReq(Vorin::IntfId intf);
  void programRxPortMirrorInfo(const RxPortMirrorInfo& info);
  void programIreCtxMap(Vorin::IntfId intf);
  /// Whether the port stands on a FAP that mirroring does not serve.
  bool onUnservedFap(Vorin::IntfId intf) const;
  /// Takes away the requests of the ports that now stand on a FAP that mirroring does not serve, and adds again the
  /// sources of the ports that have come from one.
  void followServedFaps();
  /// The ports that hold an RX or a TX write request, or that a session holds its TX profile for.
  std::set<Vorin::IntfId> sourcePorts() const;
  /// Adds the sources recorded for the ports again, in a start's order.
  void addSourcesAgain(const std::set<Vorin::IntfId>& ports);
  /// Takes the port sources' programming away while port mirroring is disabled, and adds it again once it is not.
  void handlePortMirroringDisabled();
  void dropRequests(Vorin::IntfId intf);
  void forgetAddedSource(Vorin::IntfId intf, const Pelto::String& session, Mirroring::Direction dir);
  /// Writes no mirroring on the ports of the programmed FAPs that no request covers: a source removed while the agent
  /// was down must not go on mirroring to whichever session now holds its profile. The chip machine calls it once its
  /// sessions are programmed, and at each change of them; each port is reset once while its FAP is programmed, with the
  /// first session, and a port or FAP that comes later is reset by the rewrite that programs it. Once no session is
  /// left, the ports that were reset get no TX profile again, as a start without sessions writes none; a start without
  /// sessions gives every port none, and its FAP the TX profile map, whatever an earlier agent left there.
  void resetUncoveredPorts();

  // ACL sources, which replace the port's whole-port mirroring.
  bool hasHwSrcAcl(Vorin::IntfId intf) const;
  /// Nothing if the session lists neither the interface nor its LAG.
  std::optional<Nox::AclKey> getAclKey(const Pelto::String& session, Vorin::IntfId intf) const;
  bool doAddHwSrcAcl(const Pelto::String& session, int sniffProfile, Vorin::IntfId srcIntf, Mirroring::Direction dir);
  void doRemoveHwSrcAcl(const Pelto::String& session, int sniffProfile, Vorin::IntfId srcIntf,
                        Mirroring::Direction dir);

  // Egress-ACL and congestion mirroring, through the egress PMF.
  void doAddEpmfSourceToHardware(const MirrorSessionAndSrcInfo& info);
  void doRemoveEpmfSourceFromHardware(const MirrorSessionAndSrcInfo& info);
  /// Removes the source only if its session holds it.
  void dropHeldEpmfSource(const MirrorSessionAndSrcInfo& info);
  void addEpmfResourcesToSession(const Pelto::String& session);
  /// Whether a profile went back to its pool.
  bool removeEpmfResourcesFromSession(const Pelto::String& session);
  void programEpmfPortMirrorConfigOnAllFaps() const;
  void programEpmfHardwareResourceAll();
  void doHandleCongestionMonitor(const Pelto::String& session);
  void doAddEpmfResourcesForCongestionSession(const Pelto::String& session);
  void doRemoveEpmfResourcesForCongestionSession(const Pelto::String& session);
  void markStaleEpmfMirrorProfile();
  void sweepStaleEpmfMirrorProfile();
  void maybeLogStatusForSessionAndAcl(const Pelto::String& session, const Nox::AclKey& aclKey, bool ok);
  void maybeLogStatusForCongestionSession(const Pelto::String& session, bool ok);
  const std::set<Pelto::String>& staleEpmfMirrorProfile() const { return staleEpmfMirrorProfile_; }
  void staleEpmfMirrorProfileIs(const Pelto::String& session) { staleEpmfMirrorProfile_.insert(session); }
  bool staleEpmfMirrorProfileDel(const Pelto::String& session) { return staleEpmfMirrorProfile_.erase(session) != 0; }
  void staleEpmfMirrorProfileDelAll() { staleEpmfMirrorProfile_.clear(); }
  bool epmfMirrorProfileUnavailableLogHas(const SessionAndAclKey& key) const {
    return epmfMirrorProfileUnavailableLog_.contains(key);
  }
  void epmfMirrorProfileUnavailableLogIs(const SessionAndAclKey& key) { epmfMirrorProfileUnavailableLog_.insert(key); }
  bool epmfMirrorProfileUnavailableLogDel(const SessionAndAclKey& key) {
    return epmfMirrorProfileUnavailableLog_.erase(key) != 0;
  }
  void epmfMirrorProfileUnavailableLogDelAll() { epmfMirrorProfileUnavailableLog_.clear(); }

  // Filtered TX mirroring: which egress-ACL sources must be programmed.
  void handleFilteredTxMirrorInfo(const MirrorSessionAndSrcInfo& info);
  void handleFilteredTxMirrorInfo();
  void handleGlobalFilteredTxMirrorInfo(const MirrorSessionAndSrcInfo& info);
  /// With filtered TX mirroring to GRE off, the configured sources of a session that now has its action.
  void handleConfiguredFilteredTxMirrorInfo(const Pelto::String& session);
  const std::set<MirrorSessionAndSrcInfo>& localFilteredTxMirrorInfo() const { return localFilteredTxMirrorInfo_; }
  /// Records only.
  void localFilteredTxMirrorInfoIs(const MirrorSessionAndSrcInfo& info) { localFilteredTxMirrorInfo_.insert(info); }
  /// Handles the source again if it was there.
  bool localFilteredTxMirrorInfoDel(const MirrorSessionAndSrcInfo& info);
  void localFilteredTxMirrorInfoDelAll();
  bool localFilteredTxMirrorInfoHas(const MirrorSessionAndSrcInfo& info) const {
    return localFilteredTxMirrorInfo_.contains(info);
  }
  /// The sources that the egress ACL hooks added for the session.
  void doRemoveLocalFilteredTxMirrorInfo(const Pelto::String& session);
  /// The local records that the egress ACL hooks added for the session, those of `intf` alone unless it is empty;
  /// with `keepListed`, not those of the egress ACLs that the session's configuration still lists.
  void removeLocalFilteredTxMirrorInfo(const Pelto::String& session, Vorin::IntfId intf, bool keepListed = false);

  // Show commands: each answers on the socket later, and closes it.
  void showMirroring(U32 socket, FapId fap, U16 reqNum);
  void showMirroringEgressTable(U32 socket, FapId fap, U16 reqNum);

  // TX port sources and TX GRE sessions.
  void txPortMirrorInfoWriteReqIs(Vorin::IntfId intf, const TxPortMirrorInfo& info);
  TxPortMirrorInfo txPortMirrorInfoWriteReqDel(Vorin::IntfId intf);
  void txPortMirrorInfoWriteReqDelAll();
  void handleTxPortMirrorInfoWriteReq(Vorin::IntfId intf);
  void programTxPortMirrorInfo(const TxPortMirrorInfo& info);
  TxMirrorProfileMap txMirrorProfileMapPerFap(FapId fap) const;
  /// Gives the session's TX information the session profile of the session's id, should the id have changed while
  /// egress-PMF resources kept the information, and maps the TX profile to it on every FAP.
  void txSessionProfileFollows(const Pelto::String& session, U8 sniffProfile);
  // A TX profile is taken and given back on every FAP at once: a FAP's map of what the profiles stand for is the whole
  // map, whichever FAP's source took the profile, as a start leaves it.
  Pelto::Ptr<TxMirrorSessionInfo> takeTxProfile(const Pelto::String& session, U8 sniffProfile);
  void releaseTxProfile(const Pelto::String& session);
  /// `written`: the FAPs whose map was just written with another command.
  void writeTxMirrorProfileMappingOnAllFaps(const std::set<FapId>& written = {}) const;
  /// Writes again every TX profile and the TX profile map that the agent last wrote on the FAP, egress sFlow's too.
  void writeTxMirrorTablesAgain(FapId fap) const;
  /// Writes again every RX profile that the agent last wrote on the FAP, the 0 of the ports that no RX source holds
  /// too.
  void writeRxMirrorTablesAgain(FapId fap) const;
  void writeTxMirrorProfileMapping(FapId fap) const;
  void txGreSessionUpdate(const Pelto::String& name);
  /// A session's presence, id and targets decide its egress-ACL sources, the session profile that its TX profile leads
  /// to, and whether that is its GRE copy.
  void handleSessionIdOrTargets(const Pelto::String& name);
  void txGreSessionIs(SnifProfile profile, const Pelto::String& name);
  Pelto::String txGreSessionDel(SnifProfile profile);
  void txGreSessionDelAll();
  void handleTxGreSession(SnifProfile profile);
  void programTxGreSession(const ActionCmdMirrorInfo& action, SnifProfile greProfile, const Pelto::String& name);
  void setPortConfigForTxMirrorPorts(bool enable);

  // System headers.
  MirrorProfileSet recycleAppendFtmhProfiles() const;
  void updateSessionSystemHeaders(const Pelto::String& name);
  void handleHeaderRemovalMultiDestSession(const Pelto::String& name);
  void disableMirrorSystemHeader(U8 profile);
  /// Points the TX profiles of the TX GRE sessions at their own profile or at their GRE copy again, and their recycled
  /// copies at their own FTMH or none, on every FAP, as a start with the new setting writes them.
  void handleGreTimestampingEnabled();

  // Action commands and the rewrites.
  const Pelto::Ptr<MirrorActionCmds>& mirrorActionsIs(const Pelto::String& name);
  Pelto::Ptr<MirrorActionCmds> mirrorActionsDel();
  void setMirrorDestination(U8 profile, Vorin::IntfId destIntf, const DestinationId& dest, U32 outlif);
  ActionCmdMirrorInfo getActionCmdMirrorOrDrop(SnifProfile profile) const;
  void setMirrorTruncation(U8 profile, bool truncate);
  void doSetRxSampleRate(const Pelto::String& name, U32 rxSampleRate, int profile);
  void programActionCmdMirrorInfo(SnifProfile profile);
  void doProgramActionCmds();
  void mirrorHwInit(const SchanAccel::Fapmask& fapmask);
  void downloadTrapIdTable(const SchanAccel::Fapmask& fapmask);
  void rewriteHwTables();
  void handleCoprocessor();
  void handlePortMapVersion();

  const Pelto::Ptr<MirrorActionCmds>& mirrorActions() const { return mirrorActions_; }
  const Pelto::Ptr<DuveMivoTrapTable>& trapTable() const { return trapTable_; }
  const std::map<Vorin::IntfId, RxPortMirrorInfo>& rxPortMirrorInfoWriteReq() const { return rxWriteReq_; }
  RxPortMirrorInfo rxPortMirrorInfoWriteReq(Vorin::IntfId intf) const;
  const std::map<Vorin::IntfId, TxPortMirrorInfo>& txPortMirrorInfoWriteReq() const { return txWriteReq_; }
  TxPortMirrorInfo txPortMirrorInfoWriteReq(Vorin::IntfId intf) const;
  const std::map<SnifProfile, Pelto::String>& txGreSession() const { return txGreSession_; }
  /// 0 when absent.
  U16 nhCounter(Vorin::IntfId intf) const;

 private:
  void handleInitialized();
  void watchInputs();
  /// Where every writer of the port mirror tables notes what it writes.
  PortMirrorTablesRecord* mirrorTables() const;
  bool createMirror(const Pelto::String& name, int profile, Vorin::IntfId destIntf, Nox::NoxTunnelId tunnelId);
  /// A session's profile, or nothing, with a trace, for an id that no session may have.
  std::optional<SnifProfile> sessionProfile(U32 globalId, const char* operation) const;
  /// The profile set of the writers on one FAP: none on revision majors 8 and 9.
  MirrorProfileSet recycleAppendFtmhProfiles(FapId fap) const;
  /// Points the session's TX mirror profile at its sniff profile, or at the GRE copy, again: the sniff-to-mirror map
  /// and TX profile map of each FAP core of its TX sources, and the TX profile map of every other FAP, which a start
  /// writes alike.
  void rewriteTxProfileMapping(const TxMirrorSessionInfo* session);
  SystemPhyPortId recircSystemPhyPortId(const Pelto::String& name) const;
  /// The multicast id of the group of a multi-destination session, 0 while it has none.
  U32 multiDestinationGroup(int globalId) const;
  void resetUncoveredPortsOfNewFaps();
  /// Writes one action command on every FAP whose coprocessor is attached, in the order of the FAPs' names.
  void writeActionCmd(const ActionCmdMirrorInfo& action);

  /// The profile of the session's configured id; nothing, with a trace, while it has none that a session may have.
  std::optional<SnifProfile> configuredProfile(const Pelto::String& session, const char* operation) const;
  bool sessionListsSource(const Pelto::String& session, Vorin::IntfId intf) const;
  bool otherEgressAclSourceHas(const MirrorSessionAndSrcInfo& info) const;
  /// Raises the TX session limit when the session has no TX profile and none is free.
  bool txProfileAvailable(const Pelto::String& session) const;
  bool epmfProfileAvailable(const Pelto::String& session) const;
  /// `withProfileMap`: the batch also writes what the FAP's TX profiles stand for, on every core of the FAP.
  void writeEpmfPortMirrorConfig(FapId fap, LocalCoreId core, bool withProfileMap = true) const;
  void writeEpmfPortMirrorConfigOnFap(FapId fap) const;
  /// After an egress-ACL source came or went: every FAP core when a profile was taken or released by it, else the
  /// source's own core.
  void writeEpmfMapAfterSourceChange(bool profileChangedHands, FapId fap, LocalCoreId core) const;
  void publishEpmfProfile(const Pelto::String& session);
  void withdrawEpmfProfileIfReleased(const Pelto::String& session);
  /// The chips have one congestion key, so however many sessions monitor congestion, one profile is in effect: that of
  /// the last session by name that holds egress-PMF resources, which is where a start, handling the sessions in name
  /// order, leaves the entry.
  std::optional<Pelto::String> congestionEntrySession() const;
  /// Writes the entry of that session, if any: after another session's entry went, the key would otherwise mirror
  /// nothing while that session still monitors congestion.
  void programCongestionEntryOfSession();
  /// At a start: what the congestion sessions of an earlier agent left and no session of this one holds. The TX
  /// profile map only when that agent published egress-PMF profiles; the entry whatever it published.
  void takeAwayLeftCongestionMirroring(bool earlierEpmfProfiles);

  const Inputs in_;
  Pelto::Ptr<MirrorSnifActionHwTable> mirrorSnifActionTable_;
  Pelto::Ptr<MirrorSnifSysHeaderInfoHwTable> mirrorSnifSysHeaderInfoTable_;
  std::map<Vorin::IntfId, U16> nhCounter_;
  Pelto::Ptr<DuveMivoTrapTable> trapTable_;
  Pelto::Ptr<MirrorActionCmds> mirrorActions_;
  Pelto::Ptr<Qel::Reactor> mirrorActionsReactor_;
  std::map<Vorin::IntfId, RxPortMirrorInfo> rxWriteReq_;
  std::map<Vorin::IntfId, TxPortMirrorInfo> txWriteReq_;
  /// The sides that each session's source of a port mirrors, once added, with the session's sniff profile.
  struct AddedSource {
    int sniffProfile = 0;
    bool rx = false;
    bool tx = false;
    /// The sides that the session's ACL narrows, whose port request it took away again once added.
    bool rxAcl = false;
    bool txAcl = false;
  };
  std::map<Vorin::IntfId, std::map<Pelto::String, AddedSource>> addedSources_;
  /// The ports among them that stand on a FAP that mirroring does not serve, which holds no request of theirs.
  std::set<Vorin::IntfId> unservedSourcePorts_;
  Pelto::Ptr<Qel::ReactorPerEntry<Pelto::String, Mirroring::SessionStatus, Qel::KeyedReactor<Pelto::String>>>
      sessionStatus_;
  std::map<SnifProfile, Pelto::String> txGreSession_;
  Pelto::Ptr<Qel::ReactorPerEntry<Pelto::String, TxMirrorSessionInfo, Qel::KeyedReactor<Pelto::String>>>
      txMirrorSessionInfo_;
  std::set<SessionAndAclKey> epmfMirrorProfileUnavailableLog_;
  std::set<Pelto::String> staleEpmfMirrorProfile_;
  std::set<MirrorSessionAndSrcInfo> localFilteredTxMirrorInfo_;
  bool initialized_ = false;
  /// The chip machine has programmed its sessions once.
  bool firstPassDone_ = false;
  /// A full egress-PMF pass is running, and a release during it has asked for one more.
  bool epmfPassRunning_ = false;
  bool epmfPassAgain_ = false;
  /// The ports of programmed FAPs that have been reset, each where it was then; a FAP that leaves takes its ports
  /// with it. A port found elsewhere is reset again, and a place that it left and no port holds is cleared.
  std::map<Vorin::IntfId, PortPlace> uncoveredPortsReset_;
  /// The places among them that a port left while their FAP had no coprocessor, until it has one again, and those that
  /// a port held meanwhile on a FAP that was programmed.
  std::set<PortPlace> vacatedUnprogrammed_;
  /// The FAPs that have been programmed, while they stay.
  std::set<FapId> programmedFaps_;
  /// Likewise the ports blanked while no session exists, and the places that they leave; the first session forgets
  /// them, and they are blanked again once the last one goes.
  std::map<Vorin::IntfId, PortPlace> uncoveredPortsBlank_;
  /// The queue pairs that the set-up of each FAP leads to a recycle channel, by core.
  std::map<FapId, std::set<std::pair<U8, U16>>> recycledQueuePairs_;
  /// While set, a port's TX profiles are written without the profile map of its FAP, which is recorded here: a pass
  /// over many ports writes each FAP's map once, after them, and not once for each port.
  std::optional<std::set<FapId>> profileMapsAfter_;
  /// While set, the action commands go without the TX mirror actions register, which the pass writes after them.
  bool txMirrorActionsAfter_ = false;
};

}  // namespace Hardware::Duve::Mivo
