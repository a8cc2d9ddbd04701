#include <fmt/core.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <numeric>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "bench/Bench.h"

namespace {

std::size_t allocations = 0;
std::size_t liveBytes = 0;

// How the sides of ratios take turns. Each side runs in batches of at least `batchSeconds` of timed work, as many
// iterations as that takes (one for a start), and the sides of the ratios that share a side take turns, batch by batch,
// forwards and then backwards, so that each turn compares batches run next to one another: a machine that others share
// runs a program at times at half its speed for a tenth of a second or longer, and two benchmarks timed a minute apart
// measured that more than the code. A pair of turns, one forwards and one backwards, gives one ratio: a side that runs
// right after itself finds its data in the caches, one that runs after another side refills them, and the ratios of
// single turns fell in two heaps by that order (one RX source among 2,000 over among 20: 1.03 to 1.08 one way, 1.14 to
// 1.37 the other), whose median lay anywhere between. The turns run in `rounds` rounds, each of processes started
// afresh: two processes of the same side kept their own speed, as the memory that each was given falls, and one pair of
// processes differed from the next by more than the turns within each. A figure is the median of the ratios of every
// pair of turns of every round. A round has `minTurns` turns at the least, and as many more as `sideSeconds` of the
// longest side's batches take over all rounds, up to `maxTurns`, always an even number.
constexpr double batchSeconds = 0.005;
constexpr double sideSeconds = 0.3;
constexpr int rounds = 3;
constexpr int minTurns = 4;
constexpr int maxTurns = 20;
// How long the runner waits for any one answer of a side: that it has built what it measures, a batch's time, or what
// it found at its end. A side that gives none by then is taken to hang, and is ended. The slowest answer of a healthy
// side, a large switch's start or its end (its switch torn down and one of the same configuration started afresh),
// takes under a second on a quiet machine and about 8 s beside three busy loops on each processor.
constexpr int answerSeconds = 60;

struct SideEntry {
  std::string name;
  std::function<void(Bench::State&)> body;
  std::vector<std::int64_t> args;
};

std::vector<SideEntry>& sideEntries() {
  static std::vector<SideEntry> all;
  return all;
}

struct Comparison {
  std::string what;
  std::string measured;
  std::string baseline;
  /// None for a ratio that is only shown.
  std::optional<double> limit;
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

/// The highest value of each counter, by benchmark and counter, of either kind of benchmark.
std::map<std::pair<std::string, std::string>, double>& counterValues() {
  static std::map<std::pair<std::string, std::string>, double> all;
  return all;
}

/// The benchmarks that ran, of either kind, to their end or not.
std::set<std::string>& benchmarksRun() {
  static std::set<std::string> all;
  return all;
}

void benchmarkRan(const std::string& benchmark) { benchmarksRun().insert(benchmark); }

void counterIs(const std::string& benchmark, const std::string& counter, double value) {
  double& highest = counterValues().try_emplace({benchmark, counter}, value).first->second;
  highest = std::max(highest, value);
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The channel between the runner and a side's process: the runner sends the length of the next batch, 0 for none,
// and the side answers each with the time that it took, and at its end with what it found.

enum class Kind : std::int32_t { batch, end };

struct Header {
  Kind kind;
  double seconds;
  std::uint32_t bytes;
};

bool sendAll(int channel, const void* data, std::size_t bytes) {
  const auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = send(channel, at, bytes, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    at += sent, bytes -= static_cast<std::size_t>(sent);
  }
  return true;
}

using Clock = std::chrono::steady_clock;

enum class Received { whole, closed, late };

/// Receives `bytes` whole, by `deadline` if there is one.
Received receiveBy(int channel, void* data, std::size_t bytes, std::optional<Clock::time_point> deadline) {
  auto* at = static_cast<char*>(data);
  while (bytes > 0) {
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      pollfd ready{channel, POLLIN, 0};
      const int found = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
      if (found < 0 && errno == EINTR) {
        continue;
      }
      if (found == 0) {
        return Received::late;
      }
    }
    const ssize_t received = recv(channel, at, bytes, 0);
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received <= 0) {
      return Received::closed;
    }
    at += received, bytes -= static_cast<std::size_t>(received);
  }
  return Received::whole;
}

bool receiveAll(int channel, void* data, std::size_t bytes) {
  return receiveBy(channel, data, bytes, std::nullopt) == Received::whole;
}

bool sendMessage(int channel, Kind kind, double seconds, const std::string& text = {}) {
  const Header header{kind, seconds, static_cast<std::uint32_t>(text.size())};
  return sendAll(channel, &header, sizeof header) && sendAll(channel, text.data(), text.size());
}

/// What a side's process tells at its end: one line each for its failure and its label, then a counter a line.
struct Outcome {
  std::string error;
  std::string label;
  std::map<std::string, double> counters;
};

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string encode(const Outcome& outcome) {
  std::string text = oneLine(outcome.error) + "\n" + oneLine(outcome.label) + "\n";
  for (const auto& [name, value] : outcome.counters) {
    text += fmt::format("{} {}\n", oneLine(name), value);
  }
  return text;
}

Outcome decode(const std::string& text) {
  std::istringstream lines(text);
  Outcome outcome;
  std::getline(lines, outcome.error);
  std::getline(lines, outcome.label);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.rfind(' ');
    outcome.counters[line.substr(0, space)] = std::stod(line.substr(space + 1));
  }
  return outcome;
}

