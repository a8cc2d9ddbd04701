/*
 * Takes a machine from construction to ready. `start` links the outputs to what they wait for,
 * initializes the members, builds the root reactors and then tries `handleInitialScanDone`, which
 * opens the second pass once every stream has been scanned. Outputs report back through
 * `handleOutputReady`. The flags `initialized_` and `initialScanDone_` hold back calls that come
 * too early.
 */
#include "platform/reactive/Machine.h"

#include <algorithm>

#include "platform/reactive/Input.h"
#include "platform/reactive/Output.h"

namespace Oyx {

Member::Member(Machine& machine, Pelto::String name) : machine_(machine), name_(std::move(name)) {
  machine.members_.push_back(this);
}

const Qel::TraceHandle& Member::traceHandle() const { return machine_.traceHandle(); }

void Member::wakeDependents() const {
  if (machine_.initialized()) {
    for (Member* output : dependents_) {
      output->handleInputReady();
    }
  }
}

// The reactor takes the last part of the class name: "Example::PortSm" gives "PortSm". A name
// without a colon stays whole, as `npos + 1` wraps to 0.
Machine::Machine(const Identity& identity, const SmControl& control)
    : Reactor(identity.className.substr(identity.className.rfind(':') + 1)),
      className_(identity.className),
      control_(control),
      traceHandle_(control.name.empty() ? identity.facility : control.name),
      synchronous_(control.runMode == RunMode::synchronous ||
                   (control.runMode != RunMode::asynchronous && identity.defaultRunMode == RunMode::synchronous)) {}

Machine::~Machine() = default;

Input<Machine>& Machine::ownInput(Pelto::String reactorName) {
  return input(std::move(reactorName), Pelto::Ptr<const Machine>(Pelto::Ptr<void>(), this));
}

const Pelto::Ptr<Ruk::TaskScheduler>& Machine::scheduler() {
  if (!control_.scheduler) {
    control_.scheduler = Ruk::TaskSchedulerRoot::findOrCreateScheduler();
  }
  return control_.scheduler;
}

void Machine::start() {
  if (std::exchange(started_, true)) {
    return;
  }
  TRACE(8, "");
  for (Output* output : outputs_) {
    output->enlist();
  }
  // A reconciled output decides here whether to record keys, so this must precede the first write
  // of a stage. A key seen earlier would go unrecorded, and the walk could delete its entry.
  for (Member* member : members_) {
    member->initialize();
  }
  TRACE(9, "create local SMs");
  TRACE(9, "create non-public arg SMs");
  for (Root& root : roots_) {
    root.reactor = Gen::InputStateMachine::startTopLevel(*this, *root.plan, root.entity);
  }
  for (const ScannedStream* stream : streams_) {
    QEL_ASSERT(stream->fed(), "no input feeds " << stream->name());
  }
  TRACE(9, "initialized");
  initialized_ = true;
  runInputReadyCascade();
  handleInitialScanDone();
}

void Machine::handleInitialScanDone() {
  if (initialScanDone_) {
    return;
  }
  for (const ScannedStream* stream : streams_) {
    if (!stream->scanned()) {
      TRACE(9, " {} scan is false", stream->name());
      return;
    }
  }
  // A root that is not built yet has a null `reactor`, which the loop below would dereference.
  // `start` calls again when all are built.
  if (!initialized_) {
    TRACE(9, "Initial scan yielding for child SM {}.", name());
    return;
  }
  TRACE(9, "Initial scan done for child SMs. Now scanning with events triggered.");
  initialScanDone_ = true;
  // Outputs wait for these flags a second time. Left true, they would let an output reconcile
  // before the stages had recorded their keys.
  for (ScannedStream* stream : streams_) {
    stream->scanned_ = false;
  }
  for (const Root& root : roots_) {
    root.reactor->doInputScan();
  }
  for (Member* member : members_) {
    member->handleInitialScanDone();
  }
  runInputReadyCascade();
  // A machine without outputs becomes ready here, because `all_of` holds for an empty list.
  handleOutputReady();
}

void Machine::runInputReadyCascade() {
  for (Member* output : outputs_) {
    output->handleInputReady();
  }
  for (Member* member : members_) {
    if (!dynamic_cast<Output*>(member)) {
      member->handleInputReady();
    }
  }
}

void Machine::handleOutputReady() { readyIs(std::ranges::all_of(outputs_, &Output::ready)); }

bool Machine::idle() const { return ready() && (synchronous_ || std::ranges::all_of(members_, &Member::idle)); }

void Machine::doDeleteAll() {
  for (const Root& root : roots_) {
    if (root.reactor) {
      root.reactor->doDeleteAll();
    }
  }
}

}  // namespace Oyx
