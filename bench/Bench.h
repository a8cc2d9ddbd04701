#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace Bench {

/// How often `operator new` has been called so far.
std::size_t allocationCount();
/// How many bytes that `operator new` handed out are still in use.
std::size_t liveBytes();

/// Reports the allocations per iteration of a benchmark that runs during its lifetime.
class CountAllocations {
 public:
  explicit CountAllocations(benchmark::State& state) : state_(state) {}
  ~CountAllocations() {
    const auto count = static_cast<double>(allocationCount() - before_);
    state_.counters["allocations"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  std::size_t before_ = allocationCount();
};

/// A figure for the closing table: the time of benchmark `measured` over that of `baseline`, both of this run.
struct Ratio {
  Ratio(std::string what, std::string measured, std::string baseline, double limit);
};

/// A figure for the closing table: the highest value of a counter of benchmark `benchmark`, which must not pass
/// `limit`.
struct Ceiling {
  Ceiling(std::string what, std::string benchmark, std::string counter, double limit);
};

}  // namespace Bench
