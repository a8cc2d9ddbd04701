#include <memory>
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

/// A subscriber that holds a node while it runs, as a node takes a further reference to itself.
void changeToHeldSubscriber(Bench::State& state) {
  U64 calls = 0;
  Counter counter;
  const auto node = std::make_shared<Pelto::Node>();
  const auto subscription = counter.value.onChange([&calls, node = node.get()] {
    if (const auto held = node->weak_from_this().lock()) {
      ++calls;
    }
  });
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
/// of one test takes a cycle or two, and where the loop lands in the cache lines moved its time by a third. The loop
/// is a function of its own, with nothing to clean up around it: inlined beside an object with a destructor, its count
/// stayed in memory, and a test whose load fell on the same place of a page as that count's store waited for the store.
/// It starts on a cache line of its own: where the linker put this file's code otherwise depended on the size of the
/// code before it, and the trace's loop at 16 bytes into a line and the flag's at the line's start gave 1.30, at 48 and
/// 32 bytes 0.91, for the same code.
template <class Test>
[[gnu::noinline, gnu::aligned(64)]] void repeatTest(Bench::State& state, Test test) {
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
                             {"changeToHeldSubscriber", changeToHeldSubscriber},
                             {"changeToReactor", changeToReactor},
                             {"flagTest", flagTest},
                             {"disabledTrace", disabledTrace}};

const Bench::Ratio ratios[] = {
    {"an attribute change to one subscriber / a std::function call", "changeToSubscriber", "bareFunctionCall", 10},
    // The same loop, delivery and hold, so that the ratio is what the reactor's guard adds to the reference that it
    // takes. Over a subscriber that held nothing the ratio was 2.1 on one machine and 4.2 to 4.5 on another, for the
    // same instructions: a weak reference's lock is atomic even in a program of one thread, and that one locked
    // instruction took 13 ns on the second, twice the whole delivery, where a subscriber holding a node came out at 4.4
    // times one holding nothing. A second hold in the guard gives 1.84 over this baseline, and a weak reference copied
    // besides 1.06. The baseline itself takes one of two times from one run of the same program to the next, 11.0 to
    // 11.4 ns or 13.4 to 13.5 on one machine, where the reactor took 13.8 to 14.1 in every run: 1.26 over the faster.
    // The limit leaves a fifth over that, and a second hold stays over it either way.
    {"an attribute change to a reactor, held meanwhile / the same to a subscriber holding a node", "changeToReactor",
     "changeToHeldSubscriber", 1.5},
    // The same test, reached the same way; a trace adds nothing to it while its level is off.
    {"a disabled trace / the test of a flag", "disabledTrace", "flagTest", 1.1},
};

}  // namespace
