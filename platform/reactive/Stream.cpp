#include "platform/reactive/Stream.h"

namespace Oyx {

ScannedStream::ScannedStream(Machine& machine, Pelto::String name, int scanIndex)
    : Member(machine, std::move(name)), scanIndex_(scanIndex) {
  machine.streams_.push_back(this);
}

void ScannedStream::handleScanStarted() {
  QEL_ASSERT(!fed_, name() << " is fed by two inputs");
  fed_ = true;
}

void ScannedStream::handleScanComplete() {
  if (std::exchange(scanned_, true) || !machine_.initialized()) {
    return;
  }
  if (machine_.initialScanDone()) {
    wakeDependents();
    handleInputReady();
  } else {
    machine_.handleInitialScanDone();
  }
}

void BacklogBase::initialize() {
  if (!machine_.synchronous()) {
    task_ = machine_.makeTask(Qel::format("{}-{}Task", machine_.name(), name()), [this] { drain(); });
  }
}

void BacklogBase::wake() {
  idle_ = false;
  task_->scheduleTask();
}

void BacklogBase::traceDropped(const Pelto::String& key, const std::exception& error) const {
  TRACE(0, "{}: dropping key{}: {}", name(), key, error.what());
}

void BacklogBase::handleInputReady() {
  TRACE(9, "");
  if (!scanned() || !machine_.initialScanDone()) {
    return;
  }
  TRACE(9, "Inputs for {}Codef ready", name());
  // A pass that is under way may have passed keys that the scan has queued since; the one after it cannot have.
  doneGeneration_ = generation_ + 2;
  task_ ? task_->scheduleTask() : advanceGeneration(2);
}

bool BacklogBase::caughtUp() const {
  // Even without a queue to drain, the events that the scan has yet to deliver are part of what an output waits for.
  return doneGeneration_ != 0 && generation_ >= doneGeneration_;
}

void BacklogBase::drain() {
  TRACE(9, "");
  const Progress progress = process();
  task_->taskWorkCountInc(progress.processed);
  task_->taskWorkPendingIs(progress.pending);
  if (keyed_) {
    TRACE(9, " {}: {}", name(), progress);
  } else {
    TRACE(9, " {} scan completed.", name());
  }
  if (progress.pending != 0) {
    if (!keyed_) {
      TRACE(9, "yielding after {}/{} iterations", progress.processed, progress.pending);
    }
    task_->scheduleTask();
  }
  idle_ = progress.pending == 0;
  // An empty backlog has nothing left to wait for.
  advanceGeneration(progress.passes + (idle_ ? 2 : 0));
}

void BacklogBase::advanceGeneration(U64 steps) {
  if (steps != 0) {
    generation_ += steps;
    wakeDependents();
  }
}

void Poll::initialize() {
  task_ = machine_.makeTask<Ruk::TimerTask>(Qel::format("{}-{}Task", machine_.name(), name()), [this] { run(); });
}

void Poll::handleInitialScanDone() {
  if (machine_.synchronous()) {
    run();
  }
}

void Poll::handleInputReady() {
  TRACE(9, "");
  if (machine_.initialScanDone()) {
    TRACE(9, "Inputs for {}Codef ready", name());
    if (!machine_.synchronous()) {
      task_->scheduleTask();
    }
  }
}

void Poll::operator()() {
  idle_ = false;
  task_->scheduleTaskDelay(period_);
}

void Poll::run() {
  idle_ = false;
  stage_();
  idle_ = true;
  task_->scheduleTaskDelay(period_);
  hasRun_ = true;
  wakeDependents();
}

}  // namespace Oyx
