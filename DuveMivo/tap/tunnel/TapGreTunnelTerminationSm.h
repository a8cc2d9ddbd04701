#pragma once

#include "DuveMivo/tap/hardware/EntryHooks.h"
#include "DuveMivo/tap/tunnel/TapTunnelAclTypes.h"
#include "platform/entities/Interface.h"
#include "platform/entities/SwitchIntfConfig.h"
#include "platform/entities/VaveZirUze.h"

// clang-format off
namespace TapAgg { struct CliConfig; struct HwConfig; }
namespace Vantry { class EntityManager; }
namespace VazaVivo { struct GrantStatus; struct TcamRequestDir; }
namespace Hardware::Duve { class SharedHwShadow; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct Destination;
class MivoTcamDbManagerSm;
struct MivoStatus;
class TapGreTunnelTerminationSm;

/// Keeps the termination records of one TAP tunnel in step with its configuration: for each tap member, and for the
/// tunnel itself while it has a default destination, one record per configured payload protocol and one for all
/// payloads. The records' keys swap the tunnel's addresses, since terminated packets come from its far end. Removal
/// works from what was recorded, so it finds the records after the configuration has changed.
class QelTapTunnel : public Qel::Reactor {
 public:
  QelTapTunnel(Pelto::Ptr<const Interface::TunnelIntfConfig> tapTunnel, TapGreTunnelTerminationSm* owner);

  const Pelto::Ptr<const Interface::TunnelIntfConfig>& tapTunnel() const { return tapTunnel_; }
  Vorin::IntfId intfId() const { return tapTunnel_ ? tapTunnel_->intfId() : Vorin::IntfId(); }
  bool hasDefault() const;
  TapTunnelSettings settings() const;

  void handleInitialized();
  void prepareToDie();
  /// Points the reactor at a new configuration of the same tunnel.
  void notifierIs(Pelto::Ptr<const Interface::TunnelIntfConfig> tapTunnel);
  /// The owner has let the reactor go.
  void detach();

  /// Records all of the tunnel's termination; reprograms nothing.
  void addTapGreTunnelAclForOneTunnelIntf();
  /// Writes the installed entries of one of its interfaces again.
  void updateEntries(Vorin::IntfId intf);

 private:
  void bind();
  void addTapGreTunnelAclForOneTunnelIntfMember(Vorin::IntfId member);
  void removeTapGreTunnelAclForOneTunnelIntfMember(Vorin::IntfId member);
  void removeTapGreTunnelAclForOneTunnelIntf();
  void handleTunnelIntf();
  void handleTunnelTapMember(Vorin::IntfId member);
  void handleTunnelDefaultMember();
  void handleTunnelIntfProtocol(U16 protocol);

  Pelto::Ptr<const Interface::TunnelIntfConfig> tapTunnel_;
  TapGreTunnelTerminationSm* owner_;
  Vorin::IpGenAddr prevSrcAddr_;
  Vorin::IpGenAddr prevDstAddr_;
  std::set<Vorin::IntfId> prevTapMemberIntf_;
  std::set<U16> prevTapGreProtocolTunnel_;
  bool defaultMemberProgrammed_ = false;
  bool initialized_ = false;
};

/// Terminates GRE tunnels with entries of the TCAM database `dbTapTunnelTermination`, which strip the tunnel's headers,
/// send the inner packet on and count it. Tap ports whose `greStrip` is set ask for it through the TAP helpers, for
/// each tunnel that they allow; TAP tunnels through their reactors. Each tunnel and payload protocol has a record, with
/// one below it for each interface that receives it, and one below that for each TCAM that holds its entries.
///
/// Every change of the records gives up all entries, writing them invalid, and asks for them again in the records'
/// order. An answer writes the entries of one interface on one TCAM. Counts are read when the command line asks.
///
/// TapGreTunnelTerminationSm.cpp has the life cycle, the tap ports and the records; TapGreTunnelReplies.cpp the
/// answers and the rebuilds; TapGreTunnelCounters.cpp the counters; QelTapTunnel.cpp the TAP tunnels.
class TapGreTunnelTerminationSm : public Qel::Reactor {
  friend class QelTapTunnel;

 public:
  static constexpr VazaVivo::Database dbType = VazaVivo::dbTapTunnelTermination;

  struct Inputs {
    Pelto::Ptr<Status> duveSystemStatus;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const MivoStatus> mivoStatus;
    Pelto::Ptr<const TapAgg::HwConfig> tapAggHwConfig;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
    Pelto::Ptr<SharedHwShadow> sharedHwShadow;
    Pelto::Ptr<DbData> dbData;
    Pelto::Ptr<const VazaVivo::GrantStatus> tcamGrantStatus;
    Pelto::Ptr<VazaVivo::TcamRequestDir> tcamRequestDir;
    Pelto::Ptr<TcamWriter> tcamWriter;
    Pelto::Ptr<MivoTcamDbManagerSm> tcamDbManagerSm;
    Pelto::Ptr<const CounterEngineStatus> counterEngineStatus;
    Pelto::Ptr<const CounterEnginePollStatus> counterEnginePollStatus;
    Pelto::Ptr<Vantry::EntityManager> entityManager;
    /// Null in mode Jericho, which does not read it.
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const Wyr::Cli::Config> wyrConfig;

    QEL_FIELDS(duveSystemStatus, smcd, mivoStatus, tapAggHwConfig, tapAggCliConfig, sharedHwShadow, dbData,
               tcamGrantStatus, tcamRequestDir, tcamWriter, tcamDbManagerSm, counterEngineStatus,
               counterEnginePollStatus, entityManager, fwdInfo, wyrConfig);
  };

