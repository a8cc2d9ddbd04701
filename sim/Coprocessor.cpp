/*
 * Runs the messages that wait in the command rings of each channel. A doorbell registers its
 * channel as a client and schedules the task; `run` then drains one client after another. `drain`
 * merges the rings by command sequence, `execute` carries out one message and writes the reply
 * into its slot, and the ring's counters record the progress.
 */
#include "sim/Coprocessor.h"

#include <algorithm>

#include "platform/duve/Dmamem.h"
#include "platform/framework/Reflection.h"
#include "sim/ChipPort.h"
#include "sim/Chips.h"
#include "sim/Switch.h"

namespace Sim {

using namespace SchanAccel;

QEL_DEFINE(CoprocessorKnobs);

namespace {

// `executed` counts the messages already run, so it is also the index of the next one. There must
// be one: `filled` has to be greater.
RingSlot& nextSlot(const RingMemory& ring) { return ring.slot(ring.counters().executed); }

/// The ring whose next message belongs to the oldest command; null if all are empty.
const RingMemory* oldest(const std::vector<RingMemory>& rings) {
  const RingMemory* result = nullptr;
  for (const RingMemory& ring : rings) {
    if (ring.counters().executed < ring.counters().filled &&
        (!result || nextSlot(ring).cmdSequence < nextSlot(*result).cmdSequence)) {
      result = &ring;
    }
  }
  return result;
}

}  // namespace

Coprocessor::Coprocessor(Switch& sw)
    : chips_(sw.peer<Chips>()),
      knobs_(sw.entity<CoprocessorKnobs>(coprocessorKnobsPath)),
      doorbell_(sw.database().service<Accelerator>()->doorbell.onEvent(
          [this](const Pelto::Ptr<Channel>& channel) { handleDoorbell(channel); })) {
  // A doorbell that rang while `run` was held back is not repeated, so a change of either knob has
  // to schedule the task.
  watch(knobs_->attached, [this] { task_.scheduleTask(); });
  watch(knobs_->hold, [this] { task_.scheduleTask(); });
}

void Coprocessor::handleDoorbell(const Pelto::Ptr<Channel>& channel) {
  if (std::ranges::none_of(clients_, [&](const Client& client) { return client.channel.lock() == channel; })) {
    clients_.push_back({channel});
  }
  task_.scheduleTask();
}

void Coprocessor::run() {
  if (knobs_->hold() || !knobs_->attached()) {
    return;
  }
  // Must come first: the loop below dereferences `lock()` unchecked. The pointer it returns lives
  // until `drain` is back, which keeps the channel alive meanwhile.
  std::erase_if(clients_, [](const Client& client) { return client.channel.expired(); });
  for (Client& client : clients_) {
    drain(client, *client.channel.lock());
  }
}

void Coprocessor::drain(Client& client, const Channel& channel) {
  std::vector<RingMemory> rings;
  for (std::size_t index = 0; index < channel.ringCount; ++index) {
    rings.emplace_back(channel.bus->at(channel.busAddress, channel.size), index, channel.ringCount);
  }
  const auto halted = [&] {
    return std::ranges::any_of(rings, [](const RingMemory& ring) { return ring.counters().halted; });
  };
  bool ran = false;
  while (const RingMemory* ring = oldest(rings)) {
    RingSlot& slot = nextSlot(*ring);
    // After a failed message, the agent decides what runs after its command: perhaps the command again.
    if (slot.cmdSequence != client.cmdSequence && halted()) {
      break;
    }
    execute(client, slot, *channel.bus);
    ring->counters().halted |= slot.errorState != accelErrorNone;
    // Counted only once the reply, the error state and the halt are in place.
    ++ring->counters().executed;
    ran = true;
  }
  if (ran) {
    channel.interrupt.raise(true);
  }
}

// Calling it again starts the count afresh.
void Coprocessor::countEntriesWritten() { written_.emplace(); }

std::size_t Coprocessor::entriesWritten() const {
  std::size_t count = 0;
  if (written_) {
    for (const auto& [fap, entries] : *written_) {
      count += entries.size();
    }
  }
  return count;
}

void Coprocessor::execute(Client& client, RingSlot& slot, Hardware::Duve::DmaMemory& bus) {
  // True only for the first message of a command. It takes over `failNext` and resets it; the
  // later messages find the state in `client.failure`. With `failNext` at 3, all messages of this
  // command fail with 3, and the next command takes a fresh value.
  if (std::exchange(client.cmdSequence, slot.cmdSequence) != slot.cmdSequence) {
    client.failure = static_cast<AccelErrorState>(knobs_->failNext());
    knobs_->failNextIs(accelErrorNone);
  }
  ++messagesRun_;
  U32& header = slot.message.word[schan_xmsg_user_::headerWord];
  // Read now, because the request may be overwritten or cleared before the reply header needs it.
  const U32 opcode = RequestHeader::decode(header).opcode;
  slot.errorState = client.failure;
  if (slot.errorState == accelErrorNone) {
    const Hardware::Duve::FapId fap(slot.fapId);
    ChipStore* chip = chips_.chip(fap);
    EntriesWritten* written = written_ ? &(*written_)[fap] : nullptr;
    slot.errorState = chip ? executeRequest(*chip, slot.message, slot.requestWords, bus, written) : accelErrorNoSuchFap;
  }
  const bool failed = slot.errorState != accelErrorNone;
  if (failed) {
    slot.message = {};
  }
  // `header` refers into the message, so this has to follow the clearing above, which would wipe
  // it.
  header = replyHeader(slot.headerFormat, opcode, failed);
}

}  // namespace Sim
