#pragma once

#include "platform/entities/DuveLag.h"
#include "platform/framework/Bitmap.h"
#include "sim/Peer.h"

namespace Sim {

/// `sim/lag`.
struct LagKnobs : Qel::Entity {
  QEL_ENTITY(LagKnobs);
  QEL_MAP(Vorin::IntfId, std::set<Vorin::IntfId>, member);
  /// The LAG number that a LAG takes when it comes, where it is free: the numbers of another switch that a fresh one is
  /// to hold.
  QEL_MAP(Vorin::IntfId, U32, number);
  /// The member id that a port takes when it joins a LAG, where it is free.
  QEL_MAP(Vorin::IntfId, U32, memberNumber);
};

/// The LAG agent's stand-in: it publishes the LAGs of `sim/lag`. A LAG has its hardware id before its first member, and
/// a port that is put into a LAG is first taken out of its old one.
class LagPeer : public Peer {
 public:
  explicit LagPeer(Switch& sw);

 private:
  void handleLag(Vorin::IntfId lag);
  Pelto::Ptr<Hardware::Duve::LagStatus> lagIs(Vorin::IntfId lag);
  void removeLag(Vorin::IntfId lag);
  void leaveOtherLag(Vorin::IntfId port, Vorin::IntfId newLag);

  Pelto::Ptr<LagKnobs> knobs_;
  Pelto::Ptr<Hardware::DuveLag::Status> status_;
  Ruk::NumAllocator lagNumbers_{0, Hardware::Duve::LagNumber::max};
  /// The LAG that each port joined last.
  std::map<Vorin::IntfId, Vorin::IntfId> lastLag_;
};

}  // namespace Sim
