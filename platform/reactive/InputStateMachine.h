#pragma once

#include "platform/reactive/Stream.h"

// The input reactors at run time. A machine declares them through Input.h and never meets these classes.

namespace Oyx::Gen {

class InputStateMachine;
class Plan;

/// A reactor's hold on one watched attribute, or group of attributes, of its entity.
class Port {
 public:
  enum class Shape : U8 { values, pointer, collection };
  enum class Seek : U8 { first, bookmark, next };

  explicit Port(InputStateMachine& reactor) : reactor_(reactor) {}
  virtual ~Port() = default;

  virtual Shape shape() const = 0;
  /// Moves the bookmark of one of the port's scans; false if no element is left. All but a collection have one element.
  virtual bool seek(std::size_t /*scan*/, Seek where) { return where != Seek::next; }
  /// Handles the element at the bookmark as if it had just changed. Answers its child reactor, if it has one.
  virtual Pelto::Ptr<InputStateMachine> visit(std::size_t scan) = 0;
  virtual std::size_t size() const { return 1; }
  /// Reports the deletion of everything that it has reported.
  virtual void replayDeletion() = 0;

 protected:
  InputStateMachine& reactor_;
};

/// A watched attribute as declared: the streams that it feeds itself, or the plan of its child reactors.
struct Edge {
  std::vector<ScannedStream*> streams;
  Pelto::Ptr<Plan> children;
  std::function<std::unique_ptr<Port>(InputStateMachine&)> open;

  /// Its own streams or those of all below it; a port has one scan for each, in this order.
  std::vector<ScannedStream*> scannedStreams() const;
};

/// What all reactors of one class watch.
class Plan {
 public:
  explicit Plan(Pelto::String reactorName) : name(std::move(reactorName)) {}
  virtual ~Plan() = default;

  /// The reactor's own key, from the tuple of all keys on the way to it.
  virtual Pelto::String keyText(const void* keys) const = 0;

  const Pelto::String name;
  std::vector<Edge> edges;
};

/// Watches one entity by a plan: an input, or an element of a collection that its parent watches. It turns changes into
/// stream events, and scans its entity once in each pass. The scans of a whole tree run in the top-level reactor's
/// tasks.
class InputStateMachine : public Pelto::Node {
 public:
  InputStateMachine(Machine& machine, InputStateMachine* topLevel, const Plan& plan, Pelto::Ptr<const void> entity,
                    Pelto::Ptr<const void> keys);

  static Pelto::Ptr<InputStateMachine> startTopLevel(Machine& machine, const Plan& plan, Pelto::Ptr<const void> entity);

  /// Starts the second pass of a top-level reactor.
  void doInputScan();
  void doDeleteAll();

  // For the ports.
  template <class E>
  Pelto::Ptr<const E> entity() const {
    return std::static_pointer_cast<const E>(entity_);
  }
  template <class... Keys>
  const std::tuple<Keys...>& keys() const {
    return *static_cast<const std::tuple<Keys...>*>(keys_.get());
  }
  const Machine& machine() const { return machine_; }
  const Qel::TraceHandle& traceHandle() const { return machine_.traceHandle(); }
  bool isTopLevel() const { return &topLevel_ == this; }
  /// Its element has gone, perhaps by the very stage that it is running.
  bool retired() const { return retired_; }

  void watch(const Qel::Attribute& attribute, std::function<void(const void* key)> handler);
  /// Brings `child`, a slot of a port, in line with `element`: a child of another element replays its deletion and
  /// goes, and a new one scans. Either may come back to the port, so the slot is looked up anew each time.
  struct ChildSlot {
    std::function<Pelto::Ptr<const void>()> element;
    std::function<Pelto::Ptr<InputStateMachine>()> get;
    std::function<void(Pelto::Ptr<InputStateMachine>)> set;
    std::function<Pelto::Ptr<const void>()> keys;
  };
  Pelto::Ptr<InputStateMachine> updateChild(const Plan& plan, const ChildSlot& child);
  void retire();
  [[noreturn]] static void missedNotifications(const Qel::Entity* entity, const Qel::Attribute& collection);

  template <class... Args>
  void trace(int level, Step operation, Qel::FormatString<Args...> format, const Args&... args) const {
    if (traceHandle().enabled(level)) [[unlikely]] {
      traceHandle().write<Args...>(level, operation.where.file_name(), static_cast<int>(operation.where.line()),
                                   plan_.name + "::" + operation.text, format, args...);
    }
  }

 private:
  enum class ScanState : U8 { notStarted, yielded, complete, initialComplete };

  struct Scan {
    ScannedStream* stream;
    /// Null for an optional input that is absent.
    Port* port;
    /// Which of the port's scans this is.
    std::size_t slot;
    ScanState state = ScanState::notStarted;
    /// In a top-level reactor of a machine with tasks, until the scan is complete.
    std::unique_ptr<Ruk::Task> task;
    bool hasYielded = false;
  };

  void openPorts();
  void startChild();
  Scan& scanOf(const ScannedStream* stream);
  bool isComplete(const Scan& scan) const;
  bool shouldYield(const Scan& scan);
  void step(Scan& scan);
  void yield(Scan& scan, const char* reason, std::size_t count);
  void finish(Scan& scan, std::size_t count);
  Pelto::String keyText() const { return plan_.keyText(keys_.get()); }

  Machine& machine_;
  InputStateMachine& topLevel_;
  const Plan& plan_;
  Pelto::Ptr<const void> entity_;
  Pelto::Ptr<const void> keys_;
  /// By the plan's edges.
  std::vector<std::unique_ptr<Port>> ports_;
  /// By scan index.
  std::vector<Scan> scans_;
  std::vector<Pelto::Subscription> subscriptions_;
  /// How many events of this tree are being handled; no scan yields inside one. Kept at the top level.
  int inReactor_ = 0;
  bool retired_ = false;
};

}  // namespace Oyx::Gen
