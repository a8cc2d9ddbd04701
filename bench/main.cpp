#include <fmt/core.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "bench/Bench.h"

namespace {

std::size_t allocations = 0;
std::size_t liveBytes = 0;

struct Comparison {
  std::string what;
  std::string measured;
  std::string baseline;
  double limit;
};

std::vector<Comparison>& comparisons() {
  static std::vector<Comparison> all;
  return all;
}

struct Ceiling {
  std::string what;
  std::string benchmark;
  std::string counter;
  /// None for a figure that is only shown.
  std::optional<double> limit;
  /// For an increment: the benchmark that it is counted from, and the counter that it is counted per.
  std::string baseline;
  std::string per;
};

std::vector<Ceiling>& ceilings() {
  static std::vector<Ceiling> all;
  return all;
}

/// Keeps each benchmark's best time, the one least disturbed by the rest of the machine, and prints that repetition
/// alone: the statistics of the others would show the disturbance that the tables leave out.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    const auto secondsOf = [](const Run& run) {
      return run.cpu_accumulated_time / static_cast<double>(run.iterations);
    };
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        const std::string& args = run.run_name.args;
        const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
        const double seconds = secondsOf(run);
        if (shown.empty() || shown.back().run_name.str() != run.run_name.str()) {
          shown.push_back(run);
        } else if (seconds < secondsOf(shown.back())) {
          shown.back() = run;
        }
        double& best = best_.try_emplace(name, seconds).first->second;
        best = std::min(best, seconds);
        for (const auto& [counter, value] : run.counters) {
          double& highest = counters_.try_emplace({name, counter}, value.value).first->second;
          highest = std::max(highest, static_cast<double>(value.value));
        }
      }
    }
    ConsoleReporter::ReportRuns(shown);
  }

  /// Answers whether every figure is within its limit.
  bool printRatios() const {
    bool within = true;
    const auto over = [&within](double value, double limit) {
      within = within && value <= limit;
      return value > limit ? "  OVER" : "";
    };
    fmt::print("\n{:<78} {:>7} {:>7}\n", "Ratio", "found", "limit");
    for (const auto& [what, measured, baseline, limit] : comparisons()) {
      if (best_.contains(measured) && best_.contains(baseline)) {
        const double ratio = best_.at(measured) / best_.at(baseline);
        fmt::print("{:<78} {:>7.2f} {:>7.2f}{}\n", what, ratio, limit, over(ratio, limit));
      }
    }
    fmt::print("\n{:<78} {:>7} {:>7}\n", "Figure", "found", "limit");
    for (const Ceiling& ceiling : ceilings()) {
      if (const auto value = figure(ceiling)) {
        if (ceiling.limit) {
          fmt::print("{:<78} {:>7.1f} {:>7.1f}{}\n", ceiling.what, *value, *ceiling.limit,
                     over(*value, *ceiling.limit));
        } else {
          fmt::print("{:<78} {:>7.1f} {:>7}\n", ceiling.what, *value, "-");
        }
      }
    }
    return within;
  }

 private:
  std::optional<double> counter(const std::string& benchmark, const std::string& name) const {
    const auto found = counters_.find({benchmark, name});
    return found == counters_.end() ? std::nullopt : std::optional(found->second);
  }

  /// Nothing for a figure whose benchmarks did not run.
  std::optional<double> figure(const Ceiling& ceiling) const {
    const auto value = counter(ceiling.benchmark, ceiling.counter);
    if (!value || ceiling.baseline.empty()) {
      return value;
    }
    const auto base = counter(ceiling.baseline, ceiling.counter);
    const auto units = counter(ceiling.benchmark, ceiling.per);
    const auto baseUnits = counter(ceiling.baseline, ceiling.per);
    if (!base || !units || !baseUnits) {
      return std::nullopt;
    }
    return (*value - *base) / std::max(*units - *baseUnits, 1.0);
  }

  std::map<std::string, double> best_;
  /// The highest value of each counter, by benchmark and counter.
  std::map<std::pair<std::string, std::string>, double> counters_;
};

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size)) {
    liveBytes += malloc_usable_size(memory);
    return memory;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
  liveBytes -= malloc_usable_size(memory);
  std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

std::size_t Bench::allocationCount() { return allocations; }
std::size_t Bench::liveBytes() { return ::liveBytes; }

Bench::Ratio::Ratio(std::string what, std::string measured, std::string baseline, double limit) {
  comparisons().push_back({std::move(what), std::move(measured), std::move(baseline), limit});
}

Bench::Ceiling::Ceiling(std::string what, std::string benchmark, std::string counter, double limit) {
  ceilings().push_back({std::move(what), std::move(benchmark), std::move(counter), limit});
}

Bench::Figure::Figure(std::string what, std::string benchmark, std::string counter) {
  ceilings().push_back({std::move(what), std::move(benchmark), std::move(counter), std::nullopt});
}

Bench::Increment::Increment(std::string what, std::string benchmark, std::string baseline, std::string counter,
                            std::string per, std::optional<double> limit) {
  ceilings().push_back(
      {std::move(what), std::move(benchmark), std::move(counter), limit, std::move(baseline), std::move(per)});
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool within = reporter.printRatios();
  benchmark::Shutdown();
  // A run says plainly when a limit fails.
  return within ? 0 : 1;
}
