/*
 * Sets the boundary between the generic mirroring logic and a chip. A session is created towards a
 * port or into a GRE tunnel, then gets its targets, sources, ACLs and settings through separate
 * hooks, and matching hooks take it down. The class declares no fields: the calls carry the
 * session's identity and values, and an override that needs earlier values has to keep them
 * itself. Hooks that return bool can refuse, while the void ones have no result to report a
 * failure with.
 */
#pragma once

#include <set>

#include "platform/entities/Mirroring.h"
#include "platform/framework/Entity.h"

namespace Acl {
struct AclConfig;
}

namespace Nox {

struct NoxCommonSmData;

using NoxTunnelId = U32;
// Zero remains usable as a tunnel id, so test against this constant and not for zero; a new
// `GreTunnel` record starts with it.
inline constexpr NoxTunnelId noTunnelId = 0xFFFFFFFF;
/// The ports that a session's copies go to, a LAG standing for its first member.
using NoxPortList = std::set<Vorin::IntfId>;
using GreTunnelNextHopInfoColl = std::set<Vorin::IntfId>;

/// What a chip does with the mirror sessions that `MirroringSm` works out. Each hook that a chip does not override
/// accepts the call and programs nothing. `globalId` is the session's id and `mirrorGroup` the same number.
class MirroringSmHelper : public Qel::Entity {
 public:
  using Entity::Entity;

  virtual bool isValidIntf(const Pelto::Ptr<const NoxCommonSmData>& commonData, Vorin::IntfId intf, bool flag) const;

  // A refused session is tried again later, so an override has to bear repeated calls for the same
  // session.
  virtual bool createMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId destIntf,
                            bool flag);
  // Takes a set where creation took one port, since targets may have been added in between; two
  // targets that stand for the same port appear once.
  virtual bool removeMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                            const NoxPortList& dstPortList);
  virtual bool createGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                                     NoxTunnelId tunnelId, const GreTunnelNextHopInfoColl& nhColl,
                                     const Mirroring::GreTunnelKey& gtKey, bool isInternal);
  // Passes the complete new tunnel and not the difference, so an override that must release old
  // next hops has to remember them.
  virtual bool updateGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                                     NoxTunnelId tunnelId, const GreTunnelNextHopInfoColl& nhColl,
                                     const Mirroring::GreTunnelKey& gtKey, bool isInternal);
  // Only the interface identifies the tunnel here: the tunnel id and next hops given at creation
  // are not passed again.
  virtual bool removeGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                     Vorin::IntfId destIntf);
  // All three ids have the same type, so the compiler does not catch swapped arguments.
  virtual bool addIntfToLagGreNextHop(Vorin::IntfId greIntf, Vorin::IntfId lagIntf, Vorin::IntfId memberIntf);
  virtual bool removeIntfFromLagGreNextHop(Vorin::IntfId greIntf, Vorin::IntfId lagIntf, Vorin::IntfId memberIntf);

  virtual bool addSourceToHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                                   Mirroring::Direction direction);
  virtual void removeSourceFromHardware(const Pelto::String& session, int globalId, int mirrorGroup,
                                        Vorin::IntfId srcIntf, Mirroring::Direction direction, bool all);
  // The ACL's content is passed only when adding; the removal gets just its name and type, so it
  // does not depend on the configuration still holding the ACL.
  virtual bool addHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                           const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>& aclConfig,
                           U8 aclPriority);
  virtual bool addHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                                 const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>& aclConfig,
                                 U8 aclPriority);
  virtual void removeHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                              const Pelto::String& aclName, U8 aclType);
  virtual void removeHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId srcIntf,
                                    const Pelto::String& aclName, U8 aclType);

  virtual void setMirrorTruncation(const Pelto::String& session, int globalId, int mirrorGroup, bool truncate,
                                   Mirroring::TruncationSize truncationSize);
  virtual void setMirrorHeaderRemoval(const Pelto::String& session, int globalId, int mirrorGroup,
                                      Mirroring::HeaderRemovalSize headerRemovalSize);
  // The rate comes before the id, unlike in the setters above, and both are integers that convert
  // silently if swapped.
  virtual void setRxSampleRate(const Pelto::String& session, U32 rxSampleRate, int globalId);
  // There is no on/off argument: an override reads the setting from the session.
  virtual void setGreTimestampingEnabled(const Pelto::Ptr<const Mirroring::Session>& session, int globalId);

  virtual bool addTargetToHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId intf,
                                   bool isInternal);
  virtual void removeTargetFromHardware(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId intf,
                                        bool isInternal);
  virtual void verifyGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup, Vorin::IntfId dstIntf,
                                     NoxTunnelId tunnelId, const GreTunnelNextHopInfoColl& nhColl,
                                     const Mirroring::GreTunnelKey& gtKey, bool isInternal);

  // Runs once, before the sessions are handled, so the other hooks can build on what an override
  // sets up here.
  virtual void hwInit() {}
  virtual bool freeMirrorSources(const Pelto::Ptr<const Mirroring::Config>& config,
                                 const Pelto::Ptr<const Mirroring::Session>& session, Mirroring::Direction direction);
};

}  // namespace Nox