/// A side of a ratio, or a side alone: a body and its argument, if it has one.
struct Timed {
  const SideEntry* side;
  std::optional<std::int64_t> arg;
  std::string name;
};

/// Every side with each of its arguments, in the order of their registration.
std::vector<Timed> everySide() {
  std::vector<Timed> all;
  for (const SideEntry& side : sideEntries()) {
    if (side.args.empty()) {
      all.push_back({&side, std::nullopt, side.name});
    }
    for (const std::int64_t arg : side.args) {
      all.push_back({&side, arg, fmt::format("{}/{}", side.name, arg)});
    }
  }
  return all;
}

// The runner starts each side as a program of its own, with this option, the number of its end of the channel and the
// side's name. A fork of the runner took over the free heap that the benchmarks run before had left, and what the side
// built lay spread over it: one RX source coming and going among 2,000 took 1.02 to 1.07 times its time among 20 when
// the two sides ran alone, and 1.20 to 1.32 in a whole run, for the same instructions.
constexpr std::string_view sideOption = "--side=";

/// A side's own process: runs the body, whose loop asks the runner for its batches, and tells what it found.
[[noreturn]] void runSide(const Timed& timed, int channel) {
  Bench::State state(timed.arg ? std::vector{*timed.arg} : std::vector<std::int64_t>{}, channel);
  timed.side->body(state);
  Outcome outcome{state.error(), state.label(), {}};
  for (const auto& [name, counter] : state.counters) {
    const bool average = (counter.flags & benchmark::Counter::kAvgIterations) != 0;
    outcome.counters[name] =
        average ? counter.value / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)) : counter.value;
  }
  sendMessage(channel, Kind::end, 0, encode(outcome));
  _exit(0);
}

/// One side's process, seen from the runner.
class SideProcess {
 public:
  explicit SideProcess(const Timed& timed) : timed_(timed) {}

  const std::string& name() const { return timed_.name; }
  bool failed() const { return !outcome_.error.empty(); }
  const Outcome& outcome() const { return outcome_; }

