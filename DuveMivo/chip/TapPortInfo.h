#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {

struct Status;

/// Whether a port's MAC is a CLMAC in a CLPORT block, and not a CDMAC. The two have different registers.
bool isClmacBlock(const Pelto::Ptr<const Status>& duveStatus, Vorin::IntfId intfId);

}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// The chip settings of one tap port. Its creator says where the port sits and what it wants, then calls the writers.
/// Each of those enqueues one command, or throws `Qel::RangeException` while `fapId` is not set.
struct TapPortInfo : Pelto::Node {
  TapPortInfo(Pelto::Ptr<const Status> chipStatus, Pelto::Ptr<const MivoStatus> featureStatus, Vorin::IntfId intf);

  /// Adds the bits to `macRsvMask`, or takes them out. It writes nothing.
  void updateMacRsvMask(U32 bits, bool set) { macRsvMask = set ? macRsvMask | bits : macRsvMask & ~bits; }

  /// What `nifPort` holds for a port that the chip status gives no MAC.
  static constexpr AradNifPortId noNifPort = ~AradNifPortId{0};

  /// These two pass over a port without a MAC: an internal recirculation interface, or one without a NIF port.
  void writeRsvMask(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  void writeRxMaxSize(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  /// The profile follows the VXLAN-strip setting that `mivoStatus` has for the port while TAP aggregation is on.
  void writePtcProfile(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, bool tapAggOn) const;

  const Pelto::Ptr<const Status> duveStatus;
  const Pelto::Ptr<const MivoStatus> mivoStatus;
  const Vorin::IntfId intfId;

  AradNifPortId nifPort = noNifPort;
  /// The MAC at `nifPort` is a CLMAC, not a CDMAC (`isClmacBlock`). It belongs to the place, as the ids beside it do: a
  /// port that has moved may now sit on a MAC of the other kind, or on a FAP of another revision.
  bool clmac = false;
  U32 fapPortId = 0;
  FapId fapId;
  LocalCoreId coreId{0};

  /// The kinds of frame that the MAC drops, by the bits of its receive status vector.
  U32 macRsvMask = 0x20858;
  /// The MAC truncates what is longer.
  U16 rxMaxSize = 16360;
};

inline Pelto::Ptr<TapPortInfo> tapPortInfoFactory(const Pelto::Ptr<const Status>& duveStatus,
                                                  const Pelto::Ptr<const MivoStatus>& mivoStatus,
                                                  Vorin::IntfId intfId) {
  return std::make_shared<TapPortInfo>(duveStatus, mivoStatus, intfId);
}

}  // namespace Hardware::Duve::Mivo
