#pragma once

#include "platform/duve/SchanMessage.h"
#include "platform/framework/Publisher.h"

// What a process and the S-channel coprocessor share: rings in DMA memory, a doorbell and an interrupt.

namespace Hardware::Duve {
class DmaMemory;
}

namespace SchanAccel {

/// Why a message failed. A chip may report any number; these are the coprocessor's own.
enum AccelErrorState : U8 {
  accelErrorNone = 0,
  accelErrorNoSuchFap = 1,
  accelErrorBadMessage = 2,
  accelErrorBadBusAddress = 3,
};

/// A message on its way to one FAP. The coprocessor puts the reply in its place, and sets the error state.
struct RingSlot {
  /// Numbers the commands of all the rings of a channel in the order in which they must run.
  U64 cmdSequence;
  U32 headerFormat;
  U16 fapId;
  U8 requestWords;
  AccelErrorState errorState;
  schan_xmsg_user_ message;
};

/// A view of one ring. Zeroed memory is an empty ring.
class RingMemory {
 public:
  /// How many slots each side has done with since the start.
  struct Counters {
    U64 filled;
    U64 executed;
    /// Set by the coprocessor when a message has failed. It then runs the rest of that message's command, and nothing
    /// else of the channel until the process, which may lay out messages again in the slots not yet executed, clears
    /// it.
    bool halted;
  };

  /// The `index`-th of `count` rings that share `memory` equally.
  RingMemory(std::span<U8> memory, std::size_t index, std::size_t count);

  Counters& counters() const { return *counters_; }
  std::size_t capacity() const { return slots_.size(); }
  RingSlot& slot(U64 number) const { return slots_[static_cast<std::size_t>(number % slots_.size())]; }

 private:
  Counters* counters_;
  std::span<RingSlot> slots_;
};

/// One user's rings, as the coprocessor finds them.
struct Channel {
  Pelto::Ptr<Hardware::Duve::DmaMemory> bus;
  U64 busAddress = 0;
  U32 size = 0;
  std::size_t ringCount = 0;
  /// Raised when slots have been executed.
  Pelto::Signal<bool> interrupt;
};

/// The switch's service interface to its coprocessor.
struct Accelerator {
  /// Raised when slots of a channel have been filled.
  Pelto::Signal<Pelto::Ptr<Channel>> doorbell;
};

}  // namespace SchanAccel
