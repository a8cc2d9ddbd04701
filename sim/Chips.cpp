/*
 * Keeps one `ChipStore` for each FAP that has a revision in the Duve status, and finds it by id or
 * by name. A change of revision discards the store and, if there still is a revision, builds and
 * brings up a new one. `present` follows along, for others to learn when a chip comes and goes.
 */
#include "sim/Chips.h"

#include "platform/entities/DuveStatus.h"
#include "sim/ChipView.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

using Hardware::Duve::FapId;

constexpr U64 ireEgqPri0BaseAddr = 0x100;
constexpr U64 ireEgqPri1BaseAddr = 0x200;

/// What the chip's own agent has done before anybody else gets to see the chip.
void bringUp(ChipStore& chip) {
  const AsicUtils::AccessorClass* ire = AsicUtils::Catalogue::find("IreIntfConfig");
  if (!ire) {
    return;
  }
  // Writes the same base addresses at every position that this chip type has for the class.
  for (const AsicUtils::Position& position : ire->positions(chip.chipType())) {
    const auto config = ire->create(chip.chipType());
    config->stringFieldIs("interfaceEgqPri0BaseAddr", ireEgqPri0BaseAddr);
    config->stringFieldIs("interfaceEgqPri1BaseAddr", ireEgqPri1BaseAddr);
    chip.write(*ChipStore::Location::of(*ire, chip.chipType(), position), config->image());
  }
}

}  // namespace

Chips::Chips(Switch& sw) : status_(sw.entity<Hardware::Duve::Status>(Hardware::Duve::statusPath)) {
  sw.inspector().viewIs("sim/chip", std::make_shared<ChipView>(*this));
  watch(status_->fapRevision, &Chips::handleFapRevision);
  // Takes in the revisions that were there before the watch was set up.
  for (const FapId fap : status_->fapRevision.keys()) {
    handleFapRevision(fap);
  }
}

std::size_t Chips::entryCount() const {
  std::size_t count = 0;
  for (const auto& [fap, chip] : chips_) {
    count += chip.entryCount();
  }
  return count;
}

// The pointer holds until the FAP's revision changes; other FAPs coming or going do not move the
// store.
ChipStore* Chips::chip(FapId fap) {
  const auto found = chips_.find(fap);
  return found == chips_.end() ? nullptr : &found->second;
}

ChipStore* Chips::find(const Pelto::String& fapName) { return chip(status_->fapId(fapName)); }

ChipStore& Chips::named(const Pelto::String& fapName) {
  ChipStore* found = find(fapName);
  if (!found) {
    Pelto::String names;
    for (const auto& [name, fap] : status_->fapId) {
      names += (names.empty() ? "" : ", ") + Qel::excerpt(name);
    }
    throw Qel::ValueError(
        0, Qel::format("unknown FAP '{}'; the FAPs are {}", Qel::excerpt(fapName), names.empty() ? "none" : names));
  }
  return *found;
}

// Runs for a new, changed or removed revision alike. The order matters: `present` drops the FAP
// before a new chip is announced, so a changed revision is seen as leaving and coming back, and
// `bringUp` finishes before anyone is told of the chip.
void Chips::handleFapRevision(FapId fap) {
  chips_.erase(fap);
  presentDel(fap);
  if (const auto revision = status_->fapRevision.get(fap)) {
    bringUp(chips_.emplace(fap, revision->chipType()).first->second);
    presentIs(fap);
  }
}

}  // namespace Sim