  /// Starts the process and waits until it has built what it measures. `others` are the channels of the sides
  /// already started, which the new process must not hold open.
  void start(const std::vector<int>& others) {
    std::fflush(stdout);
    std::cout.flush();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
      outcome_.error = "no channel to its process";
      return;
    }
    const std::string option = fmt::format("{}{}:{}", sideOption, ends[1], timed_.name);
    const std::string failed = encode({"its program did not start", {}, {}});
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      for (const int other : others) {
        close(other);
      }
      execl("/proc/self/exe", "duve-bench", option.c_str(), nullptr);
      sendMessage(ends[1], Kind::end, 0, failed);
      _exit(127);
    }
    close(ends[1]);
    channel_ = ends[0];
    if (pid_ < 0) {
      outcome_.error = "no process";
      return;
    }
    receive();
  }

  int channel() const { return channel_; }

  /// Runs a batch of `iterations`; nothing if the side has failed instead.
  std::optional<double> run(std::int64_t iterations) {
    if (done_ || !sendAll(channel_, &iterations, sizeof iterations)) {
      return ended("its process ended");
    }
    return receive();
  }

  /// Ends the loop, and takes what the side found.
  void finish() {
    if (!done_) {
      const std::int64_t none = 0;
      ending_ = true;
      if (sendAll(channel_, &none, sizeof none)) {
        (void)receive();
      }
      if (!done_) {
        ended("its process ended");
      }
    }
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      if (WIFSIGNALED(status) && !told_) {
        outcome_.error = fmt::format("its process ended with signal {}", WTERMSIG(status));
      }
      pid_ = -1;
    }
    if (channel_ >= 0) {
      close(channel_);
      channel_ = -1;
    }
  }

  /// The iterations of a batch, and the time of each iteration in each turn.
  std::int64_t batch = 1;
  double batchTime = 0;
  std::vector<double> perIteration;

 private:
  /// Waits for the side's next answer, at most `answerSeconds`: past that, the side is taken to hang and is ended.
  std::optional<double> receive() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(answerSeconds);
    const auto waitFor = [&](void* data, std::size_t bytes) {
      const Received received = receiveBy(channel_, data, bytes, deadline);
      if (received == Received::late && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        outcome_.error = fmt::format("{} gave no answer in {} s", name(), answerSeconds);
      }
      return received == Received::whole;
    };
    Header header{};
    if (!waitFor(&header, sizeof header)) {
      return ended("its process ended");
    }
    if (header.kind == Kind::batch) {
      return header.seconds;
    }
    std::string text(header.bytes, '\0');
    if (!waitFor(text.data(), text.size())) {
      return ended("its process ended");
    }
    outcome_ = decode(text);
    done_ = told_ = true;
    if (outcome_.error.empty() && !ending_) {
      outcome_.error = "it left its loop before its end";
    }
    return std::nullopt;
  }

  std::nullopt_t ended(const char* why) {
    done_ = true;
    if (outcome_.error.empty()) {
      outcome_.error = why;
    }
    return std::nullopt;
  }

  const Timed& timed_;
  pid_t pid_ = -1;
  int channel_ = -1;
  bool done_ = false;
  /// Set once the loop has been told to end.
  bool ending_ = false;
  /// Set once the side has told what it found.
  bool told_ = false;
  Outcome outcome_;
};

