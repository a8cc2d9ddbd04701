#pragma once

#include <set>
#include <unordered_set>

#include "platform/entities/DuveInterrupts.h"
#include "platform/framework/Reactor.h"

// The chip layer's side of interrupt and parity recovery. An agent says in its `AgentInterruptData` which interrupts
// concern it and which block of a chip each of its parity handlers serves; a `DuveHandlerSm` then brings it the reports
// of the FAP interrupt status that match.

namespace Duve::Interrupts {

/// Rewrites what an agent keeps in the memory of one block of a chip, after a parity error there.
class ParityHandler : public Pelto::Node {
 public:
  /// The FAP is named as the Duve status names it, whether or not the status lists it.
  virtual void download(const Pelto::String& fapName) = 0;
};

/// The times of an agent's interrupts by FAP. Unlike other maps it tells its subscribers of every report, also of one
/// that comes again with the time that it holds already.
class ReportTimes : public Qel::Map<DuveInterruptData, Qel::Seconds> {
 public:
  void report(const DuveInterruptData& key, Qel::Seconds time);
};

/// What one agent asks of the chip layer, and what it has been told.
class AgentInterruptData : public Qel::Entity {
 public:
  explicit AgentInterruptData(Pelto::String name = {}) : Qel::Entity(std::move(name)) {}

  /// The interrupts that the agent handles: `interruptIs(id, true)`.
  QEL_MAP(DuveInterruptId, bool, interrupt);
  /// One handler may serve several blocks.
  QEL_MAP(Hardware::Block, Pelto::Ptr<ParityHandler>, parityHandler);
  /// The time of the last report of each of the agent's interrupts on each FAP. Watching it is being told of each.
  ReportTimes interruptLastReportedTime;

  /// Traces each of `blocks` that has no handler, and answers them.
  std::set<Hardware::Block> verifyParityCoverage(const std::unordered_set<Hardware::Block>& blocks) const;
};

/// Brings an agent the reports of the FAP interrupt status that concern it: for an interrupt that it has registered,
/// the time goes into its `interruptLastReportedTime`; for a parity error in a block that has a handler, that
/// handler's `download` is called with the FAP's name. Others are dropped with a trace. Each report is delivered: the
/// quiet period is only kept. Reports that stand when it is made are old, and are not delivered.
class DuveHandlerSm : public Qel::Reactor {
 public:
  DuveHandlerSm(Pelto::Ptr<const DuveInterruptStatus> fapInterruptStatus,
                Pelto::Ptr<AgentInterruptData> agentInterruptData, Qel::Seconds quietPeriod);

  const Pelto::Ptr<const DuveInterruptStatus>& fapInterruptStatus() const { return fapInterruptStatus_; }
  const Pelto::Ptr<AgentInterruptData>& agentInterruptData() const { return agentInterruptData_; }
  Qel::Seconds quietPeriod() const { return quietPeriod_; }

 private:
  void handleInterrupt(const DuveInterruptData& key);
  void handleParity(const DuveParityData& key);

  const Pelto::Ptr<const DuveInterruptStatus> fapInterruptStatus_;
  const Pelto::Ptr<AgentInterruptData> agentInterruptData_;
  const Qel::Seconds quietPeriod_;
};

}  // namespace Duve::Interrupts
