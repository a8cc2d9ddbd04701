#pragma once

#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/duve/SflowAccelSubIntfActiveSm.h"
#include "platform/entities/EgressResource.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Task.h"

namespace FlexCounters {
struct FeatureStatus;
}  // namespace FlexCounters
namespace Hardware::Duve {
struct SflowAccelPPMapping;
struct SflowSubIntfStatCodeMap;
}  // namespace Hardware::Duve
namespace Hardware::SflowAccel {
struct Capabilities;
struct Runnability;
}  // namespace Hardware::SflowAccel
namespace Nox::FlexCounter {
struct FeatureConfigDir;
}  // namespace Nox::FlexCounter
namespace Qel {
struct Dir;
}  // namespace Qel
namespace Sflow {
struct Config;
struct HwConfig;
struct IntfSet;
struct Status;
}  // namespace Sflow

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct PinfoLlrConfig;
struct SflowAccelLagIntfMapping;

/// Makes each ready FAP sample through its Eventor port. A FAP is ready when it is active, has an Eventor port and
/// its collector group is in place, and an agent address is chosen: it then asks for an sFlow outlif toward its
/// Eventor port, and with the answer gets its own sniff profile {2, 2, FAP}. Plain sampled ports of a FAP with its
/// profile get statistics code 2, from a backlog that a task drains; LAGs and the sub-interfaces of LAGs take the
/// LAG profiles that the pool assigns, whose owner FAP's Eventor builds their datagrams.
///
/// Watches the active FAPs, the Eventor ports, the collector groups, the agent address, the outlif answers, the
/// accelerated run interfaces, LAG membership, the pool's assignments and the LAGs' sampled sub-interfaces. Writes
/// the sFlow outlif requests of the client "sflowAccel", the sniff profiles, trap interfaces and DSCP value of the
/// resource manager, the Eventor FAPs and agent address, the flex-counter feature, the statistics codes of ports and
/// LAG sub-interfaces, the LAGs that want a profile, and the FAP of each LAG.
class SflowAccelPPConfigSm : public SflowAccelSubIntfActiveSm {
 public:
  using ClientConfig = L3EgressResource::ClientConfig;
  using ClientStatus = L3EgressResource::ClientStatus;

  struct Inputs {
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const Sflow::Config> sflowConfig;
    Pelto::Ptr<const Sflow::HwConfig> sflowAccelPPConfigSmHwConfig;
    Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig;
    Pelto::Ptr<const L3EgressResource::Status> eedbSflowAccelStatus;
    Pelto::Ptr<Nox::FlexCounter::FeatureConfigDir> sflowAccelFcFeatureConfig;
    Pelto::Ptr<const Qel::Dir> sflowAccelFcFeatureStatusDir;
    Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResourceMgrConfig;
    Pelto::Ptr<const SflowAccelPPStatus> sflowAccelPPStatus;
    Pelto::Ptr<const SnifProfileToFapMapping> snifProfileToFapMapping;
    Pelto::Ptr<LagConfig> lagConfig;
    Pelto::Ptr<const LagMapping> lagMapping;
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
    Pelto::Ptr<SflowEventorConfig> sflowEventorConfig;
    Pelto::Ptr<const SflowCollectorInfo> sflowCollectorInfo;
    Pelto::Ptr<PinfoLlrConfig> pinfoLlrConfig;
    Pelto::Ptr<SflowSubIntfStatCodeMap> sflowSubIntfStatCodeMap;
    Pelto::Ptr<const SflowAccelLagIntfMapping> sflowAccelLagToSubIntfsMap;
    /// The agent's own requester's answers, in the Jericho3 FPP mode; null otherwise.
    Pelto::Ptr<const ClientStatus> sflowAccelErrmResourceReqStatus;
    Pelto::Ptr<const SflowAccel::Capabilities> sflowAccelCapabilities;

    QEL_FIELDS(sflowStatus, sflowAccelRunnability, smcd, sflowConfig, sflowAccelPPConfigSmHwConfig,
               eedbSflowAccelConfig, eedbSflowAccelStatus, sflowAccelFcFeatureConfig, sflowAccelFcFeatureStatusDir,
               sflowAccelResourceMgrConfig, sflowAccelPPStatus, snifProfileToFapMapping, lagConfig, lagMapping,
               sflowPPMapping, sflowEventorConfig, sflowCollectorInfo, pinfoLlrConfig, sflowSubIntfStatCodeMap,
               sflowAccelLagToSubIntfsMap, sflowAccelErrmResourceReqStatus, sflowAccelCapabilities);
  };