/// The value below which `quarters` quarters of `values` lie: 2 for the median.
double quarters(std::vector<double> values, int quarters) {
  std::sort(values.begin(), values.end());
  const double at = static_cast<double>(values.size() - 1) * quarters / 4.0;
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::string timeText(double seconds) {
  if (seconds < 1e-6) {
    return fmt::format("{:.2f} ns", seconds * 1e9);
  }
  if (seconds < 1e-3) {
    return fmt::format("{:.2f} us", seconds * 1e6);
  }
  return fmt::format("{:.2f} ms", seconds * 1e3);
}

/// A figure of the closing table: the median of the ratios of the turns, and the middle half of them.
struct RatioFound {
  double median;
  double low;
  double high;
};

/// Runs the timed benchmarks in their groups of turns, and keeps their ratios.
class TurnRunner {
 public:
  using Takes = std::function<bool(const std::string&)>;

  explicit TurnRunner(const Takes& takes) {
    for (Timed& timed : everySide()) {
      all_.insert(timed.name);
      if (takes(timed.name)) {
        index_[timed.name] = taken_.size();
        taken_.push_back(std::move(timed));
      }
    }
  }

  /// A ratio that names no timed benchmark is a mistake of the program's.
  std::optional<std::string> unknownSide() const {
    for (const Comparison& comparison : comparisons()) {
      for (const std::string* name : {&comparison.measured, &comparison.baseline}) {
        if (!all_.contains(*name)) {
          return fmt::format("'{}' of the ratio '{}'", *name, comparison.what);
        }
      }
    }
    return std::nullopt;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const Timed& timed : taken_) {
      names.push_back(timed.name);
    }
    return names;
  }

  /// Runs every group of sides that share ratios; answers whether every side ran to its end.
  bool run() {
    // The sides that share a ratio, or are joined through others, are one group: each points towards its group's root.
    std::vector<std::size_t> group(taken_.size());
    std::iota(group.begin(), group.end(), 0);
    const auto root = [&group](std::size_t at) {
      while (group[at] != at) {
        at = group[at] = group[group[at]];
      }
      return at;
    };
    for (const Comparison& comparison : comparisons()) {
      const auto measured = index_.find(comparison.measured), baseline = index_.find(comparison.baseline);
      if (measured != index_.end() && baseline != index_.end()) {
        group[root(measured->second)] = root(baseline->second);
      }
    }
    if (!taken_.empty()) {
      std::string one, five, fifteen;
      std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
      fmt::print("\n{:<62} {:>12} {:>18}\n", fmt::format("Timed in turns, at a load of {} {} {}", one, five, fifteen),
                 "Time", "Iterations");
    }
    bool ran = true;
    std::vector<bool> done(taken_.size());
    for (std::size_t first = 0; first < taken_.size(); ++first) {
      if (!done[root(first)]) {
        done[root(first)] = true;
        std::vector<std::size_t> members;
        for (std::size_t member = first; member < taken_.size(); ++member) {
          if (root(member) == root(first)) {
            members.push_back(member);
          }
        }
        ran = runGroup(members) && ran;
      }
    }
    return ran;
  }

  /// Whether both sides of the ratio ran, to their end or not.
  bool ran(const Comparison& comparison) const {
    return perIteration_.contains(comparison.measured) && perIteration_.contains(comparison.baseline);
  }

  /// Nothing when a side did not run to its end.
  std::optional<RatioFound> ratio(const Comparison& comparison) const {
    const auto measured = perIteration_.find(comparison.measured), baseline = perIteration_.find(comparison.baseline);
    if (measured == perIteration_.end() || baseline == perIteration_.end() || measured->second.empty() ||
        measured->second.size() != baseline->second.size()) {
      return std::nullopt;
    }
    // Each pair of turns, one forwards and one backwards, gives one ratio: a side runs once after the side before it
    // and once after the side after it, whatever their places.
    const std::vector<double>& times = measured->second;
    const std::vector<double>& baseTimes = baseline->second;
    std::vector<double> ratios;
    for (std::size_t turn = 0; turn + 1 < times.size(); turn += 2) {
      ratios.push_back((times[turn] + times[turn + 1]) / (baseTimes[turn] + baseTimes[turn + 1]));
    }
    return RatioFound{quarters(ratios, 2), quarters(ratios, 1), quarters(ratios, 3)};
  }

 private:
  /// Each round starts the sides afresh, one after another, calibrates them one after another, and then has them take
  /// their turns, all on the one processor that the runner is on: left to the scheduler, the processes of two sides ran
  /// where it put each, and a processor's slow stretches came to one side and not the other.
  bool runGroup(const std::vector<std::size_t>& members) {
    cpu_set_t before, one;
    const int processor = sched_getcpu();
    const bool pinned = processor >= 0 && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
      CPU_ZERO(&one);
      CPU_SET(processor, &one);
      sched_setaffinity(0, sizeof one, &one);
    }
    std::map<std::string, Found> found;
    bool failed = false;
    std::optional<int> turns;
    for (int round = 0; round < rounds && !failed; ++round) {
      std::vector<SideProcess> sides;
      sides.reserve(members.size());
      std::vector<int> channels;
      for (const std::size_t member : members) {
        sides.emplace_back(taken_[member]);
        sides.back().start(channels);
        channels.push_back(sides.back().channel());
        failed = failed || sides.back().failed();
      }
      for (SideProcess& side : sides) {
        failed = failed || !calibrate(side);
      }
      if (!failed && !turns) {
        double longest = 0;
        for (const SideProcess& side : sides) {
          longest = std::max(longest, side.batchTime);
        }
        const int each = std::clamp(static_cast<int>(std::ceil(sideSeconds / longest / rounds)), minTurns, maxTurns);
        turns = each + each % 2;
      }
      for (int turn = 0; !failed && turn < *turns; ++turn) {
        for (std::size_t at = 0; at < sides.size() && !failed; ++at) {
          SideProcess& side = sides[turn % 2 == 0 ? at : sides.size() - 1 - at];
          const auto seconds = side.run(side.batch);
          failed = !seconds;
          if (seconds) {
            side.perIteration.push_back(*seconds / static_cast<double>(side.batch));
          }
        }
      }
      // A side may fail as it ends: by its own test after its loop, or as what it built is torn down.
      for (SideProcess& side : sides) {
        side.finish();
        failed = failed || side.failed();
        Found& of = found[side.name()];
        of.error = side.failed() ? side.outcome().error : of.error;
        of.label = side.outcome().label;
        of.batches.push_back(side.batch);
        of.perIteration.insert(of.perIteration.end(), side.perIteration.begin(), side.perIteration.end());
        for (const auto& [counter, value] : side.outcome().counters) {
          double& highest = of.counters.try_emplace(counter, value).first->second;
          highest = std::max(highest, value);
        }
      }
    }
    for (const std::size_t member : members) {
      report(taken_[member].name, found[taken_[member].name], failed);
    }
    if (pinned) {
      sched_setaffinity(0, sizeof before, &before);
    }
    return !failed;
  }

  /// Finds the length of the side's batches, from one iteration up, in batches that are not counted.
  static bool calibrate(SideProcess& side) {
    for (std::int64_t iterations = 1;;) {
      const auto seconds = side.run(iterations);
      if (!seconds) {
        return false;
      }
      if (*seconds >= batchSeconds || iterations >= std::int64_t{1} << 40) {
        side.batch = iterations;
        side.batchTime = *seconds;
        return true;
      }
      const double grow = *seconds > 0 ? std::clamp(1.4 * batchSeconds / *seconds, 2.0, 10.0) : 10.0;
      iterations = static_cast<std::int64_t>(std::ceil(static_cast<double>(iterations) * grow));
    }
  }

  /// What a side gave over its rounds.
  struct Found {
    std::string error;
    std::string label;
    std::map<std::string, double> counters;
    /// The length of its batches in each round.
    std::vector<std::int64_t> batches;
    std::vector<double> perIteration;
  };

  /// The counters of a group that failed are kept from the figures, which then cannot be made.
  void report(const std::string& name, const Found& found, bool failed) {
    benchmarkRan(name);
    if (failed) {
      perIteration_[name] = {};
      fmt::print("{:<62} ERROR: {}\n", name, found.error.empty() ? "another side failed" : found.error);
      return;
    }
    perIteration_[name] = found.perIteration;
    std::string counters;
    for (const auto& [counter, value] : found.counters) {
      counterIs(name, counter, value);
      counters += fmt::format(" {}={:.7g}", counter, value);
    }
    const auto [fewest, most] = std::minmax_element(found.batches.begin(), found.batches.end());
    const std::string batch = *fewest == *most ? fmt::format("{}", *most) : fmt::format("{}-{}", *fewest, *most);
    fmt::print(
        "{:<62} {:>12} {:>18}{}{}\n", name, timeText(quarters(found.perIteration, 2)),
        fmt::format("{} x {} x {}", batch, found.perIteration.size() / found.batches.size(), found.batches.size()),
        counters, found.label.empty() ? "" : " " + found.label);
  }

  std::set<std::string> all_;
  std::vector<Timed> taken_;
  std::map<std::string, std::size_t> index_;
  /// Each side's time of one iteration in each turn, by name; empty for a side that failed.
  std::map<std::string, std::vector<double>> perIteration_;
};

