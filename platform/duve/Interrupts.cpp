/*
 * Passes the FAP status's interrupt and parity reports on to one agent. Two watches fire per key;
 * each handler looks its key up again, matches it against what the agent has registered, then
 * records a time through `report` or calls the block's parity handler.
 */
#include "platform/duve/Interrupts.h"

#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveInterrupts");

namespace Duve::Interrupts {

void ReportTimes::report(const DuveInterruptData& key, Qel::Seconds time) {
  if (!writable()) {
    return;
  }
  const auto position = entries_.find(key);
  if (position == entries_.end()) {
    entries_.emplace(key, time);
    changed(key, nullptr);
  } else {
    // `changed` is called even when the time is equal: 100 reported after 100 passes an old value
    // of 100. A key's first report passes null instead.
    const Qel::Seconds old = std::exchange(position->second, time);
    changed(key, &old);
  }
}

std::set<Hardware::Block> AgentInterruptData::verifyParityCoverage(
    const std::unordered_set<Hardware::Block>& blocks) const {
  // Sorting first makes the traces come out in block order, whatever the order of the hash set.
  const std::set<Hardware::Block> ordered(blocks.begin(), blocks.end());
  std::set<Hardware::Block> uncovered;
  for (const Hardware::Block block : ordered) {
    if (!parityHandlerHas(block)) {
      TRACE(0, "{}: no parity handler for block {}", name(), static_cast<U16>(block));
      uncovered.insert(block);
    }
  }
  return uncovered;
}

DuveHandlerSm::DuveHandlerSm(Pelto::Ptr<const DuveInterruptStatus> fapInterruptStatus,
                             Pelto::Ptr<AgentInterruptData> agentInterruptData, Qel::Seconds quietPeriod)
    : fapInterruptStatus_(std::move(fapInterruptStatus)),
      agentInterruptData_(std::move(agentInterruptData)),
      quietPeriod_(quietPeriod) {
  watch(fapInterruptStatus_->interrupt, &DuveHandlerSm::handleInterrupt);
  watch(fapInterruptStatus_->parity, &DuveHandlerSm::handleParity);
}

void DuveHandlerSm::handleInterrupt(const DuveInterruptData& key) {
  const std::optional<Qel::Seconds> time = fapInterruptStatus_->interrupt.get(key);
  // A key that has left the status has no time to report.
  if (!time) {
    return;
  }
  if (!agentInterruptData_->interrupt(key.id)) {
    TRACE(5, "interrupt {} on {} is not one of the agent's", key.id, key.fapName);
    return;
  }
  TRACE(7, "interrupt {} on {} at {}", key.id, key.fapName, *time);
  agentInterruptData_->interruptLastReportedTime.report(key, *time);
}

void DuveHandlerSm::handleParity(const DuveParityData& key) {
  if (!fapInterruptStatus_->parity.has(key)) {
    return;
  }
  // Looking the handler up at each error finds one registered late, and the local pointer keeps it
  // alive throughout `download`.
  const Pelto::Ptr<ParityHandler> handler = agentInterruptData_->parityHandler(key.block);
  if (!handler) {
    TRACE(5, "parity error in block {} on {} has no handler", static_cast<U16>(key.block), key.fapName);
    return;
  }
  TRACE(7, "parity error in block {} on {}", static_cast<U16>(key.block), key.fapName);
  handler->download(key.fapName);
}

}  // namespace Duve::Interrupts
