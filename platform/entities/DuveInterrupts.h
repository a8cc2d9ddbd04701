#pragma once

#include "platform/duve/ChipType.h"
#include "platform/framework/Entity.h"

// What the chip layer finds wrong in the chips, as it reports it to the agents.

namespace Duve::Interrupts {

/// The number under which the chip layer reports one interrupt of one chip generation.
using DuveInterruptId = U32;

/// An interrupt of a FAP, which is named as the Duve status names it.
struct DuveInterruptData {
  Pelto::String fapName;
  DuveInterruptId id = 0;

  QEL_FIELDS(fapName, id);
  auto operator<=>(const DuveInterruptData&) const = default;
};

/// A parity error in the memory of one block of a FAP.
struct DuveParityData {
  Pelto::String fapName;
  Hardware::Block block{};

  QEL_FIELDS(fapName, block);
  auto operator<=>(const DuveParityData&) const = default;
};

/// "hardware/duve/interrupt/fap": each report stands with the time of its last occurrence, which a new occurrence
/// replaces.
struct DuveInterruptStatus : Qel::Entity {
  QEL_ENTITY(DuveInterruptStatus);
  QEL_MAP(DuveInterruptData, Qel::Seconds, interrupt);
  QEL_MAP(DuveParityData, Qel::Seconds, parity);
};

}  // namespace Duve::Interrupts
