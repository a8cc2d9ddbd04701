/*
 * Runs the tree of reactors that turns an entity's contents and changes into stream events.
 * Building a reactor opens its ports; its scans then step through the ports' elements and down
 * into child reactors, while `watch` delivers changes. A long scan can stop and resume in a task,
 * which the top-level reactor holds for the whole tree. A scan that ends before the machine's
 * initial scan is done runs once more in the second pass, started by `doInputScan`.
 */
#include "platform/reactive/InputStateMachine.h"

#include <algorithm>

#include "platform/framework/Reflection.h"

namespace Oyx::Gen {

// The position in this list becomes the scan's slot in the port. If the child plan has one edge
// feeding A and B and another feeding C, the slots are A 0, B 1 and C 2.
std::vector<ScannedStream*> Edge::scannedStreams() const {
  std::vector<ScannedStream*> all = streams;
  if (children) {
    for (const Edge& edge : children->edges) {
      std::ranges::copy(edge.scannedStreams(), std::back_inserter(all));
    }
  }
  return all;
}

InputStateMachine::InputStateMachine(Machine& machine, InputStateMachine* topLevel, const Plan& plan,
                                     Pelto::Ptr<const void> entity, Pelto::Ptr<const void> keys)
    : machine_(machine),
      topLevel_(topLevel ? *topLevel : *this),
      plan_(plan),
      entity_(std::move(entity)),
      keys_(std::move(keys)),
      ports_(plan.edges.size()) {
  openPorts();
}

// One change reaches its streams by descending scan index, so that is the order in which the ports subscribe.
void InputStateMachine::openPorts() {
  std::vector<std::pair<Scan, std::size_t>> scansAndEdges;
  for (std::size_t edge = 0; edge < plan_.edges.size(); ++edge) {
    std::size_t slot = 0;
    for (ScannedStream* stream : plan_.edges[edge].scannedStreams()) {
      scansAndEdges.emplace_back(Scan{.stream = stream, .port = nullptr, .slot = slot++}, edge);
    }
  }
  std::ranges::sort(scansAndEdges, std::greater(), [](const auto& entry) { return entry.first.stream->scanIndex(); });
  scans_.reserve(scansAndEdges.size());
  for (auto& [scan, edge] : scansAndEdges) {
    // A port opens once, at its highest scan index. With indexes 1 and 3 on edge 0 and 2 on edge
    // 1, edge 0 opens first, and `scans_` ends up as 1, 2, 3. Without an entity no port opens, and
    // each scan finishes with nothing visited.
    if (entity_ && !ports_[edge]) {
      ports_[edge] = plan_.edges[edge].open(*this);
    }
    scan.port = ports_[edge].get();
    scans_.push_back(std::move(scan));
  }
  std::ranges::reverse(scans_);
}

Pelto::Ptr<InputStateMachine> InputStateMachine::startTopLevel(Machine& machine, const Plan& plan,
                                                               Pelto::Ptr<const void> entity) {
  auto reactor =
      std::make_shared<InputStateMachine>(machine, nullptr, plan, std::move(entity), std::make_shared<std::tuple<>>());
  // Every scan is announced and has its task before the first one steps, since a step may yield
  // and schedule that task. The tasks keep references into `scans_`, so the vector must not grow
  // after construction.
  for (Scan& scan : reactor->scans_) {
    scan.stream->handleScanStarted();
    if (!machine.synchronous()) {
      scan.task = machine.makeTask(
          Qel::format("{}-{}InputScanTask{}", machine.className(), plan.name, scan.stream->scanIndex()),
          [self = reactor.get(), &scan] { self->step(scan); });
    }
  }
  for (Scan& scan : reactor->scans_) {
    reactor->step(scan);
  }
  return reactor;
}

void InputStateMachine::doInputScan() {
  trace(9, "doInputScan", "");
  for (Scan& scan : scans_) {
    // A scan that has yielded before goes on in its task; one that got through without yielding is
    // run directly.
    scan.hasYielded ? scan.task->scheduleTask() : step(scan);
  }
}

// A child that a scan's task makes is scanned for the other streams when their own tasks reach it.
void InputStateMachine::startChild() {
  if (traceHandle().enabled(9)) {
    trace(9, "doInputScan", "{}", keyText());
  }
  // While an event is being handled no task counts as running, so a child made there is scanned
  // for all its streams at once.
  const auto running = std::ranges::find_if(scans_, [this](const Scan& scan) {
    const auto& task = topLevel_.scanOf(scan.stream).task;
    return topLevel_.inReactor_ == 0 && task && task->taskCurrentlyRunning();
  });
  for (Scan& scan : scans_) {
    if (running == scans_.end() || &scan == &*running) {
      step(scan);
    }
  }
}

void InputStateMachine::watch(const Qel::Attribute& attribute, std::function<void(const void* key)> handler) {
  subscriptions_.push_back(attribute.subscribe([this, handler = std::move(handler)](const void* key, const void*) {
    if (machine_.hasNotificationActive()) {
      // A stage may release either of them.
      const auto machine = Pelto::hold(&machine_);
      const auto self = Pelto::hold(this);
      // A count rather than a flag, because handling one event can set off another in the same
      // tree.
      ++topLevel_.inReactor_;
      handler(key);
      --topLevel_.inReactor_;
    }
  }));
}

Pelto::Ptr<InputStateMachine> InputStateMachine::updateChild(const Plan& plan, const ChildSlot& child) {
  // If the slot holds a child of X and the element is now Y, the first round retires X's child and
  // the second makes Y's. If Y has gone by then, the second round finds nothing and the answer is
  // null.
  while (!retired_) {
    const auto element = child.element();
    if (const auto old = child.get()) {
      if (old->entity_ == element) {
        return old;
      }
      child.set(nullptr);
      old->retire();
    } else if (element) {
      const auto fresh = std::make_shared<InputStateMachine>(machine_, &topLevel_, plan, element, child.keys());
      // The child is in its slot before it scans, so a nested call for the same slot finds it
      // instead of making a second one.
      child.set(fresh);
      fresh->startChild();
      return fresh;
    } else {
      break;
    }
  }
  return nullptr;
}

void InputStateMachine::retire() {
  doDeleteAll();
  // From here on each scan counts as complete, so a `step` of this reactor still on the call stack
  // stops before its next element.
  retired_ = true;
  subscriptions_.clear();
}

void InputStateMachine::doDeleteAll() {
  trace(9, "doDeleteAll", "");
  // With edges declared as attribute, child map, set, the replay order is child map, attribute,
  // set.
  for (const bool ofChildren : {true, false}) {
    for (std::size_t edge = 0; edge < ports_.size(); ++edge) {
      if (ports_[edge] && (plan_.edges[edge].children != nullptr) == ofChildren) {
        ports_[edge]->replayDeletion();
      }
    }
  }
}

void InputStateMachine::missedNotifications(const Qel::Entity* entity, const Qel::Attribute& collection) {
  std::string_view name = "a collection";
  if (entity) {
    entity->visitAttributes([&](const Qel::AttributeRef& attribute) {
      name = &attribute.attribute == &collection ? attribute.name : name;
    });
  }
  Qel::assertionFailed(
      "version",
      Qel::format("We missed notifications that happened to {} before the enclosing entity got deleted", name));
}

// The stream must be one that this reactor scans; there is no answer for another. The top level
// has a scan for every stream in the tree.
InputStateMachine::Scan& InputStateMachine::scanOf(const ScannedStream* stream) {
  return *std::ranges::find(scans_, stream, &Scan::stream);
}

// `initialComplete` counts as complete only until the machine's initial scan is done. After that
// the same state reads as unfinished, and `step` starts again from the first element.
bool InputStateMachine::isComplete(const Scan& scan) const {
  return retired_ || scan.state == ScanState::complete ||
         (scan.state == ScanState::initialComplete && !machine_.initialScanDone());
}

// Without a task, as in a synchronous machine, a scan runs through to its end.
bool InputStateMachine::shouldYield(const Scan& scan) {
  const auto& task = topLevel_.scanOf(scan.stream).task;
  return task && topLevel_.inReactor_ == 0 && task->taskShouldYield();
}

void InputStateMachine::step(Scan& scan) {
  const bool resumed = scan.state == ScanState::yielded;
  if (traceHandle().enabled(9)) {
    trace(9, "doInputScan", "{}", keyText());
    if (isTopLevel() && scan.port && scan.port->shape() == Port::Shape::collection) {
      trace(9, "doInputScan", " scan complete: {} resumed: {} scan: {}", isComplete(scan), resumed,
            scan.stream->scanned());
    }
  }
  if (isComplete(scan)) {
    return;
  }
  std::size_t count = 0;
  bool more = scan.port && scan.port->seek(scan.slot, resumed ? Port::Seek::bookmark : Port::Seek::first);
  while (more) {
    if (const auto child = scan.port->visit(scan.slot)) {
      Scan& childScan = child->scanOf(scan.stream);
      child->step(childScan);
      if (!child->isComplete(childScan)) {
        // The bookmark stays on this element, which is not counted yet. On resuming, the element
        // is visited again and its child's scan continues from its own bookmark.
        return yield(scan, "child", count);
      }
    }
    ++count;
    // The bookmark moves on before the yield check. Stopping after a in a, b, c leaves it on b, so
    // resuming does not repeat a.
    more = !retired_ && scan.port->seek(scan.slot, Port::Seek::next);
    if (more && shouldYield(scan)) {
      return yield(scan, "", count);
    }
  }
  finish(scan, count);
}

// Only the top level has a task: a parent finds its child incomplete and yields in its turn.
void InputStateMachine::yield(Scan& scan, const char* reason, std::size_t count) {
  if (traceHandle().enabled(8) && scan.port->shape() == Port::Shape::collection) {
    trace(8, "doInputScan", "{} {} yielding after {} iterations ({} total items)", keyText(), reason, count,
          scan.port->size());
  }
  scan.state = ScanState::yielded;
  if (scan.task) {
    scan.hasYielded = true;
    scan.task->taskWorkCountInc(count);
    scan.task->taskWorkPendingIs(scan.port->size());
    scan.task->scheduleTask();
  }
}

void InputStateMachine::finish(Scan& scan, std::size_t count) {
  const bool final = machine_.initialScanDone();
  const char* pass = final ? "" : " initial";
  scan.state = final ? ScanState::complete : ScanState::initialComplete;
  // Only the top level tells the stream, because its scan ends after those of all the children it
  // visited.
  if (isTopLevel()) {
    if (final) {
      scan.task.reset();
    }
    scan.stream->handleScanComplete();
    trace(9, "doInputScan", "{}{} scan, and parent scan, complete.", plan_.name, pass);
  } else if (scan.port->shape() == Port::Shape::collection) {
    trace(9, "doInputScan", "{}{} scan complete. Processed {} children. ", plan_.name, pass, count);
  } else {
    trace(9, "doInputScan", "{}{} scan complete. ", plan_.name, pass);
  }
}

}  // namespace Oyx::Gen
