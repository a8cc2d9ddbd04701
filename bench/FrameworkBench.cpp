#include <utility>

#include "bench/Bench.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("FrameworkBench");

namespace {

struct Counter {
  QEL_ATTR(U32, value);
};

void bareFunctionCall(Bench::State& state) {
  U64 calls = 0;
  std::function<void()> function = [&calls] { ++calls; };
  benchmark::DoNotOptimize(function);
  for (auto _ : state) {
    function();
  }
}

void changeRepeatedly(Bench::State& state, Counter& counter) {
  const Bench::CountAllocations allocations(state);
  for (auto _ : state) {
    counter.valueIs(counter.value() + 1);
  }
}

void changeToSubscriber(Bench::State& state) {
  U64 calls = 0;
  Counter counter;
  const auto subscription = counter.value.onChange([&calls] { ++calls; });
  changeRepeatedly(state, counter);
}

void changeToReactor(Bench::State& state) {
  U64 calls = 0;
  Counter counter;
  const auto reactor = std::make_shared<Qel::Reactor>();
  reactor->watch(counter.value, [&calls] { ++calls; });
  changeRepeatedly(state, counter);
}

/// Runs `test` several times in each iteration, each reloading what it tests as code between two traces would. A loop
/// of one test takes a cycle or two, and where the loop lands in the cache lines moved its time by a third.
template <class Test>
void repeatTest(Bench::State& state, Test test) {
  for (auto _ : state) {
    [&]<std::size_t... i>(std::index_sequence<i...>) { ((test(), benchmark::ClobberMemory(), void(i)), ...); }
    (std::make_index_sequence<16>());
  }
}

/// A facility's levels, reached through a pointer as a trace handle reaches them.
Qel::TraceHandle::Facility levels;
const Qel::TraceHandle::Facility* facility = &levels;

void flagTest(Bench::State& state) {
  benchmark::DoNotOptimize(facility);
  repeatTest(state, [&state] {
    if ((facility->levels & (1U << 8)) != 0) [[unlikely]] {
      state.SetLabel("set");
    }
  });
}

void disabledTrace(Bench::State& state) {
  const Bench::CountAllocations allocations(state);
  repeatTest(state, [] { TRACE(8, "{}", std::string(100, 'x')); });
}

const Bench::Side sides[] = {{"bareFunctionCall", bareFunctionCall},
                             {"changeToSubscriber", changeToSubscriber},
                             {"changeToReactor", changeToReactor},
                             {"flagTest", flagTest},
                             {"disabledTrace", disabledTrace}};

const Bench::Ratio ratios[] = {
    {"an attribute change to one subscriber / a std::function call", "changeToSubscriber", "bareFunctionCall", 10},
    // The same loop and delivery, with the reactor's guard besides. Over a bare call, whose time is the latency of one
    // increment in memory, this ratio moved from 7 to 11 between builds and runs. Holding the reactor takes about as
    // many instructions as the delivery to a subscriber (72 and 70 a change), one of them the path's only locked
    // instruction, the weak reference's lock, which waits for the stores before it: about twice the time. The margin
    // is a quarter, for what that instruction costs elsewhere; a guard that grows by half fails it.
    {"an attribute change to a reactor, held meanwhile / the same to one subscriber", "changeToReactor",
     "changeToSubscriber", 2.5},
    // The same test, reached the same way; a trace adds nothing to it while its level is off.
    {"a disabled trace / the test of a flag", "disabledTrace", "flagTest", 1.1},
};

}  // namespace