/// Prints the benchmarks that are not timed in turns as they come, and keeps their counters.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(OO_None) { SetErrorStream(&errors_); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        const std::string& args = run.run_name.args;
        const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
        benchmarkRan(name);
        failed_ = failed_ || run.error_occurred;
        for (const auto& [counter, value] : run.counters) {
          counterIs(name, counter, value.value);
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  /// What the library had to say of the filter, such as that it took none of its benchmarks.
  std::string errors() const { return errors_.str(); }
  /// Whether a benchmark failed, as its line says.
  bool failed() const { return failed_; }

 private:
  std::ostringstream errors_;
  bool failed_ = false;
};

std::optional<double> counter(const std::string& benchmark, const std::string& name) {
  const auto found = counterValues().find({benchmark, name});
  return found == counterValues().end() ? std::nullopt : std::optional(found->second);
}

/// Whether the benchmarks of the figure ran, to their end or not.
bool figureRan(const Ceiling& ceiling) {
  return benchmarksRun().contains(ceiling.benchmark) &&
         (ceiling.baseline.empty() || benchmarksRun().contains(ceiling.baseline));
}

/// Nothing for a figure of which a benchmark failed, or a counter is missing.
std::optional<double> figure(const Ceiling& ceiling) {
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

/// Answers whether every figure is within its limit.
bool printFigures(const TurnRunner& turns) {
  bool within = true;
  const auto over = [&within](double value, double limit) {
    within = within && value <= limit;
    return value > limit ? "  OVER" : "";
  };
  // The names' column is as wide as the longest name.
  std::size_t width = 78;
  for (const Comparison& comparison : comparisons()) {
    width = std::max(width, comparison.what.size());
  }
  for (const Ceiling& ceiling : ceilings()) {
    width = std::max(width, ceiling.what.size());
  }
  fmt::print("\n{:<{}} {:>7} {:>7}  {}\n", "Ratio", width, "found", "limit", "middle half of the pairs of turns");
  for (const Comparison& comparison : comparisons()) {
    if (!turns.ran(comparison)) {
      continue;
    }
    const std::string limit = comparison.limit ? fmt::format("{:.2f}", *comparison.limit) : "-";
    if (const auto ratio = turns.ratio(comparison)) {
      fmt::print("{:<{}} {:>7.2f} {:>7}  {:.2f} to {:.2f}{}\n", comparison.what, width, ratio->median, limit,
                 ratio->low, ratio->high, comparison.limit ? over(ratio->median, *comparison.limit) : "");
    } else {
      within = false;
      fmt::print("{:<{}} {:>7} {:>7}  ERROR\n", comparison.what, width, "-", limit);
    }
  }
  fmt::print("\n{:<{}} {:>7} {:>7}\n", "Figure", width, "found", "limit");
  // A figure of a limit below 10, such as one per unit of work, in hundredths; the others in tenths.
  // A figure with a limit that cannot be made, for want of a side or of a counter, fails it as over.
  for (const Ceiling& ceiling : ceilings()) {
    if (!figureRan(ceiling)) {
      continue;
    }
    const int digits = ceiling.limit && *ceiling.limit < 10 ? 2 : 1;
    const std::string limit = ceiling.limit ? fmt::format("{:.{}f}", *ceiling.limit, digits) : "-";
    if (const auto value = figure(ceiling)) {
      fmt::print("{:<{}} {:>7.{}f} {:>7}{}\n", ceiling.what, width, *value, digits, limit,
                 ceiling.limit ? over(*value, *ceiling.limit) : "");
    } else {
      within = within && !ceiling.limit;
      fmt::print("{:<{}} {:>7} {:>7}{}\n", ceiling.what, width, "-", limit, ceiling.limit ? "  OVER" : "");
    }
  }
  return within;
}

/// Whether the arguments ask for the benchmarks to be named and not run, as the library reads its own flag.
bool listsOnly(int argc, char** argv) {
  constexpr std::string_view flag = "--benchmark_list_tests";
  bool lists = false;
  for (int at = 1; at < argc; ++at) {
    const std::string_view arg = argv[at];
    if (arg == flag) {
      lists = true;
    } else if (arg.starts_with(flag) && arg[flag.size()] == '=') {
      const std::string_view value = arg.substr(flag.size() + 1);
      lists = !(value == "0" || value == "f" || value == "false" || value == "n" || value == "no" || value == "off");
    }
  }
  return lists;
}

/// A side's program, started by the runner: `spec` is the number of the channel, a colon, and the side's name.
int sideProgram(std::string_view spec) {
  const auto colon = spec.find(':');
  int channel = -1;
  if (colon != std::string_view::npos) {
    std::from_chars(spec.data(), spec.data() + colon, channel);
  }
  for (const Timed& timed : everySide()) {
    if (channel >= 0 && timed.name == spec.substr(colon + 1)) {
      runSide(timed, channel);
    }
  }
  fmt::print(stderr, "{}{} names no side of the runner's\n", sideOption, spec);
  return 2;
}

}  // namespace

