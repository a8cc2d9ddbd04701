#pragma once

#include "platform/entities/Coprocessor.h"
#include "platform/entities/DuveStatus.h"

// The FAPs whose chip commands an attached coprocessor can carry.

namespace Hardware::Duve {

/// Whether an attached coprocessor serves the FAP; none does while their status is unknown. The coprocessors' FAP
/// ids end at 128: a larger one is refused.
inline bool coprocessorServes(const SchanAccel::CoprocessorStatus* attached, FapId fap) {
  return attached && attached->fapmask().has(SchanAccel::FapId(fap.value()).value());
}

/// Calls `visit` with each FAP that an attached coprocessor serves, in the order of the FAPs' names.
template <class Visit>
void forEachCoprocessorFap(const Status& status, const SchanAccel::CoprocessorStatus* attached, Visit&& visit) {
  for (const auto& [name, fap] : status.fapId) {
    if (coprocessorServes(attached, fap)) {
      visit(fap);
    }
  }
}

}  // namespace Hardware::Duve
