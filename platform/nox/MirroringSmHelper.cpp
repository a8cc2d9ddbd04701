/*
 * Supplies the default body of the mirroring hooks, so that a chip's class overrides just those
 * its hardware needs. The hooks with a result return true and the others have empty bodies, so a
 * caller such as `MirroringSm` goes on as if the step had worked. No body reads an argument or
 * keeps state, so the defaults themselves need no order of calls.
 */
#include "platform/nox/MirroringSmHelper.h"

namespace Nox {

// Accepts even the empty id, so a chip with ports that cannot mirror has to override this to have
// them left out.
bool MirroringSmHelper::isValidIntf(const Pelto::Ptr<const NoxCommonSmData>&, Vorin::IntfId, bool) const {
  return true;
}
// A chip that overrides this needs `removeMirror` too: the default removal reports success without
// touching the hardware, so the session would stay programmed.
bool MirroringSmHelper::createMirror(const Pelto::String&, int, int, Vorin::IntfId, bool) { return true; }
bool MirroringSmHelper::removeMirror(const Pelto::String&, int, int, const NoxPortList&) { return true; }
bool MirroringSmHelper::createGreTunnelMirror(const Pelto::String&, int, int, Vorin::IntfId, NoxTunnelId,
                                              const GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&, bool) {
  return true;
}
// Does not fall back to creation: with only `createGreTunnelMirror` overridden, a changed next hop
// would be reported as taken while the hardware keeps the old one.
bool MirroringSmHelper::updateGreTunnelMirror(const Pelto::String&, int, int, Vorin::IntfId, NoxTunnelId,
                                              const GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&, bool) {
  return true;
}
bool MirroringSmHelper::removeGreTunnelMirror(const Pelto::String&, int, int, Vorin::IntfId) { return true; }
bool MirroringSmHelper::addIntfToLagGreNextHop(Vorin::IntfId, Vorin::IntfId, Vorin::IntfId) { return true; }
bool MirroringSmHelper::removeIntfFromLagGreNextHop(Vorin::IntfId, Vorin::IntfId, Vorin::IntfId) { return true; }
bool MirroringSmHelper::addSourceToHardware(const Pelto::String&, int, int, Vorin::IntfId, Mirroring::Direction) {
  return true;
}
void MirroringSmHelper::removeSourceFromHardware(const Pelto::String&, int, int, Vorin::IntfId, Mirroring::Direction,
                                                 bool) {}
bool MirroringSmHelper::addHwSrcAcl(const Pelto::String&, int, int, Vorin::IntfId, const Pelto::String&,
                                    const Pelto::Ptr<const Acl::AclConfig>&, U8) {
  return true;
}
bool MirroringSmHelper::addHwSrcEgressAcl(const Pelto::String&, int, int, Vorin::IntfId, const Pelto::String&,
                                          const Pelto::Ptr<const Acl::AclConfig>&, U8) {
  return true;
}
void MirroringSmHelper::removeHwSrcAcl(const Pelto::String&, int, int, Vorin::IntfId, const Pelto::String&, U8) {}
void MirroringSmHelper::removeHwSrcEgressAcl(const Pelto::String&, int, int, Vorin::IntfId, const Pelto::String&, U8) {}
void MirroringSmHelper::setMirrorTruncation(const Pelto::String&, int, int, bool, Mirroring::TruncationSize) {}
void MirroringSmHelper::setMirrorHeaderRemoval(const Pelto::String&, int, int, Mirroring::HeaderRemovalSize) {}
void MirroringSmHelper::setRxSampleRate(const Pelto::String&, U32, int) {}
void MirroringSmHelper::setGreTimestampingEnabled(const Pelto::Ptr<const Mirroring::Session>&, int) {}
bool MirroringSmHelper::addTargetToHardware(const Pelto::String&, int, int, Vorin::IntfId, bool) { return true; }
void MirroringSmHelper::removeTargetFromHardware(const Pelto::String&, int, int, Vorin::IntfId, bool) {}
void MirroringSmHelper::verifyGreTunnelMirror(const Pelto::String&, int, int, Vorin::IntfId, NoxTunnelId,
                                              const GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&, bool) {}
// Neither pointer is dereferenced, so the answer is the same for every session and direction.
bool MirroringSmHelper::freeMirrorSources(const Pelto::Ptr<const Mirroring::Config>&,
                                          const Pelto::Ptr<const Mirroring::Session>&, Mirroring::Direction) {
  return true;
}

}  // namespace Nox
