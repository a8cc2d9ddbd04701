#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

/// How often `operator new` has been called so far.
std::size_t allocationCount();
/// How many of the bytes that `operator new` was asked for are still in use.
std::size_t liveBytes();

/// Reports the allocations per iteration of a benchmark that runs during its lifetime; of either kind of state.
template <class State>
class CountAllocations {
 public:
  explicit CountAllocations(State& state) : state_(state) {}
  ~CountAllocations() {
    const auto count = static_cast<double>(allocationCount() - before_);
    state_.counters["allocations"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
  }

 private:
  State& state_;
  std::size_t before_ = allocationCount();
};

/// Builds a switch in a process of its own and runs `changes` changes on it, for the counters "peakMB", its peak
/// resident memory, and "growthKB", the heap still in use after the changes beyond what was in use before them.
/// `build` makes the switch and brings it up, and returns the cycle, or nothing if the start did not reach the chips.
/// The cycle makes a fixed set of changes, each undone within the set, and
/// returns how many it made. What the first cycle builds for good is counted before. The peak counts from the fork on,
/// after the free heap that this process keeps from earlier benchmarks has gone back to the system.
void measureMemory(benchmark::State& state, int changes, const std::function<std::function<int()>()>& build);

/// What a timed benchmark (a `Side`) is given. It speaks as `benchmark::State` does, so that a benchmark moves from the
/// one to the other by its parameter's type: its argument, its loop, untimed stretches within the loop, a failure, and
/// counters, of which `kAvgIterations` is the one flag taken. The loop runs in batches, each timed whole, in a process
/// of the benchmark's own; between two batches the benchmark waits while the others of its ratios run theirs.
class State {
 public:
  /// What the loop hands out: nothing.
  struct __attribute__((unused)) Iteration {};

  class Iterator {
   public:
    explicit Iterator(State* state) : state_(state) {}
    Iteration operator*() const { return {}; }
    void operator++() { --left_; }
    /// Asks for the next batch once this one is done; as cheap as `benchmark::State`'s own test in between. The count
    /// comes back by value, so that it can stay in a register: kept in memory, it is stored once an iteration, and a
    /// load of the body that falls on the same place of a page waits for that store, as where the stack begins allows.
    bool operator!=(const Iterator&) {
      if (left_ != 0) [[likely]] {
        return true;
      }
      left_ = state_->nextBatch();
      return left_ != 0;
    }

   private:
    State* state_;
    std::int64_t left_ = 0;
  };

  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(nullptr); }

  std::int64_t range(std::size_t index = 0) const { return index < args_.size() ? args_[index] : 0; }
  /// The iterations run so far, batches of calibration included.
  std::int64_t iterations() const { return iterations_; }
  void PauseTiming();
  void ResumeTiming();
  /// Fails the benchmark and the ratios that it is a side of, and ends the loop once its batch is done; a loop that
  /// must not go on breaks out of it.
  void SkipWithError(std::string_view message);
  bool error_occurred() const { return !error_.empty(); }
  void SetLabel(std::string_view label) { label_ = label; }

  std::map<std::string, benchmark::Counter> counters;

  /// For the runner: the argument, and the end of the channel to it.
  State(std::vector<std::int64_t> args, int channel) : args_(std::move(args)), channel_(channel) {}
  const std::string& error() const { return error_; }
  const std::string& label() const { return label_; }

 private:
  /// Ends the batch that ran, if any, reports its time and waits for the next: its iterations, or 0 once there is none.
  [[gnu::noinline]] std::int64_t nextBatch();

  std::vector<std::int64_t> args_;
  int channel_;
  std::int64_t iterations_ = 0;
  /// The batch now running: its length, the time it has run and since when, if it is being timed.
  std::int64_t batch_ = 0;
  double elapsed_ = 0;
  std::optional<double> since_;
  std::string error_;
  std::string label_;
};

/// A timed benchmark, `name`, or one for each argument, `name/argument`: `body` builds what it measures, runs the loop
/// of its `State` and checks the result, in a process of its own. Those that ratios compare run in turns, batch by
/// batch; a side of no ratio that the filter takes runs alone.
struct Side {
  Side(std::string name, std::function<void(State&)> body, std::vector<std::int64_t> args = {});
};

/// A figure for the closing table: the time of side `measured` over that of side `baseline`, the two timed in turns
/// in one run, in rounds of processes started afresh. The figure is the median of the ratios of the pairs of turns; it
/// must not pass `limit`, if there is one.
struct Ratio {
  Ratio(std::string what, std::string measured, std::string baseline, std::optional<double> limit);
};

/// A figure for the closing table: the highest value of a counter of benchmark `benchmark`, which must not pass
/// `limit`.
struct Ceiling {
  Ceiling(std::string what, std::string benchmark, std::string counter, double limit);
};

/// A figure for the closing table that has no limit yet.
struct Figure {
  Figure(std::string what, std::string benchmark, std::string counter);
};

/// A figure for the closing table: what counter `counter` of benchmark `benchmark` adds to that of `baseline`, for
/// each unit that counter `per` adds; it must not pass `limit`, if there is one.
struct Increment {
  Increment(std::string what, std::string benchmark, std::string baseline, std::string counter, std::string per,
            std::optional<double> limit);
};

}  // namespace Bench
