#pragma once

#include "platform/duve/Ids.h"
#include "sim/ChipStore.h"
#include "sim/Peer.h"

namespace Hardware::Duve {
struct Status;
}

namespace Sim {

/// The chips of the switch, one for each FAP revision in the Duve status, shown at `sim/chip`. A chip comes up blank
/// but for its IRE base addresses, and takes its content with it when it goes.
class Chips : public Peer {
 public:
  explicit Chips(Switch& sw);

  /// Null for a FAP that is not there.
  ChipStore* chip(Hardware::Duve::FapId fap);
  /// Null for a name that no FAP has.
  ChipStore* find(const Pelto::String& fapName);
  /// For a scenario's path: throws `Qel::ValueError` for a name that no FAP has.
  ChipStore& named(const Pelto::String& fapName);
  /// The entries that are not zero, on every chip.
  std::size_t entryCount() const;

  /// A FAP is here from when its chip can be written until just after the chip has gone.
  QEL_SET(Hardware::Duve::FapId, present);

 private:
  void handleFapRevision(Hardware::Duve::FapId fap);

  Pelto::Ptr<const Hardware::Duve::Status> status_;
  std::map<Hardware::Duve::FapId, ChipStore> chips_;
};

}  // namespace Sim
