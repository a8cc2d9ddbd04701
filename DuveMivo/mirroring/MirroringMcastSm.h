#pragma once

#include <map>
#include <set>

#include "platform/duve/FapRevision.h"
#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Task.h"

namespace Mirroring {
struct Config;
struct Session;
}  // namespace Mirroring
namespace Hardware {
struct SwTable;
}
namespace Hardware::Duve::Recirculation {
struct ClientGrantDir;
struct RequestDir;
}  // namespace Hardware::Duve::Recirculation

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class DuveMivoMcastSm;
struct FwdCodePortProfileList;
class MirroringRecircPortGrantSm;
struct MivoStatus;

/// The multicast groups and recycle ports of mirror sessions with more than one target. Each such session gets the
/// mirror group component of its id, whose members are its targets; the component requests the group, which follows
/// the members of target LAGs and the port map. On a system with a Jericho2 FAP and no first-generation one, the
/// session also asks for a recirculation port, whose grant (`MivoStatus.mirrorRecircPortMap`, kept by the grant machine
/// that this one owns) it makes the chip's mirror recycle port:
/// - the port's egress forward-code profile raw, in the list that the egress port profiles program;
/// - its PinfoLlr entry's default CPU trap code 256 and forward action profile 15, in the agent's two shares;
/// - the device setting of the recycle port, the port's system port.
/// When the grant goes, or moves to another port, it writes trap 9, profile 0 on the port it had, takes the profile
/// entry away, and sets the device to a port that is still programmed, or 0.
class MirroringMcastSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<DuveMivoMcastSm> mcastSm;
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const Mirroring::Config> mirroringHwConfig;
    /// The client "mirroring".
    Pelto::Ptr<Recirculation::RequestDir> recircPortRequest;
    Pelto::Ptr<const Recirculation::ClientGrantDir> recircPortClientGrantDir;
    Pelto::Ptr<SwTable> mivoPinfoLlrTrap;
    Pelto::Ptr<SwTable> mivoPinfoLlrActionFwd;
    Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileList;

    QEL_FIELDS(mcastSm, smcd, mirroringHwConfig, recircPortRequest, recircPortClientGrantDir, mivoPinfoLlrTrap,
               mivoPinfoLlrActionFwd, fwdCodePortProfileList);
  };

  static constexpr const char* deviceFilePath = "/dev/fabric";
  static constexpr unsigned long recyclePortRequest = 0x40;
  static constexpr std::size_t deviceTextLength = 64;
  /// The recirculation request: all FAPs, any core, one port.
  static constexpr U16 anyCore = 5;
  static constexpr U8 recircPortCount = 1;

  explicit MirroringMcastSm(Inputs inputs);
  /// Withdraws every session's group and request.
  ~MirroringMcastSm() override;

  /// Refreshes every group, asks for the ports that are missing, programs every granted port again and releases those
  /// that could not be released before.
  void handlePortMapVersion();

  void handleSessionTargetIntf(const Pelto::String& name);
  void handleRecircPort(const Pelto::String& name);
  /// Makes the port the recycle port, or releases it. Answers false, having written nothing, while the status does not
  /// know the port or its place.
  bool configureRecircPort(const RecircPort& port, bool enabled);

  const std::map<Pelto::String, RecircPort>& programmedRecircPort() const { return programmedRecircPort_; }

 private:
  /// The reactor of one session, which knows the session it watches.
  struct SessionReactor : Qel::Reactor {
    SessionReactor(Pelto::String sessionName, Pelto::Ptr<const Mirroring::Session> watched)
        : name(std::move(sessionName)), session(std::move(watched)) {}
    const Pelto::String name;
    Pelto::Ptr<const Mirroring::Session> session;
  };
  using Sessions = Qel::ReactorPerEntry<Pelto::String, Mirroring::Session, SessionReactor>;

  void handleInitialized();
  void handleSessionRemoval(U32 sessionId, const Pelto::String& name);
  void doRequestRecircPort(const Pelto::String& name);
  /// Withdraws the requests of the sessions that still have one target or none.
  void giveUpRequestsOfSingleTargets();
  void handlePortToLag(Vorin::IntfId port);
  void doUpdateOnLag(Vorin::IntfId lag);
  void qel_Smcd_StatusInIs(const Pelto::Ptr<MivoStatus>& status);
  void watchSession(SessionReactor& reactor);

  bool fapTypePresent(FapType fapType) const;
  /// The device's value while `released` is being let go: the system port of the first port still programmed.
  U32 remainingRecyclePort(const RecircPort& released) const;
  void writeDevice(U32 value);
  /// Releases the ports that a session's grant moved away from, but for those that a session has programmed again.
  void releaseMovedRecircPorts();

  const Inputs in_;
  Pelto::Ptr<Sessions> mirroringSession_;
  /// The LAG of each port, as it was before the common data's last change.
  std::map<Vorin::IntfId, Vorin::IntfId> portToLag_;
  std::map<Pelto::String, RecircPort> programmedRecircPort_;
  /// The ports that a session was granted before its grant moved to another, not released yet.
  std::set<RecircPort> movedRecircPort_;
  Pelto::Ptr<MirroringRecircPortGrantSm> recircPortGrantSm_;
  Pelto::Ptr<Qel::Reactor> qel_Smcd_StatusIn_;
  /// The sessions that came down to one target or none while no Jericho2 FAP is there to ask again.
  std::set<Pelto::String> singleTargetSessions_;
  Ruk::Task singleTargetTask_{"MirroringMcastSm-singleTarget",
                              callback(&MirroringMcastSm::giveUpRequestsOfSingleTargets)};
};

}  // namespace Hardware::Duve::Mivo
