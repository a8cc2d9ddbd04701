#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/entities/NoxMirroring.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"
#include "platform/nox/MirroringSmHelper.h"
#include "platform/nox/NoxCommonSmData.h"

namespace Acl {
struct Config;
}

namespace Nox {

/// Has `reactor` call `changed` on each change of the session's id, targets and settings, and `sourceChanged` with the
/// name of each source that comes, goes or changes.
void watchSession(Qel::Reactor& reactor, const Mirroring::Session& session, const std::function<void()>& changed,
                  const std::function<void(const Pelto::String&)>& sourceChanged);

/// The generic mirroring machine: it turns the hardware mirroring configuration into the calls of a
/// `MirroringSmHelper`, and undoes them when the configuration goes.
///
/// A session is handled while its id is below the capability's number of sessions and free in the common data; it
/// holds the id until the session or its id goes. A session is created in hardware towards its first valid target, a
/// LAG standing for its first member, or into its GRE tunnel once the tunnel's entry is there. Only a created session
/// gets its targets, settings and sources; what failed is tried again at `revaluate` and at the next change of the
/// session, of a LAG, or of its tunnel. A session whose tunnel changes is updated into it, and one that can no longer
/// be is taken out of hardware, as a start does not create it; one that comes to name another number of targets, there
/// or not, is updated or created anew, since the helper may count them. Each session's record keeps what the helper was
/// told, and the removal undoes exactly that, sources first. A port that several sessions source mirrors each side for
/// the last of them by name, at run time as after a start. Changes are taken from a task.
class MirroringSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<NoxCommonSmData> commonData;
    Pelto::Ptr<const Mirroring::Config> mirroringConfig;
    Pelto::Ptr<const Mirroring::Status> mirroringStatus;
    Pelto::Ptr<Mirroring::HwStatus> mirroringHwStatus;
    Pelto::Ptr<const Mirroring::HwCapability> mirroringHwCapability;
    Pelto::Ptr<const Acl::Config> aclConfig;
    Pelto::Ptr<const MirroringGreTunnelStatus> greTunnelStatus;
    Pelto::Ptr<MirroringSmHelper> platformHelper;
  };

  /// The tunnel as the session was created into it.
  struct GreTunnel {
    Vorin::IntfId tunnelIntf;
    NoxTunnelId tunnelId = noTunnelId;
    GreTunnelNextHopInfoColl nextHop;
    bool isInternal = false;

    bool operator==(const GreTunnel&) const = default;
  };

  /// The settings that each have a hook of their own.
  struct Settings {
    bool truncate = false;
    Mirroring::TruncationSize truncationSize = 0;
    U32 rxSampleRate = Mirroring::Session::everyPacket;
    Mirroring::HeaderRemovalSize headerRemovalSize = 0;
    bool greTimestamp = false;
    Pelto::String cpuQueue;

    bool operator==(const Settings&) const = default;
  };

  /// One port of a configured source: the source itself, or a member of a LAG source.
  struct Source {
    Mirroring::Direction direction = Mirroring::Direction::both;
    Pelto::String aclName;
    U8 aclType = 0;
    /// The helper accepted it, its ACLs included.
    bool added = false;
    /// The helper accepted the port: there is something to undo.
    bool inHw = false;

    bool sameAs(const Source& other) const {
      return direction == other.direction && aclName == other.aclName && aclType == other.aclType;
    }
  };
  /// By the configured source, then the port.
  using SourceKey = std::pair<Vorin::IntfId, Vorin::IntfId>;

  /// What the machine has told the helper of one session.
  struct QelMirroringSession {
    Pelto::Ptr<const Mirroring::Session> session;
    int globalId = 0;
    int mirrorGroup = 0;
    bool flag = false;
    bool createdInHw = false;
    /// The valid targets, in name order, and the ports that stand for them.
    std::vector<Vorin::IntfId> targetIntf;
    NoxPortList dstPortList;
    /// What the session was created towards: the first port, or the tunnel's interface.
    Vorin::IntfId destIntf;
    /// How many targets the configuration names, valid or not: the helper may refuse a session into a tunnel that
    /// names more than one.
    std::size_t configuredTargets = 0;
    bool gre = false;
    GreTunnel greTunnel;
    Settings settings;
    std::map<SourceKey, Source> source;
    /// The configured sources of each port of `source`, in its order: a session may have thousands of ports.
    std::map<Vorin::IntfId, std::set<Vorin::IntfId>> sourcesOfPort;
    /// The configured sources of which the helper refused a port.
    std::set<Vorin::IntfId> refused;
  };

  explicit MirroringSm(Inputs inputs);
  ~MirroringSm() override;

  const Inputs& inputs() const { return in_; }
  const Pelto::Ptr<MirroringSmHelper>& platformHelper() const { return in_.platformHelper; }
  /// How many session ids there are.
  U16 maxSessions() const;

  bool initialized() const { return initialized_; }
  /// Initializes once, when first set: the helper's `hwInit`, then every session.
  void initializedIs(bool initialized);

  /// Tries again what failed, for the sessions that use `intf`, or for all of them with the empty id.
  void revaluate(Vorin::IntfId intf);
  /// The way into the tunnel of `tunnelIntf` changed outside its entry: the sessions created into it are updated
  /// again, and those that are not are tried again.
  void revaluateTunnel(Vorin::IntfId tunnelIntf);

  /// Null for a session that is not handled.
  const QelMirroringSession* mirroringSession(const Pelto::String& name) const;

 protected:
  virtual void handleInitialized();
  /// A created session's CPU queue changed.
  virtual void handleCpuQueue(const Pelto::String&) {}
  /// A session's congestion monitoring changed, or the session came, went or took another id with it on, whether it is
  /// created or not.
  virtual void handleCongestionMonitor(const Pelto::String&) {}
  /// A session's id is beyond the number of sessions, so that the session is not handled; at each evaluation of it.
  virtual void handleSessionBeyondLimit(const Pelto::String&) {}

 private:
  struct Wanted;
  struct Dirty {
    bool all = false;
    /// The way into the session's tunnel changed.
    bool tunnel = false;
    std::set<Vorin::IntfId> sources;
  };

  void watchConfiguration();
  void sessionDirty(const Pelto::String& name);
  void sourceDirty(const Pelto::String& name, const Pelto::String& srcName);
  void allDirty();
  void evaluateDirty();
  void evaluate(const Pelto::String& name, const Dirty& dirty);
  void update(const Pelto::String& name, const Dirty& dirty);
  void followCongestionMonitor(const Pelto::String& name);

  /// The record of a session that holds its id, or null.
  QelMirroringSession* recordOf(const Pelto::String& name, const Mirroring::Session& session);
  void releaseRecord(const Pelto::String& name);
  Wanted wanted(const Mirroring::Session& session) const;
  bool create(const Pelto::String& name, QelMirroringSession& record, const Wanted& wanted);
  void applySettings(const Pelto::String& name, QelMirroringSession& record, bool all);
  void updateSources(const Pelto::String& name, QelMirroringSession& record, const Dirty& dirty);
  void addSource(const Pelto::String& name, QelMirroringSession& record, const SourceKey& key, Source source);
  void removeSource(const Pelto::String& name, QelMirroringSession& record, const SourceKey& key);
  /// The session whose sources of the port decide what it mirrors on that side, if any.
  const Pelto::String* sideHolder(Vorin::IntfId port, Mirroring::Direction side) const;
  /// Has the side of the port mirror for its holder, after a source of `changed` came or went.
  void followSideHolder(const Pelto::String& changed, Vorin::IntfId port, Mirroring::Direction side);
  void addSideAgain(const Pelto::String& name, Vorin::IntfId port, Mirroring::Direction side);
  void removeFromHw(const Pelto::String& name, QelMirroringSession& record, bool keepSources);
  std::map<SourceKey, Source> wantedSources(const Mirroring::Session& session,
                                            const std::set<Vorin::IntfId>* only) const;

  Inputs in_;
  bool initialized_ = false;
  std::map<Pelto::String, QelMirroringSession> sessions_;
  /// The sessions whose congestion monitoring the helper was told of, with the id they had then.
  std::map<Pelto::String, U32> congestionMonitored_;
  std::map<Pelto::String, Dirty> dirty_;
  std::vector<Pelto::Ptr<Qel::Reactor>> watchers_;
  Ruk::Task evaluateTask_{"Nox::MirroringSm-evaluateTask", callback(&MirroringSm::evaluateDirty)};
};

}  // namespace Nox
