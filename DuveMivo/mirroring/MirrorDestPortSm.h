#pragma once

#include <map>

#include "platform/framework/IntfId.h"
#include "platform/framework/ReactorPerEntry.h"

namespace Interface {
struct IntfForwardingModelInputDir;
}
namespace Mirroring {
struct Config;
struct Session;
struct SessionStatus;
struct Status;
}  // namespace Mirroring
namespace Hardware::DuveLag {
struct Status;
}
namespace Hardware::Duve {
struct LagStatus;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

struct FwdCodePortProfileList;

/// The members of one LAG that is a mirror destination: each gets the raw egress forward-code profile while it is a
/// member, and loses it when it leaves or the child goes; one that is a destination itself then gets its own entry
/// from the owner.
class MirrorLagDestSm : public Qel::Reactor {
 public:
  /// `deleted` hears of each member whose entry this child has deleted.
  MirrorLagDestSm(Pelto::Ptr<const LagStatus> lagStatus, Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileList,
                  std::function<void(Vorin::IntfId)> deleted);
  ~MirrorLagDestSm() override;

  const Pelto::Ptr<const LagStatus>& lagStatus() const { return lagStatus_; }
  Vorin::IntfId lagId() const;

  void handleMember(Vorin::IntfId member);
  /// Deletes the entries of the members that the LAG lists.
  void onDelete();

 private:
  void handleInitialized();

  const Pelto::Ptr<const LagStatus> lagStatus_;
  const Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileList_;
  const std::function<void(Vorin::IntfId)> deleted_;
};

/// Gives every port that carries a mirror destination its egress forward-code profile: normal when a session that
/// sends there removes headers and the port is no member of a LAG destination, raw otherwise. A destination is an
/// interface of the forwarding-model input; an Ethernet port or a sub-interface of one sets the entry of its port, and
/// a LAG, or a sub-interface of one, those of the LAG's members. The decisions go into the list that the egress port
/// profiles program.
///
/// It watches the destinations, the LAGs, and each session's targets, header removal, status and multi-destination
/// state: a target that one session gains or loses, or whose session or status comes or goes, may stay a destination
/// through another session, and is evaluated again. Nothing is cached: each evaluation reads the inputs as they stand.
/// Removing a destination takes its port's entry away, and then the other destinations on that port are evaluated
/// again, so that one of them that stays keeps its profile.
class MirrorDestPortSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const Interface::IntfForwardingModelInputDir> mirrorDstIntfDir;
    Pelto::Ptr<const DuveLag::Status> duveLagStatus;
    Pelto::Ptr<const Mirroring::Config> mirroringHwConfig;
    Pelto::Ptr<const Mirroring::Status> mirroringStatus;
    Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileList;
    /// Not read.
    Pelto::Ptr<const Status> duveStatus;

    QEL_FIELDS(mirrorDstIntfDir, duveLagStatus, mirroringHwConfig, mirroringStatus, fwdCodePortProfileList, duveStatus);
  };

  explicit MirrorDestPortSm(Inputs inputs);
  ~MirrorDestPortSm() override;

  void handleMirrorDestIntf(Vorin::IntfId intf);
  /// A session that is not multi-destination sends headerless copies there.
  bool headerRemovalConfigured(Vorin::IntfId intf) const;
  void handleHeaderRemovalPerSession(const Pelto::String& name);

  Pelto::Ptr<MirrorLagDestSm> mirrorLagDestSm(Vorin::IntfId lagIntf) const;

 private:
  void handleInitialized();
  void handleLagStatus(Vorin::IntfId lagIntf);
  void handleHeaderRemovalMultiDestSession(const Pelto::String& name);
  /// Evaluates again each target that a session which has gone, or been replaced, had.
  void handleSessionTargets(const Mirroring::Session& session);

  /// Makes the LAG's child, or replaces one made from another entry.
  void mirrorLagDestSmIs(const Pelto::Ptr<const LagStatus>& lagStatus);
  void mirrorLagDestSmDel(Vorin::IntfId lagIntf);
  /// Evaluates again the destinations other than `except` whose port is `port`; a port that none claims any more but
  /// that a LAG destination lists keeps `raw_`.
  void handlePortDeleted(Vorin::IntfId port, Vorin::IntfId except);
  /// Whether a LAG destination's child lists the port as a member.
  bool inLagDestination(Vorin::IntfId port) const;

  const Inputs in_;
  std::map<Vorin::IntfId, Pelto::Ptr<MirrorLagDestSm>> mirrorLagDestSm_;
  /// The destructor has begun: nothing is evaluated any more.
  bool destroying_ = false;
  Pelto::Ptr<Qel::ReactorPerEntry<Pelto::String, Mirroring::SessionStatus, Qel::KeyedReactor<Pelto::String>>>
      sessionStatus_;
  struct SessionReactor;
  Pelto::Ptr<Qel::ReactorPerEntry<Pelto::String, Mirroring::Session, SessionReactor>> session_;
  /// The status tracker has made the reactors of the statuses that were there at the start.
  bool tracking_ = false;
};

}  // namespace Hardware::Duve::Mivo
