#pragma once

#include <exception>

#include "platform/reactive/Machine.h"

namespace Oyx {

/// What every stream has: one input scan that feeds it, and a flag that tells that the scan's pass is complete.
class ScannedStream : public Member {
 public:
  /// Orders the scans of one reactor, and, highest first, the streams that one change feeds. It is in the task's name.
  int scanIndex() const { return scanIndex_; }
  bool scanned() const { return scanned_; }
  bool fed() const { return fed_; }

  // For the input reactors.
  void handleScanStarted();
  void handleScanComplete();

 protected:
  ScannedStream(Machine& machine, Pelto::String name, int scanIndex);
  ~ScannedStream() = default;

 private:
  friend class Machine;

  int scanIndex_;
  bool fed_ = false;
  bool scanned_ = false;
};

/// A stream whose stage, a member function, runs inside each event from the end of the first pass on. `Args` are the
/// keys on the way to the changed element and then its value (Input.h), or as many of those as the stage wants.
template <class... Args>
class Stream final : public ScannedStream {
 public:
  static constexpr std::size_t arity = sizeof...(Args);

  template <class Sm, class Stage>
  Stream(Sm& machine, Pelto::String name, int scanIndex, Stage stage)
      : ScannedStream(machine, std::move(name), scanIndex), stage_(std::bind_front(stage, &machine)) {}

  void operator()(const Args&... args) const {
    if (machine_.initialScanDone()) {
      stage_(args...);
    }
  }

 private:
  std::function<void(const Args&...)> stage_;
};

/// The part of a `Backlog` that does not depend on its keys. An output that waits for a backlog waits for a whole drain
/// after its scan has completed.
class BacklogBase : public ScannedStream {
 protected:
  struct Progress {
    bool stoppedEarly = false;
    std::size_t pending = 0;
    std::size_t processed = 0;
    std::size_t queuedMeanwhile = 0;
    std::size_t unprocessed = 0;
    U64 passes = 0;

    QEL_FIELDS(stoppedEarly, pending, processed, queuedMeanwhile, unprocessed, passes);
  };

  BacklogBase(Machine& machine, Pelto::String name, int scanIndex, bool keyed)
      : ScannedStream(machine, std::move(name), scanIndex), keyed_(keyed) {}
  ~BacklogBase() = default;

  void wake();
  bool shouldYield() const { return task_->taskShouldYield(); }
  void traceDropped(const Pelto::String& key, const std::exception& error) const;

 private:
  /// One run over the queued keys.
  virtual Progress process() = 0;

  void initialize() override;
  void handleInputReady() override;
  bool caughtUp() const override;
  bool idle() const override { return idle_; }
  void drain();
  void advanceGeneration(U64 steps);

  bool keyed_;
  bool idle_ = true;
  U64 generation_ = 0;
  U64 doneGeneration_ = 0;
  std::unique_ptr<Ruk::Task> task_;
};

/// The arguments of a backlog's stage that make its key.
template <class...>
struct Keys {};

/// A stream that only queues its events; a task drains them into the stage. A key that changes several times before
/// that is processed once, with its newest value: `Backlog<Keys<String, IntfId>, std::optional<bool>>`. Without keys,
/// any number of events make one run.
template <class KeyList, class... Values>
class Backlog;

template <class... K, class... V>
class Backlog<Keys<K...>, V...> final : public BacklogBase {
 public:
  static constexpr std::size_t arity = sizeof...(K) + sizeof...(V);

  template <class Sm, class Stage>
  Backlog(Sm& machine, Pelto::String name, int scanIndex, Stage stage)
      : BacklogBase(machine, std::move(name), scanIndex, sizeof...(K) > 0), stage_(std::bind_front(stage, &machine)) {}

  void operator()(const K&... key, const V&... value) {
    if (!machine_.initialScanDone()) {
      return;
    }
    if (machine_.synchronous()) {
      return stage_(key..., value...);
    }
    queued_.insert_or_assign(Key(key...), std::tuple<V...>(value...));
    wake();
  }

 private:
  using Key = std::tuple<K...>;
  using Queue = std::map<Key, std::tuple<V...>>;

  Progress process() override {
    // What the stage queues meanwhile waits for a later run.
    Queue working = std::exchange(queued_, {});
    Progress progress;
    auto next = bookmark_ ? working.lower_bound(*std::exchange(bookmark_, std::nullopt)) : working.begin();
    for (bool passOpen = !working.empty(); passOpen;) {
      if (next == working.end()) {
        ++progress.passes;
        next = working.begin();
        passOpen = !working.empty();
      } else if (progress.processed > 0 && shouldYield()) {
        progress.stoppedEarly = true;
        bookmark_ = next->first;
        break;
      } else {
        run(next->first, next->second);
        next = working.erase(next);
        ++progress.processed;
      }
    }
    progress.queuedMeanwhile = queued_.size();
    progress.unprocessed = working.size();
    for (auto& [key, value] : queued_) {
      working.insert_or_assign(key, std::move(value));
    }
    queued_ = std::move(working);
    progress.pending = queued_.size();
    return progress;
  }

  void run(const Key& key, const std::tuple<V...>& value) {
    try {
      std::apply(stage_, std::tuple_cat(key, value));
    } catch (const std::exception& error) {
      traceDropped(std::apply([](const K&... part) { return (Pelto::String() + ... + Qel::format(" {}", part)); }, key),
                   error);
    }
  }

  std::function<void(const K&..., const V&...)> stage_;
  Queue queued_;
  std::optional<Key> bookmark_;
};

/// A stage that runs every `period`, from the end of the first pass on. An output that waits for it waits for one run.
class Poll final : public Member {
 public:
  template <class Sm, class Stage>
  Poll(Sm& machine, Pelto::String name, Qel::Seconds period, Stage stage)
      : Member(machine, std::move(name)), period_(period), stage_(std::bind_front(stage, &machine)) {}

  /// Marks the poll busy and lets a whole period pass before its next run.
  void operator()();

 private:
  void initialize() override;
  void handleInputReady() override;
  void handleInitialScanDone() override;
  bool caughtUp() const override { return machine_.synchronous() || hasRun_; }
  bool idle() const override { return idle_; }
  void run();

  Qel::Seconds period_;
  std::function<void()> stage_;
  bool idle_ = true;
  bool hasRun_ = false;
  std::unique_ptr<Ruk::TimerTask> task_;
};

}  // namespace Oyx
