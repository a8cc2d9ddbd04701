#pragma once

#include <set>

#include "DuveMivo/sflow/SflowBaseSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Task.h"

namespace Sflow {
struct HwStatus;
}

namespace Hardware::Duve {
struct SflowIntfStatus;
}

namespace Hardware::Duve::Recirculation {
struct ClientGrantDir;
struct Grant;
struct GrantDir;
struct RequestDir;
}  // namespace Hardware::Duve::Recirculation

namespace Hardware::Duve::Mivo {

class TxMirroringResourceMgr;

/// Samples on egress the ports that `egressSflowTypeConfig` names, LAG members through their LAG, on the chips that it
/// manages. A sampled port's transmitted copies re-enter its chip through one recirculation port of its FAP and core,
/// which this machine asks the recirculation service for under the client "egressSflow", one request "EgressSflow<FAP
/// id>/<core>" for all the ports there. Until the port is granted nothing is programmed; then each port's IRE context
/// map entry points at it and the port joins `egressActiveIntfId` (sampled as a whole: TX sniff profile 0) or
/// `egressActiveSubIntfMember` (sampled per sub-interface: profile 7). The recirculation port gets snoop profile 7 and
/// the statistics code 19. A TX mirror source is never sampled; the conflict is logged once.
class EgressSflowSm final : public SflowBaseSm {
 public:
  static constexpr const char* requestPrefix = "EgressSflow";

  struct EgressInputs {
    Pelto::Ptr<Recirculation::RequestDir> recircPortRequest;
    Pelto::Ptr<const Recirculation::ClientGrantDir> recircPortClientGrantDir;
    Pelto::Ptr<const Sflow::HwStatus> sflowHwStatus;
    Pelto::Ptr<TxMirroringResourceMgr> txMirroringResourceMgr;
    Pelto::Ptr<SflowIntfStatus> sflowIntfStatus;
    Pelto::Ptr<const EgressSflowTypeConfig> egressSflowTypeConfig;

    QEL_FIELDS(recircPortRequest, recircPortClientGrantDir, sflowHwStatus, txMirroringResourceMgr, sflowIntfStatus,
               egressSflowTypeConfig);
  };

  EgressSflowSm(const Inputs& inputs, EgressInputs egressInputs);
  ~EgressSflowSm() override;

  /// The recirculation port of each FAP and core, as an interface.
  QEL_MAP(RecircPortKey, Vorin::IntfId, recircPort);
  /// Ports logged as TX mirror sources, until they are sampled again.
  QEL_SET(Vorin::IntfId, intfInactiveError);
  /// Ports logged as lacking a recirculation port, until one comes.
  QEL_SET(Vorin::IntfId, recircPortUnavailableLog);

  bool activeIntfHas(Vorin::IntfId intf) const;
  bool activeSubIntfMemberHas(Vorin::IntfId intf) const;

  IntfPortCodeList activeIntfPortCodeList() const override;

  /// The port map changed: entries are looked up again, and the ports of a FAP that came back are asked for again.
  void handlePortMapVersion();

 private:
  class GrantDirReactor;
  using GrantDirs = Qel::ReactorPerEntry<Pelto::String, Recirculation::GrantDir, GrantDirReactor>;

  void handleInitialized();
  void handleEnabled() override;
  void handleActiveFapId(FapId fap) override;
  bool checkForIntfPresent(Vorin::IntfId intf) const override;
  void doConfigureIntf(Vorin::IntfId intf, bool enable) override;

