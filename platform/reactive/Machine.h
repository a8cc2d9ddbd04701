#pragma once

#include "platform/framework/Assert.h"
#include "platform/framework/Reactor.h"
#include "platform/reactive/SmControl.h"
#include "platform/reactive/Stage.h"

namespace Oyx {

class Machine;
class Output;
class ScannedStream;
template <class E, class... Keys>
class Input;

namespace Gen {
class InputStateMachine;
class Plan;
}  // namespace Gen

/// A member of a machine: a stream, a poll or an output. It joins the machine as it is constructed, so the order of
/// declaration is the order in which the machine goes through them.
class Member {
 public:
  Member(const Member&) = delete;
  Member& operator=(const Member&) = delete;

  const Pelto::String& name() const { return name_; }

 protected:
  Member(Machine& machine, Pelto::String name);
  ~Member() = default;

  const Qel::TraceHandle& traceHandle() const;
  /// Has the outputs that wait for this member look again.
  void wakeDependents() const;

  Machine& machine_;

 private:
  friend class Machine;
  friend class Output;
  friend class ScannedStream;

  /// Makes its task and looks at its output, before any input is watched.
  virtual void initialize() {}
  /// Looks whether what it waits for has come.
  virtual void handleInputReady() {}
  virtual void handleInitialScanDone() {}
  /// Whether the outputs that wait for it may go on.
  virtual bool caughtUp() const { return true; }
  virtual bool idle() const { return true; }

  Pelto::String name_;
  std::vector<Output*> dependents_;
};

/// The base of every stream state machine (Oyx.h). It starts in two passes over its inputs: the first only builds the
/// input reactors, and the second sends every element through the streams. Each output then deletes what an earlier run
/// left in it, and becomes ready. From then on every change of an input goes through its streams at once.
class Machine : public Qel::Reactor {
 public:
  struct Identity {
    /// Qualified; the tasks are named after it.
    Pelto::String className;
    /// The text trace facility, unless the control names another.
    Pelto::String facility;
    RunMode defaultRunMode = RunMode::asynchronous;
  };

  ~Machine() override;

  /// Starts watching and scanning, once. Both passes end inside this call unless the scheduler asks to yield.
  void start();

  /// Every output has been reconciled. It never turns false again.
  QEL_ATTR(bool, ready);
  /// Raised by a machine's own destructor, if it has a stream that must hear of that.
  QEL_ATTR(bool, deleting);

  /// Ready, and no backlog or poll has work.
  bool idle() const;
  bool synchronous() const { return synchronous_; }
  bool initialized() const { return initialized_; }
  /// The first pass is over: the streams are on.
  bool initialScanDone() const { return initialScanDone_; }

  const SmControl& duvoControl() const { return control_; }
  void zephlogHandleIs(Zephlog::TraceHandle* handle) { control_.zephlogHandleIs(handle); }
  const Qel::TraceHandle& traceHandle() const { return traceHandle_; }

  /// Sends the deletion of every element of every input through the streams.
  void doDeleteAll();

  // For the runtime's own classes.
  const Pelto::String& className() const { return className_; }
  template <class Task = Ruk::Task>
  std::unique_ptr<Task> makeTask(Pelto::String taskName, std::function<void()> action) {
    return std::make_unique<Task>(scheduler(), control_.priority, std::move(taskName), callback(std::move(action)));
  }
  void handleInitialScanDone();
  void handleOutputReady();

 protected:
  Machine(const Identity& identity, const SmControl& control);

  /// Declares the top-level reactor of an input (Input.h). Reactors are made and scanned in the order declared.
  template <class E>
  Input<std::remove_const_t<E>>& input(Pelto::String reactorName, const Pelto::Ptr<E>& entity);
  /// The same for an input that may be null, and then has nothing in it.
  template <class E>
  Input<std::remove_const_t<E>>& optionalInput(Pelto::String reactorName, const Pelto::Ptr<E>& entity);
  /// The machine's own `ready` and `deleting` as an input.
  Input<Machine>& ownInput(Pelto::String reactorName);

  /// Answers `passes`, and traces that the pipeline ends if it does not.
  bool filter(bool passes, Step condition) const {
    if (!passes) {
      condition.trace(traceHandle_, 6, "filter( {} ) failed, terminating pipeline", condition.text);
    }
    return passes;
  }

  /// A traced write: `into("outlifCache[ pair ]", pair).write(outlifCache_, outlif)`.
  template <class... Keys>
  Into<Keys...> into(Step target, const Keys&... keys) const {
    return {traceHandle_, target, keys...};
  }

  /// Calls `stage` with each element of a copy of `elements`; of a collection attribute, with each key.
  template <class Elements, class Stage>
  void flatten(Step source, const Elements& elements, const Stage& stage) const {
    if constexpr (requires { elements.keys(); }) {
      flatten(source, elements.keys(), stage);
    } else {
      source.trace(traceHandle_, 6, " foreach( {} ) flattening {} elements", source.text, elements.size());
      for (const auto& element : Elements(elements)) {
        source.trace(traceHandle_, 9, "Flattening element: {}", element);
        stage(element);
      }
    }
  }

 private:
  friend class Member;
  friend class Output;
  friend class ScannedStream;

  struct Root {
    Pelto::Ptr<Gen::Plan> plan;
    Pelto::Ptr<const void> entity;
    Pelto::Ptr<Gen::InputStateMachine> reactor;
  };

  const Pelto::Ptr<Ruk::TaskScheduler>& scheduler();
  void runInputReadyCascade();

  Pelto::String className_;
  SmControl control_;
  Qel::TraceHandle traceHandle_;
  bool synchronous_;
  bool started_ = false;
  bool initialized_ = false;
  bool initialScanDone_ = false;
  std::vector<Member*> members_;
  std::vector<ScannedStream*> streams_;
  std::vector<Output*> outputs_;
  std::vector<Root> roots_;
};

template <class P>
P required(P argument, const char* accessor) {
  QEL_ASSERT_AS(argument, accessor, "Pointer SM args cannot be null unless they are marked Optional");
  return argument;
}

}  // namespace Oyx

/// A machine's argument that must not be null, for its initialiser list: `fwdInfo_(OYX_REQUIRED(inputs, fwdInfo))`.
#define OYX_REQUIRED(inputs, name) ::Oyx::required((inputs).name, #name "()")