// The heap in use is counted in the bytes asked for. The usable size of a block also holds what the allocator did not
// split off the free block that it chose, which follows the heap's layout: a subscription and a sample policy's ACL
// configuration, 80 bytes each and made afresh in the changes of the large switch, came to 104 usable bytes each
// instead of 88, and the changes seemed to leave 32 bytes behind. A delete without its size comes only from libraries
// built without sized deallocation (Google Benchmark, the file buffers of the standard library), never between the
// readings of a measure, and gives back the usable size.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size)) {
    liveBytes += size;
    return memory;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
  liveBytes -= malloc_usable_size(memory);
  std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t size) noexcept {
  liveBytes -= size;
  std::free(memory);
}
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete[](void* memory, std::size_t size) noexcept { operator delete(memory, size); }

std::size_t Bench::allocationCount() { return allocations; }
std::size_t Bench::liveBytes() { return ::liveBytes; }

void Bench::State::PauseTiming() {
  if (since_) {
    elapsed_ += cpuSeconds() - *since_;
    since_.reset();
  }
}

void Bench::State::ResumeTiming() {
  if (batch_ > 0 && !since_) {
    since_ = cpuSeconds();
  }
}

void Bench::State::SkipWithError(std::string_view message) {
  if (error_.empty()) {
    error_ = message.empty() ? "failed" : message;
  }
}

