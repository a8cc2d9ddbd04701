#pragma once

#include <map>
#include <set>

#include "DuveMivo/chip/MirroringTypes.h"
#include "platform/duve/Fapmask.h"

// clang-format off
namespace DuveTm { struct TmMapping; }
namespace Hardware::Duve { struct Status; }
namespace SchanAccel { class CmdRingConfig; class SchanCmds; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct IreCtxtMapInfo;

/// The writer of the mirroring set-up that depends on no session.
struct MirrorInitConfig {
  /// All of it, on the FAPs of the mask, as one batch.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const SchanAccel::Fapmask& fapmask) const;

  /// Gives each Ethernet port of the FAP a recycle channel of its core, in the order of the system ports; appends the
  /// writes that lead the port's queue pairs there; and adds the channel to `ireCtxtMapInfo`.
  void cmdEnqMirrQpToChannelMap(const Pelto::Ptr<SchanAccel::SchanCmds>& batch, FapId fapId) const;
  static bool recycleChannelNeeded(FapType fapType) { return fapType == fapTypeJericho2; }
  /// The queue pairs, by core, that the Ethernet ports of the FAP hold now, which the set-up leads to their channels;
  /// or, unless `ethernet`, those that its other ports hold, which it leads nowhere.
  std::set<std::pair<U8, U16>> queuePairsHeld(FapId fapId, bool ethernet = true) const;

  Pelto::Ptr<const Status> duveStatus;
  Pelto::Ptr<const DuveTm::TmMapping> tmMapping;
  Pelto::Ptr<IreCtxtMapInfo> ireCtxtMapInfo;
  MirrorProfileSet txGreSessions;
  /// Where given: the queue pairs that each FAP's set-up led to a recycle channel, by core. The writer leads those that
  /// no Ethernet port holds now back to channel 0, as a start leaves them, with those of the FAP's other ports, and
  /// records the pairs that it leads.
  std::map<FapId, std::set<std::pair<U8, U16>>>* recycledQueuePairs = nullptr;

  explicit operator bool() const { return *this != MirrorInitConfig(); }
  bool operator==(const MirrorInitConfig&) const = default;

 private:
  /// Calls `visit(intf, core, baseQPair, numQPairs)` for each Ethernet port of the FAP that has queue pairs on one of
  /// its cores, in the order of the system ports; or, unless `ethernet`, for each other port of the FAP, whose queue
  /// pairs the set-up leads nowhere.
  template <class Visit>
  void forEachPortWithQueuePairs(FapId fapId, Visit&& visit, bool ethernet = true) const;
};

}  // namespace Hardware::Duve::Mivo
