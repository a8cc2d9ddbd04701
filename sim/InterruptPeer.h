#pragma once

#include <optional>

#include "platform/entities/DuveInterrupts.h"
#include "sim/Peer.h"

namespace Hardware::Duve {
struct Status;
}

namespace Sim {

class Chips;
class SharedTables;

inline constexpr const char* interruptKnobsPath = "sim/interrupt";

/// One fault to report: an interrupt, or a parity error in a block.
struct RaisedFault {
  /// As the Duve status names the FAP; a name that it lacks is reported all the same.
  Pelto::String fap;
  std::optional<Duve::Interrupts::DuveInterruptId> id;
  std::optional<Hardware::Block> block;

  QEL_FIELDS(fap, id, block);
  bool operator==(const RaisedFault&) const = default;
};

struct InterruptKnobs : Qel::Entity {
  QEL_ENTITY(InterruptKnobs);
  /// Each is entered into the FAP interrupt status at the current time; then the list empties itself.
  QEL_ATTR(std::vector<RaisedFault>, raise);
  /// The FAPs whose TCAM keys and actions lose their content in the chip, though not in the shadow of the agent; then
  /// the list empties itself.
  QEL_ATTR(std::vector<Pelto::String>, corruptTcam);
};

/// The chip layer's fault reporting: what a scenario raises stands in "hardware/duve/interrupt/fap". A parity error in
/// a block first has the entries that the platform merged there from the shared tables written again.
class InterruptPeer : public Peer {
 public:
  explicit InterruptPeer(Switch& sw);

 private:
  void handleRaise();
  void handleCorruptTcam();

  Switch& switch_;
  Chips& chips_;
  SharedTables& sharedTables_;
  Pelto::Ptr<const Hardware::Duve::Status> duveStatus_;
  Pelto::Ptr<Duve::Interrupts::DuveInterruptStatus> status_;
  Pelto::Ptr<InterruptKnobs> knobs_;
};

}  // namespace Sim