  explicit TapGreTunnelTerminationSm(Inputs inputs);
  ~TapGreTunnelTerminationSm() override;

  bool initialized() const { return initialized_; }
  bool restartInProgress() const { return restartInProgress_; }
  const Pelto::Ptr<TapGreCommonData>& tgcd() const { return tgcd_; }
  Pelto::Ptr<TapGreTunnelAclData> tapGreTunnelAclData(const TapGreTunnelAclKey& key) const;

  /// One tap port's request to terminate, or no longer terminate, one GRE tunnel.
  void updateGreTerminationOnTapPortPerProtocol(Vorin::IntfId tapPort, const Vorin::IpGenAddr& dstIp,
                                                const Vorin::IpGenAddr& srcIp, U32 protocol, U8 offset, bool flag,
                                                bool install);
  void handlePortMapVersion();
  void handleFapChange(FapId fapId, bool added);

  bool isGreTermTapPort(Vorin::IntfId intf) const;
  /// Whether the port's tap configuration, or its LAG's, asks it to terminate some GRE tunnel, as a start asks for
  /// each, whether or not it stands aside as a TAP tunnel's tap member.
  bool asksForTunnels(Vorin::IntfId port) const;
  bool isGreTermTunnelTapMember(Vorin::IntfId intf) const;
  /// Whether some record has the interface: a tap port, a member of a tap LAG, a tap member of a TAP tunnel, or the
  /// tunnel itself.
  bool receivesTunnel(Vorin::IntfId intf) const;

 private:
  // Life cycle, tap ports and records (TapGreTunnelTerminationSm.cpp).
  void handleInitialized();
  void handleTapTunnels();
  void handleGreTerminationOnTapPorts();
  void handleIntfId(Vorin::IntfId intf);
  void handleGreTerminationOnTapPort(Vorin::IntfId tapPort, bool install);
  /// One port's part of the above; true when the records changed.
  bool handleGreTerminationOnPort(Vorin::IntfId port, bool install);
  void handlePortToLag(Vorin::IntfId port);
  /// A tap member of a TAP tunnel, or a member of a LAG that is one, terminates no tunnel of its own or its LAG's.
  bool standsAside(Vorin::IntfId port) const;
  bool updateGreAclDataOnPortsPerProtocol(const std::vector<Vorin::IntfId>& ports, const Vorin::IpGenAddr& dstIp,
                                          const Vorin::IpGenAddr& srcIp, U32 protocol, U8 offset, bool flag,
                                          bool install);
  /// The tunnel of `key` as a port's tap configuration asks for it now, its LAG's before its own; none for a tap member
  /// of a TAP tunnel.
  std::optional<Bridging::Input::TapTunnelGreInfo> tapPortTunnel(Vorin::IntfId port,
                                                                 const TapGreTunnelAclKey& key) const;
  bool updateGreAclDataOnTapPortPerProtocol(Vorin::IntfId tapPort, const Vorin::IpGenAddr& dstIp,
                                            const Vorin::IpGenAddr& srcIp, U32 protocol, U8 offset, bool flag,
                                            bool install);
  bool addTapGreTunnelAcl(const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp, U32 protocol, U8 offset,
                          bool flag, Vorin::IntfId intfId, Vorin::IntfId parentIntfId);
  bool removeTapGreTunnelAcl(const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp, U32 protocol,
                             Vorin::IntfId intfId);
  SchanAccel::Fapmask normalFapmask() const;
  QelTapTunnel* qelTapTunnel(Vorin::IntfId intf) const;
  void handleQueuedKey(const char* operation, Qel::Set<TapIntfInfoKey>& queue, const TapIntfInfoKey& key,
                       const std::function<void(TapGreTunnelAclData&, TapIntfInfo&, const TcamIdInfo&)>& write);
  void handleInstallHwEntries(const TapIntfInfoKey& key);
  void handleInstallInvalidHwEntries(const TapIntfInfoKey& key);

  // Answers and rebuilds (TapGreTunnelReplies.cpp).
  void trackReplies();
  void handleEntryReply(U32 id);
  void doReprogramming();
  void handleTcamKeyVersion();
  /// Every record's entries go, and with them the counter indexes that their answers held.
  void releaseAllEntries(bool invalidate);

  // Destinations (TapGreTunnelReplies.cpp).
  void handleDestination(VaveZirUze::GroupId groupId);
  void handleDestinationSingleGroup(VaveZirUze::GroupId groupId);
  void handleDestinationGroupNameSet(VaveZirUze::GroupId groupId);

  // Counters (TapGreTunnelCounters.cpp).
  void setupCounterAccessor();
  void handleCounterUpdateRequestTime();

  const Inputs in_;
  TapGreContext context_;
  Pelto::Ptr<TapGreCommonData> tgcd_;
  bool initialized_ = false;
  bool restartInProgress_ = false;
  std::map<TapGreTunnelAclKey, Pelto::Ptr<TapGreTunnelAclData>> tapGreTunnelAclData_;

  Qel::ReactorPerEntry<Vorin::IntfId, Interface::TunnelIntfConfig, QelTapTunnel> qelTapTunnel_{*this};
  EntryReactors<VaveZirUze::GroupId, Destination> destination_{*this};
  EntryReplyReactors entryReplies_{*this};

  Pelto::Ptr<AclCountersAccessor> counterAccessor_;
  Pelto::Ptr<CrpsDrainStatusHelperSm> crpsDrainSm_;
  Pelto::Ptr<CrpsDrainStatusHelper> crpsDrainHelper_;
};

}  // namespace Hardware::Duve::Mivo
