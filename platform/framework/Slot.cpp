/*
 * Swaps a slot's child in and out and ties a reactor child's notifications to the owner's.
 */
#include "platform/framework/Slot.h"

namespace Qel {

void SlotBase::fill(Pelto::Ptr<void> child, Reactor* reactor, std::optional<String> identity) {
  if (reactor && owner_) {
    reactor->follow(*owner_);
  }
  reactor_ = reactor;
  entity_ = nullptr;
  identity_ = std::move(identity);
  // The old child leaves with the parameter, once the slot already holds the new one.
  child_.swap(child);
}

Pelto::Ptr<void> SlotBase::take() {
  if (Reactor* reactor = std::exchange(reactor_, nullptr)) {
    reactor->hasNotificationActiveIs(false);
  }
  entity_ = nullptr;
  return std::exchange(child_, nullptr);
}

}  // namespace Qel
