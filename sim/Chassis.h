#pragma once

#include "platform/entities/Coprocessor.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/Redundancy.h"
#include "platform/framework/Bitmap.h"
#include "platform/framework/Value.h"
#include "sim/Peer.h"
#include "sim/SwitchConfig.h"

namespace Sim {

struct CoprocessorKnobs;

/// A FAP of `sim/switch`. It is fitted once it has a chip.
struct FapKnobs {
  Chip chip;
  SlotName slot;
  PortList ports;
  U32 clockKhz = FapConfig().clockKhz;
  /// Published as the FAP's Eventor port while it is one of its ports.
  Vorin::IntfId eventor;

  QEL_FIELDS(chip, slot, ports, clockKhz, eventor);
  bool operator==(const FapKnobs&) const = default;
};

/// `sim/switch`.
struct SwitchKnobs : Qel::Entity {
  QEL_ENTITY(SwitchKnobs);
  QEL_ATTR(Redundancy::Mode, role, Redundancy::Mode::active);
  /// Another chip or slot replaces the FAP; other ports only change its port map.
  QEL_MAP(Pelto::String, FapKnobs, fap);
};

/// The chip agents' stand-in: it publishes the FAPs of `sim/switch` in the Duve status, with their slots, their ports
/// and the one coprocessor that serves them all, and the supervisor's role. A slot's id is the number in its name, and
/// a port keeps its system port for good, so both are the same when their FAP returns.
class Chassis : public Peer {
 public:
  explicit Chassis(Switch& sw);

  /// Publishes a recirculation port as the interface InternalRecirc<FAP>/<FAP port>, unless it is there or its FAP has
  /// no such core. It stays while its FAP does, or, on a Jericho FAP, until it is released. The pool of each Jericho2
  /// and Jericho3 FAP is published with the FAP.
  void recircPortIs(const Hardware::Duve::RecircPort& port);
  /// A recirculation port that nobody holds any more: one of a FAP whose pool is not published with it goes.
  void recircPortReleased(const Hardware::Duve::RecircPort& port);

 private:
  using FapId = Hardware::Duve::FapId;

  void handleFap(const Pelto::String& name, const FapKnobs* old);
  /// Refuses a change of `sim/switch` that left a FAP apart from the other FAPs of its slot, at the line of a FAP of
  /// that slot or of the one between that the change names.
  void checkSlots(const Qel::Value& change) const;
  /// Publishes the FAP's Eventor port after its port, or withdraws it when it is none of `ports`.
  void eventorPortIs(FapId fap, const FapKnobs& knobs);
  /// Makes the changes one version of the port map.
  void changePortMap(const std::function<void()>& changes);

  void addFap(const Pelto::String& name, const FapKnobs& knobs);
  void removeFap(const Pelto::String& name);
  Fru::SlotId slotIs(const SlotName& slot);
  void summariseRevisions();
  void summariseSlot(Fru::SlotId slot, Hardware::Duve::SlotState state);
  void publishCoprocessor();

  void portsIs(FapId fap, const std::vector<Vorin::IntfId>& ports);
  void placePort(Vorin::IntfId intf, FapId fap, U32 index);
  void withdrawPort(Vorin::IntfId intf);

  Pelto::Ptr<SwitchKnobs> knobs_;
  Pelto::Ptr<Hardware::Duve::Status> status_;
  Pelto::Ptr<Hardware::Duve::FruConfig> fruConfig_;
  Pelto::Ptr<SchanAccel::CoprocessorStatusAttrLog> coprocessors_;
  Pelto::Ptr<const CoprocessorKnobs> coprocessorKnobs_;
  /// A port with a NIF port has its queues there.
  Pelto::Ptr<DuveTm::TmMapping> tmMapping_;

  Ruk::NumAllocator fapIds_{0, SchanAccel::FapId::max};
  std::map<Vorin::IntfId, Hardware::Duve::SystemPhyPortId> systemPorts_;
  /// The recirculation ports that are published, by interface.
  std::map<Vorin::IntfId, Hardware::Duve::RecircPort> recircPorts_;
};

}  // namespace Sim