  /// The statistics code and command of a FAP's own sniff profile, and the code of every plain sampled port.
  static constexpr U16 sflowAccelPPStatCode = 2;
  static constexpr U8 sflowAccelPPStatCmd = 2;
  static constexpr Qel::Seconds runIntfTaskPeriod = 0.2;
  static constexpr Ruk::TaskPriority runIntfTaskPriority = 3;
  static constexpr const char* sflowAccelFeature = "SflowAccel";
  /// The flex-counter feature that counts accelerated samples.
  static constexpr U16 sflowAccelCounterFeature = 63;
  /// What every outlif request carries besides the FAP's Eventor port and the agent address.
  static constexpr U16 collectorVlan = 666;
  static const Vorin::EthAddr dummyMacAddr;
  static const Vorin::IpGenAddr dummyIpAddr;

  /// Runs the whole start-up: what an earlier run left is reconciled.
  explicit SflowAccelPPConfigSm(Inputs inputs);
  ~SflowAccelPPConfigSm() override;

  SflowMode getSflowMode() const;
  U8 getEventorId(Vorin::AddressFamily family) const;

  const std::map<FapId, Vorin::IntfId>& eventorIntfId() const { return eventorIntfId_; }
  const std::map<FapId, U32>& sflowOutlifPerFap() const { return sflowOutlifPerFap_; }
  const std::map<FapId, SnifProfile>& unprogrammedLagSnifProfile() const { return unprogrammedLagSnifProfile_; }
  const std::set<Vorin::IntfId>& lagIntfSet() const { return lagIntfSet_; }
  const std::set<Vorin::IntfId>& runIntfBacklog() const { return runIntfBacklog_; }
  bool counterEnabled() const { return counterEnabled_; }

 protected:
  void onSflowAccelSubIntfChanged(bool enabled) override;

 private:
  void handleInitialized();

  // The FAPs.
  void handleSflowAccelFapEnable(FapId fapId);
  void enableSflowAccelOnFaps();
  void disableSflowAccelOnFaps();
  void handleSflowAccelOnAllFaps();
  void handleAgentIpAddr();
  void handleEventorFap(FapId fapId);
  /// The FAP that an outlif request was made for; for one of an earlier agent, the FAP of its interface, null when the
  /// interface has no port map.
  std::optional<FapId> requestFap(const SflowAttrKey& key) const;
  /// Whether an outlif request for the interface stands, whatever its mode and address.
  bool requested(Vorin::IntfId eventorIntf) const;
  SflowAttrKey outlifRequestKey(const Vorin::IpGenAddr& agentIp, Vorin::IntfId eventorIntf) const;
  void removeFapSnifProfiles(FapId fapId);

  // The outlif answers.
  void handleClientStatus(const Pelto::String& name);
  void sflowAccelTunnelStatusIs(Pelto::Ptr<const ClientStatus> status);
  void handleOutlifAll();
  void handleOutlif(const SflowAttrKey& key);
  /// A request given up and made again before the service saw either keeps its answer, and no change of the answer
  /// comes: a FAP whose own profile went meanwhile takes that answer at once.
  void takeStandingAnswer(const SflowAttrKey& key, FapId fapId);
  /// The FAP's outlif went: its own profile and those of its LAGs go with it.
  void outlifReleased(FapId fapId);
  void createSflowAccelSnifProfile(U16 code, U8 cmd, FapId destFapId, FapId srcFapId, U32 outlif, bool create);
  /// The sniff profile that sends to a FAP's Eventor port with that outlif.
  SflowSnifProfile eventorSnifProfile(FapId fapId, U32 outlif) const;

  // The counter feature and the DSCP value.
  void requestSflowAccelCounter(bool enable);
  void handleSflowAccelPPCounter(const Pelto::String& name);
  void handleSflowAccelPPCounterState();
  void handleDscpUpdate();

