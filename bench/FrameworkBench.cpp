#include "bench/Bench.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("FrameworkBench");

namespace {

struct Counter {
  QEL_ATTR(U32, value);
};

void bareFunctionCall(benchmark::State& state) {
  U64 calls = 0;
  std::function<void()> function = [&calls] { ++calls; };
  benchmark::DoNotOptimize(function);
  for (auto _ : state) {
    function();
  }
}
BENCHMARK(bareFunctionCall);

void changeRepeatedly(benchmark::State& state, Counter& counter) {
  const Bench::CountAllocations allocations(state);
  for (auto _ : state) {
    counter.valueIs(counter.value() + 1);
  }
}

void changeToSubscriber(benchmark::State& state) {
  U64 calls = 0;
  Counter counter;
  const auto subscription = counter.value.onChange([&calls] { ++calls; });
  changeRepeatedly(state, counter);
}
BENCHMARK(changeToSubscriber);

void changeToReactor(benchmark::State& state) {
  U64 calls = 0;
  Counter counter;
  const auto reactor = std::make_shared<Qel::Reactor>();
  reactor->watch(counter.value, [&calls] { ++calls; });
  changeRepeatedly(state, counter);
}
BENCHMARK(changeToReactor);

// Both loops reload what they test, as code between two traces would.
void flagTest(benchmark::State& state) {
  static bool flag = false;
  benchmark::DoNotOptimize(&flag);
  for (auto _ : state) {
    if (flag) [[unlikely]] {
      state.SetLabel("set");
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(flagTest);

void disabledTrace(benchmark::State& state) {
  const Bench::CountAllocations allocations(state);
  for (auto _ : state) {
    TRACE(8, "{}", std::string(100, 'x'));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(disabledTrace);

const Bench::Ratio ratios[] = {
    {"an attribute change to one subscriber / a std::function call", "changeToSubscriber", "bareFunctionCall", 10},
    {"the same to a reactor, which is held meanwhile", "changeToReactor", "bareFunctionCall", 10},
    // Both take about one cycle; the margin is for the placement of so short a loop.
    {"a disabled trace / the test of a flag", "disabledTrace", "flagTest", 1.1},
};

}  // namespace