std::int64_t Bench::State::nextBatch() {
  if (batch_ > 0) {
    PauseTiming();
    iterations_ += batch_;
    batch_ = 0;
  }
  if (error_occurred() || !sendMessage(channel_, Kind::batch, elapsed_)) {
    return 0;
  }
  std::int64_t iterations = 0;
  if (!receiveAll(channel_, &iterations, sizeof iterations)) {
    // The runner has gone.
    _exit(1);
  }
  if (iterations <= 0) {
    return 0;
  }
  batch_ = iterations;
  elapsed_ = 0;
  since_ = cpuSeconds();
  return iterations;
}

Bench::Side::Side(std::string name, std::function<void(State&)> body, std::vector<std::int64_t> args) {
  sideEntries().push_back({std::move(name), std::move(body), std::move(args)});
}

Bench::Ratio::Ratio(std::string what, std::string measured, std::string baseline, std::optional<double> limit) {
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
  if (argc == 2 && std::string_view(argv[1]).starts_with(sideOption)) {
    return sideProgram(std::string_view(argv[1]).substr(sideOption.size()));
  }
  const bool lists = listsOnly(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  // The library's own filter, read as the library reads it.
  std::string filter = benchmark::GetBenchmarkFilter();
  filter = filter.empty() || filter == "all" ? "." : filter;
  const bool negative = filter.starts_with('-');
  std::optional<std::regex> pattern;
  try {
    pattern.emplace(negative ? filter.substr(1) : filter, std::regex::extended);
  } catch (const std::regex_error&) {
    fmt::print(stderr, "The filter '{}' is not a regular expression\n", filter);
    return 2;
  }
  TurnRunner turns([&](const std::string& name) { return std::regex_search(name, *pattern) != negative; });
  if (const auto unknown = turns.unknownSide()) {
    fmt::print(stderr, "No timed benchmark is named {}\n", *unknown);
    return 2;
  }

  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (turns.names().empty()) {
    std::cerr << reporter.errors();
  }
  if (lists) {
    for (const std::string& name : turns.names()) {
      fmt::print("{}\n", name);
    }
    benchmark::Shutdown();
    return 0;
  }
  const bool ran = turns.run();
  const bool within = printFigures(turns);
  benchmark::Shutdown();
  // A run says plainly when a limit fails, or a benchmark.
  return ran && within && !reporter.failed() ? 0 : 1;
}
