#pragma once

#include "platform/nox/MirroringSmHelper.h"

namespace Hardware::Duve {
struct FapPortData;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class MirroringResourceMgrSm;

/// The chip hooks of the generic mirroring machine; it keeps no state of its own. Each hook that programs something
/// turns the machine's global id into the session's profile, one higher, and calls the resource manager once; the
/// target hooks, the GRE next-hop hooks and `hwInit` only trace, and the egress ACL hooks call nothing while filtered
/// TX mirroring to GRE is off. Sessions beyond the fifteen that the chips have profiles for are refused, with a
/// syslog message.
class MirroringSmHelper : public Nox::MirroringSmHelper {
  QEL_TYPE(MirroringSmHelper, Nox::MirroringSmHelper);

  MirroringSmHelper(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
                    Pelto::Ptr<const FapPortData> fapPortData);
  ~MirroringSmHelper() override;

  const Pelto::Ptr<MirroringResourceMgrSm>& mirroringResourceMgrSm() const { return mirroringResourceMgrSm_; }

  void handleRecircPort(const Pelto::String& session);
  /// With the global id itself: the resource manager adds one.
  void handleCpuQueue(const Pelto::String& session, int globalId);
  void handleCongestionMonitor(const Pelto::String& session);
  /// Says that the session is refused for want of a profile, as `createMirror` does beyond the last one.
  void sessionLimitExceeded(const Pelto::String& session) const;

  void handleInitialized();
  /// Set once the helper is made.
  QEL_ATTR(bool, initialized);

  bool isValidIntf(const Pelto::Ptr<const Nox::NoxCommonSmData>& commonData, Vorin::IntfId intf,
                   bool flag) const override;
  bool createMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId destIntf,
                    bool flag) override;
  bool removeMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                    const Nox::NoxPortList& dstPortList) override;
  bool createGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                             Nox::NoxTunnelId tunnelId, const Nox::GreTunnelNextHopInfoColl& nhColl,
                             const Mirroring::GreTunnelKey& gtKey, bool isInternal) override;
  bool updateGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                             Nox::NoxTunnelId tunnelId, const Nox::GreTunnelNextHopInfoColl& nhColl,
                             const Mirroring::GreTunnelKey& gtKey, bool isInternal) override;
  bool removeGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                             Vorin::IntfId destIntf) override;
  bool addIntfToLagGreNextHop(Vorin::IntfId greIntf, Vorin::IntfId lagIntf, Vorin::IntfId memberIntf) override;
  bool removeIntfFromLagGreNextHop(Vorin::IntfId greIntf, Vorin::IntfId lagIntf, Vorin::IntfId memberIntf) override;
  bool addSourceToHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                           Mirroring::Direction direction) override;
  void removeSourceFromHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                                Mirroring::Direction direction, bool all) override;
  bool addHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                   const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>& aclConfig,
                   U8 aclPriority) override;
  /// The egress ACL hooks accept and program nothing while filtered TX mirroring to GRE is off.
  bool addHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                         const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>& aclConfig,
                         U8 aclPriority) override;
  void removeHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                      const Pelto::String& aclName, U8 aclType) override;
  void removeHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                            const Pelto::String& aclName, U8 aclType) override;
  void setMirrorTruncation(const Pelto::String& session, int globalId, int mirrorGroup, bool truncate,
                           Mirroring::TruncationSize truncationSize) override;
  void setMirrorHeaderRemoval(const Pelto::String& session, int globalId, int mirrorGroup,
                              Mirroring::HeaderRemovalSize headerRemovalSize) override;
  void setRxSampleRate(const Pelto::String& session, U32 rxSampleRate, int globalId) override;
  void setGreTimestampingEnabled(const Pelto::Ptr<const Mirroring::Session>& session, int globalId) override;
  bool addTargetToHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId intf,
                           bool isInternal) override;
  void removeTargetFromHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId intf,
                                bool isInternal) override;
  void verifyGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                             Nox::NoxTunnelId tunnelId, const Nox::GreTunnelNextHopInfoColl& nhColl,
                             const Mirroring::GreTunnelKey& gtKey, bool isInternal) override;
  void hwInit() override;
  bool freeMirrorSources(const Pelto::Ptr<const Mirroring::Config>& config,
                         const Pelto::Ptr<const Mirroring::Session>& session, Mirroring::Direction direction) override;

 private:
  /// False, with the syslog message, for a session that has no profile.
  bool withinLimit(const Pelto::String& session, int globalId) const;

  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm_;
  const Pelto::Ptr<const FapPortData> fapPortData_;
};

}  // namespace Hardware::Duve::Mivo