  void handleEgressSflowIntf();
  void handleEgressSflowIntf(Vorin::IntfId intf);
  void handleActiveIntfs();
  void handleActiveIntf(Vorin::IntfId intf);
  void handleTxMirrorIntf(Vorin::IntfId intf);
  /// The ports whose TX mirroring changed are looked at once the mirroring calls that changed it are done.
  void txMirrorIntfChanged(Vorin::IntfId intf);
  void handleTxMirrorIntfChanges();
  /// Takes the port out of both active sets.
  void dropActive(Vorin::IntfId intf);
  /// `dropActive` once the port map has come.
  void dropUnreachable(Vorin::IntfId intf);
  /// Withdraws the request of a port's FAP and core that no port needs any more, on a FAP that this run does not
  /// manage.
  void withdrawKeptRequest(Vorin::IntfId intf);
  /// `dropUnreachable` for each active port that is not on a managed FAP or has no place.
  void dropUnreachableActive();
  /// The port is a TX mirror source.
  void blockIntf(Vorin::IntfId intf, RecircPortKey key, bool enable);

  // The programming of ports and recirculation ports.
  /// `programHwTables` or `programSubIntfHwTables`, by the type of the port or of its LAG.
  void programIntf(Vorin::IntfId intf, bool enable);
  void programHwTables(Vorin::IntfId intf, bool enable);
  void programSubIntfHwTables(Vorin::IntfId intf, bool enable);
  /// The port leaves the other active set, and joins the set of its kind of sampling or leaves it.
  void activeIs(Vorin::IntfId intf, bool perSubIntf, bool enable);
  void programIreCtxMap(Vorin::IntfId intf, bool enable);
  void programSflowTxPortConfig(Vorin::IntfId intf, bool enable);
  /// The port is sampled no more: its TX profile goes back to what a start gives a port that no one sends to egress.
  void releaseSflowTxPort(Vorin::IntfId intf);
  void updatePinfoLlr(Vorin::IntfId recircIntf, bool enable);
  void updatePinfoLlrSnpStrength(Vorin::IntfId recircIntf, bool enable);
  void programFapCoreHwTables(RecircPortKey key, bool enable);
  void programLagHwTables(Vorin::IntfId lag, RecircPortKey key, bool enable);
  /// Whether the port has a port map and a core map, with the traces of `caller`.
  std::optional<RecircPortKey> placeOf(Vorin::IntfId intf, const char* caller) const;

  // The recirculation ports.
  void requestRecircPort(RecircPortKey key, bool enable);
  bool checkFapCoreIntfPresent(RecircPortKey key) const;
  bool checkIntfFapAndCore(Vorin::IntfId intf, RecircPortKey key) const;
  void handleRecircPortGrantVersion(const Pelto::String& client, const Pelto::String& name,
                                    const Recirculation::Grant& grant);
  void handleRecircPortGrantVersion();
  /// The snoop strength of the port of a grant that answers a request of an earlier run goes.
  void releaseEarlierRunsPort(const Pelto::String& name, const Recirculation::Grant& grant);
  void handleRecircPortGrantRemove(const Pelto::String& name);
  void withdrawStaleRequests();
  void maybeLogRecircPortStatusOnFapAndCore(RecircPortKey key, bool recircPortGranted);
  void maybeLogRecircPortStatusForIntf(Vorin::IntfId intf, RecircPortKey key, bool recircPortGranted);

  bool supported() const;
  const Status& duveStatus() const;
  /// The members of a LAG, none for another interface.
  std::vector<Vorin::IntfId> lagMembers(Vorin::IntfId lag) const;
  bool configured(Vorin::IntfId intf) const;
  /// A LAG member is sampled with its LAG alone: a type of its own, from its own sampled sub-interfaces, never
  /// programs it, nor keeps a recirculation port for it.
  bool lagMember(Vorin::IntfId intf) const;
  bool txMirrorSource(Vorin::IntfId intf) const;

  const Inputs base_;
  const EgressInputs in_;
  Pelto::Ptr<GrantDirs> grantDir_;
  bool portMapSeen_ = false;
  /// The ports whose TX mirroring changed since the last look.
  std::set<Vorin::IntfId> txMirrorIntfChanged_;
  Ruk::Task txMirrorIntfTask_{"EgressSflowSm-txMirrorIntf", callback(&EgressSflowSm::handleTxMirrorIntfChanges)};
};

}  // namespace Hardware::Duve::Mivo