  // The run interfaces and their backlog.
  void handleRunIntf(Vorin::IntfId intf);
  void handleRunIntf();
  void handleRunIntfBacklog();
  void runIntfBacklogIs(Vorin::IntfId intf);
  void runIntfBacklogDel(Vorin::IntfId intf);
  /// The FAP's own profile went: its plain ports give up the code that selected it and wait for the profile again.
  void fapPortsWaitForProfile(FapId fapId);
  /// A plain port lost its place, or moved to a FAP without the profile that its code selects.
  void handleFapPort(Vorin::IntfId intf, const PortMap* old);
  /// The port gives up its code, and waits in the backlog for its FAP's profile while it is sampled.
  void portWaitsForProfile(Vorin::IntfId intf);
  bool sampled(Vorin::IntfId intf) const;
  bool inRunIntf(Vorin::IntfId intf) const;

  // The LAGs.
  void handlePortToLag(Vorin::IntfId intf);
  void handlePortChannel(Vorin::IntfId lag);
  void handleLagMapping(Vorin::IntfId lag);
  void handleLagMapping();
  void handleSflowLagSnifProfile(const SnifProfile& profile);
  void handleSflowLagSnifProfile();
  void programLag(FapId dstFapId, bool enable);
  void updateAllLagProfiles(FapId fapId, U32 outlif);
  std::vector<Vorin::IntfId> lagMembers(Vorin::IntfId lag) const;
  std::optional<SnifProfile> lagProfile(Vorin::IntfId lag) const;
  /// The FAP that owns the profile; null when none does.
  std::optional<FapId> profileOwner(const SnifProfile& profile) const;
  bool blocked(FapId fapId) const { return unprogrammedLagSnifProfile_.contains(fapId); }
  void unprogrammedLagSnifProfileDel(const SnifProfile& profile);
  /// The LAG no longer wants a profile for itself or its sub-interfaces.
  void lagRequestDel(Vorin::IntfId lag);

  // The sub-interfaces of LAGs.
  void handleSflowAccelLagSubIntf(Vorin::IntfId subIntf);
  std::vector<Vorin::IntfId> lagSubIntfs(Vorin::IntfId lag) const;
  void subIntfCodesDel(Vorin::IntfId lag);

  const Inputs in_;
  Pelto::Ptr<ClientConfig> sflowAccelTunnelConfig_;
  Pelto::Ptr<const ClientStatus> sflowAccelTunnelStatus_;
  /// Watches the answers of `sflowAccelTunnelStatus_`.
  Pelto::Ptr<Qel::Reactor> sflowOutlifReactor_;
  std::map<FapId, U32> sflowOutlifPerFap_;
  bool counterEnabled_ = false;
  std::map<FapId, Vorin::IntfId> eventorIntfId_;
  /// The FAP that each Eventor interface's outlif was asked for, until the answer of a request given up goes: a port
  /// list may have moved the port to another FAP by then, in the change that gave its FAP another Eventor port.
  std::map<Vorin::IntfId, FapId> requestedFap_;
  /// The interfaces of an earlier agent's requests, and of the answers that stand of those it gave up, that a start
  /// finds to be no FAP's Eventor port any more, until their answers go: the port map may place such a port on a FAP
  /// that has an Eventor port of its own.
  std::set<Vorin::IntfId> forsakenIntf_;
  std::map<FapId, SnifProfile> unprogrammedLagSnifProfile_;
  /// The LAGs that asked for a profile for their sampled sub-interfaces.
  std::set<Vorin::IntfId> lagIntfSet_;
  /// Sampled plain ports that wait for their FAP's own sniff profile.
  std::set<Vorin::IntfId> runIntfBacklog_;
  Ruk::TimerTask runIntfTask_;
  Pelto::Ptr<const FlexCounters::FeatureStatus> sflowAccelCounter_;
  Pelto::Ptr<Qel::Reactor> sflowAccelCounterReactor_;
  Qel::ReactorPerEntry<Vorin::IntfId, Sflow::IntfSet> lagSubIntf_{*this};
  /// Watches the Eventor ports; made last, so that the start-up has seen those that are there.
  Pelto::Ptr<Qel::Reactor> duveSystemStatusReactor_;
};

}  // namespace Hardware::Duve::Mivo
