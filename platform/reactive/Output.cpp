#include "platform/reactive/Output.h"

#include <algorithm>

namespace Oyx {

Output::Output(Machine& machine, Pelto::String name) : Member(machine, std::move(name)) {
  machine.outputs_.push_back(this);
}

Output& Output::partOf(Output& collection) {
  whole_ = &collection;
  collection.hasParts_ = true;
  collection.after(*this);
  return *this;
}

Output& Output::whenInputsComplete(std::function<void()> action) {
  inputsComplete_ = std::move(action);
  return *this;
}

void Output::enlist() {
  for (Member* stream : streams_) {
    stream->dependents_.push_back(this);
  }
  for (Member* prerequisite : prerequisites_) {
    prerequisite->dependents_.push_back(this);
  }
}

void Output::initialize() {
  if (whole_) {
    TRACE(9, "Reconciling {}: {:}", name(), holdsEntries());
  }
}

void Output::handleInputReady() {
  TRACE(9, "");
  if (ready_) {
    TRACE(9, " already ready, not reconciling.");
    return;
  }
  if (busy_ || !machine_.initialScanDone() || !std::ranges::all_of(streams_, &ScannedStream::scanned) ||
      !std::ranges::all_of(prerequisites_, &Member::caughtUp)) {
    return;
  }
  if (!hasParts_) {
    TRACE(9, "Input scans for {} complete", name());
  }
  // What the next two steps write may lead back here.
  busy_ = true;
  if (const auto action = std::exchange(inputsComplete_, nullptr)) {
    action();
  }
  ready_ = reconcile();
  busy_ = false;
  if (ready_) {
    machine_.handleOutputReady();
    wakeDependents();
  }
}

void ReconciledOutput::initialize() {
  QEL_ASSERT(walk_, name() << " was not told what it reconciles");
  if (!machine_.synchronous()) {
    task_ = machine_.makeTask(Qel::format("{}-{}Task", machine_.name(), name()), [this] { handleInputReady(); });
  }
  reconciling_ = holdsEntries();
  TRACE(9, "Reconciling {}: {:}", name(), reconciling_);
}

// Every run makes progress. One outside the task handles a single entry and leaves the rest to the task.
bool ReconciledOutput::shouldPause() const {
  return task_ && processed_ > 0 && (!task_->taskCurrentlyRunning() || task_->taskShouldYield());
}

void ReconciledOutput::traceDone() const {
  TRACE(9, "Deletion scan for reconciliation is done, last task run processed {} items, deleting {} items.", processed_,
        deleted_);
}

bool ReconciledOutput::reconcile() {
  // A walk that has paused goes on in its task alone: a second run outside it would examine another entry.
  if (task_ && task_->taskScheduled() && !task_->taskCurrentlyRunning()) {
    return false;
  }
  processed_ = 0;
  deleted_ = 0;
  if (reconciling_ && !walk_()) {
    TRACE(9, "Yielding in reconciliation processing after processing {} items, including {} deletions .", processed_,
          deleted_);
    task_->taskWorkCountInc(processed_);
    task_->scheduleTask();
    return false;
  }
  task_.reset();
  reconciling_ = false;
  forgetSeen();
  return true;
}

}  // namespace Oyx
