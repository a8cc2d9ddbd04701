// Random sequences of configuration, switch and peer events, ending in a healthy, unconfigured switch that must hold
// nothing of TAP aggregation, TAP tunnels, mirroring, sFlow or postcard telemetry any more. At a random point of each
// sequence, once the peers are healthy and the agent has settled, a restart, and then a parity report of every block
// with an interrupt of each rewrite, must each leave every chip entry, TCAM entry and shared-table entry as it was; the
// restart must also leave what the agent's requests make the peer services hold (multicast groups, recirculation
// ports, egress resources, outlifs) as it was. Before the report, the test spoils the reported blocks' tables in the
// chips, every owner's entries but those that no rewrite writes again on purpose, each field with a value that it did
// not hold, and takes the TCAM's out, so that the report must repair all that it holds (ChipDamage.cpp); it spoils
// the port mirror profiles of places that no port holds too, which the answers read, and which the comparisons then
// leave out while they hold what the fault left. A chip fault of a sequence spoils so, in each table of one block, the
// entries that the ports of one core lead to, drawn from what the chip then holds; while the spoil stands, and while
// the settled restart's damage stands, the views of the chips must answer what the chips hold; then the report.
//
// A restart keeps what the run left, so the test also asks a cold start. After the settled restart, after its parity
// report, and at the end of the sequence, the whole switch (chips, TCAMs, shared tables, Eventor engines, every record
// that the agent publishes and every answer of a peer to it) must hold what a fresh switch of the same FAPs holds,
// given the same inputs and knobs and started and settled as long (Oracle.h), but for what a start numbers otherwise
// (Renamings.cpp), and what the run keeps on purpose (Exceptions.cpp); given the same traffic and asked for their
// counts, the tunnels' counts must grow on both alike, and the agent's commands answer alike. Right before the
// settled restart, what a user reads, the records and the answers, must hold what it holds on such a fresh switch.
// Both sides run the same code, so at each of these points the answers are also held against what they restate, the
// chips decoded in the test from the simulator's named fields and the records as the database holds them
// (MirroringAnswers.cpp, SflowTapAggAnswers.cpp). The fresh switch runs in a process of its own; a scenario that the
// test prints shows where it compares, but `duve-host run` does not compare. The steps are drawn in Sequences.cpp.
//
// Each sequence runs in a child process, so that a fatal assertion ends only that sequence; the parent then prints the
// steps up to the one that failed as a scenario, which `duve-host run` replays. A process that hangs, whose step does
// not end within `stepTimeLimit`, is killed, and its sequence fails there. Each switch's seeds are shared among a few
// tests, each a run of them of its own (`partsPerSwitch`), and each named history is a test of its own.
//
//   DUVE_FAULTS_SEED=n     run the sequence of that seed only, on every switch (in the first part of each)
//   DUVE_FAULTS_STEPS=n    the length of a sequence (default 100)
//   DUVE_FAULTS_RUNS=n     how many seeds each switch gets (default 100), shared among its parts
//   DUVE_FAULTS_FIRST=n    the first of those seeds (default 1)
//   DUVE_FAULTS_KEEP_GOING=1  go on past a failing seed without shrinking it, and in the end list every failing seed
//                          with the step it failed at and its signal, each to be replayed with DUVE_FAULTS_SEED

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tests/faults/ChipDamage.h"
#include "tests/faults/Oracle.h"
#include "tests/faults/OracleParts.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HardwareSnapshot.h"

namespace Faults {

void PrintTo(const SwitchKind& kind, std::ostream* out) { *out << kind.name; }

}  // namespace Faults

namespace {

using namespace Faults;

int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

/// What a child process tells its parent, a byte at a time.
enum Progress : char { stepBegun = 's', groupsProgrammed = 'g' };

struct Outcome {
  std::size_t stepsBegun = 0;
  /// Whether some step left multicast groups programmed: a sequence that never does tests little.
  bool programmed = false;
  bool passed = false;
  /// The signal that ended the sequence's process, 0 if it exited.
  int signal = 0;
  /// Whether a step put a FAP apart from its slot's other FAPs, a layout that no switch has: the sequence then tells
  /// nothing of the agent.
  bool slotsApart = false;
  /// Whether the switch refused a step of a shortened sequence, as a patch of a FAP that is not there: the sequence is
  /// then no history at all.
  bool refused = false;
  /// Whether the process began no further step within `stepTimeLimit`, and was killed: it hung in step `stepsBegun`.
  bool hung = false;
};

/// How long one step of a sequence may take before its process is taken for hung and killed, its settled restart's two
/// cold starts and the ending's one included. The slowest step, a settled restart under the sanitizers on a loaded
/// machine, takes a few seconds; a hang ends as a failure in minutes, not at the test's time-out, however long the
/// sequence.
constexpr int stepTimeLimit = 120;

/// The exit status of a sequence's process whose steps put a FAP apart from its slot's other FAPs.
constexpr int slotsApartStatus = 3;
/// The exit status of a quiet sequence's process whose step the switch refused.
constexpr int refusedStatus = 4;

/// Plays `steps` in a child process; a quiet one says nothing of what fails.
Outcome playApart(const SwitchKind& kind, const std::vector<std::string>& steps, bool quiet = false) {
  // A sequence that could not be played has not passed: without its process the parent would wait for none, and read
  // the status of nothing as a clean exit.
  int progress[2];
  if (pipe(progress) != 0) {
    ADD_FAILURE() << "no pipe to a sequence's process: " << std::strerror(errno);
    return {};
  }
  std::cout.flush();
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no process for a sequence: " << std::strerror(errno);
    close(progress[0]);
    close(progress[1]);
    return {};
  }
  if (child == 0) {
    // A group of its own, which the cold starts' processes join, so that a hang's kill ends them too; and an end with
    // its parent's, so that nothing goes on spinning once the test program is gone.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) {
      _exit(1);
    }
    close(progress[0]);
    if (quiet) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    const auto tell = [&](Progress what) { (void)!write(progress[1], &what, 1); };
    // What the sequence throws ends its process here, a failure: past this point the process would go on with the
    // parent's remaining tests.
    try {
      // Owned, so that a cold start's process can drop its copy.
      auto owned = std::make_unique<TestSwitch>(fapsYaml(kind));
      TestSwitch& sw = *owned;
      sw.start(initialState);
      Oracle oracle(kind);
      for (const std::string& step : steps) {
        tell(stepBegun);
        if (step == endingAsFresh) {
          oracle.expectAsColdStart(owned, endingSettle, "at the ending");
        } else if (const std::optional<std::string> restartPatch = settledRestartPatch(step)) {
          const std::vector<std::string> parts = settledRestartSteps(kind, *restartPatch);
          sw.play(fmt::format("[{}, {}]", parts[0], parts[1]));
          oracle.beforeRestart(sw);
          oracle.expectAsColdStart(owned, restartSettle, "before the settled restart",
                                   Oracle::Compared::recordsAndAnswers);
          sw.play(fmt::format("[{}, {}]", parts[2], parts[3]));
          HardwareSnapshot restarted = hardwareSnapshot(sw);
          oracle.expectRestartKeeps(sw);
          oracle.expectAsColdStart(owned, restartSettle, "after the settled restart");
          spoilViewedBlocksInTurn(sw, [&](int block) {
            oracle.expectChipViewsAsHeld(
                sw, fmt::format("while the settled restart spoils block {} on every core but the first", block));
          });
          const std::vector<SpoiltPlace> spoilt = damageReportedBlocks(sw);
          oracle.expectChipViewsAsHeld(sw, "while the settled restart's damage stands");
          sw.play(fmt::format("[{}, {}]", parts[4], parts[5]));
          HardwareSnapshot recovered = hardwareSnapshot(sw);
          exceptSpoiltPlacesOfNoPort(sw, spoilt, restarted, recovered);
          oracle.noteSpoiltPlaces(spoilt);
          EXPECT_TRUE(restarted == recovered) << "a parity report of every block changed the hardware:\n"
                                              << differences(sw, restarted, recovered);
          // The report writes again what it repairs as run time writes it. Where the restart wrote otherwise, and the
          // cold start with it, the comparison after the restart cannot tell; the run now holds what run time wrote.
          oracle.expectAsColdStart(owned, restartSettle + paritySettle, "after the parity report");
        } else {
          const std::optional<ChipFault> fault = chipFaultOf(step);
          const std::optional<ChipFaultPlay> faultPlayed =
              fault ? std::optional(chipFaultPlayed(sw, *fault)) : std::nullopt;
          const std::string played = faultPlayed ? faultPlayed->wholeStep() : step;
          if (fault && !quiet) {
            std::cout << "The step \"" << step << "\" plays " << played << "\n";
          }
          oracle.beforeStep(sw, played);
          try {
            if (faultPlayed) {
              // What the views read while the spoil stands, before its report repairs it, is what the chips hold.
              sw.play("[" + faultPlayed->spoilStep() + "]");
              const std::string when = fmt::format("while the chip fault of step {} stands", &step - &steps[0] + 1);
              oracle.expectChipViewsAsHeld(sw, when);
              sw.play("[" + faultPlayed->reportStep() + "]");
            } else {
              sw.play("[" + played + "]");
            }
          } catch (const Qel::ValueError&) {
            if (!quiet) {
              throw;
            }
            std::cout.flush();
            _exit(refusedStatus);
          }
          oracle.afterStep(sw, played);
        }
        try {
          sw.inspector().checkPatch("sim/switch", Qel::Value());
        } catch (const Qel::ValueError&) {
          std::cout.flush();
          _exit(slotsApartStatus);
        }
        oracle.noteStep(sw);
        if (step == nothingGranted) {
          const Qel::Value grants = sw.read("hardware/duve/system/recirc/duveMivoGrant");
          for (const auto& [name, client] :
               grants.find("client") ? grants.find("client")->members : std::vector<Qel::Value::Member>{}) {
            const Qel::Value* grant = client.find("grant");
            EXPECT_TRUE(!grant || grant->members.empty()) << "the recirculation grant of " << name << " stays";
          }
        }
        if (step == nothingRequested) {
          const Qel::Value requests = sw.read("hardware/duve/l3/egressResource/config/duvemivo");
          for (const auto& [name, client] :
               requests.find("client") ? requests.find("client")->members : std::vector<Qel::Value::Member>{}) {
            for (const auto& [list, keys] : client.members) {
              EXPECT_TRUE(keys.items.empty() && keys.members.empty())
                  << "the egress resources of " << name << " stay in " << list;
            }
          }
        }
        if (testing::Test::HasFailure()) {
          break;
        }
        const Qel::Value multicast = sw.read("sim/multicast");
        const Qel::Value* groups = multicast.find("group");
        if (groups && groups->isMap() && !groups->asMap().empty()) {
          tell(groupsProgrammed);
        }
      }
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the sequence threw: " << error.what();
    } catch (...) {
      ADD_FAILURE() << "the sequence threw";
    }
    std::cout.flush();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  setpgid(child, child);
  close(progress[1]);
  Outcome outcome;
  for (pollfd reader{progress[0], POLLIN, 0};;) {
    const int ready = poll(&reader, 1, stepTimeLimit * 1000);
    if (ready == 0) {
      outcome.hung = true;
      kill(-child, SIGKILL);
      std::cout << fmt::format("The sequence's process hung in {}, which did not end within {} s, and is killed\n",
                               outcome.stepsBegun ? fmt::format("step {}", outcome.stepsBegun) : "its start",
                               stepTimeLimit);
      break;
    }
    char byte;
    const ssize_t got = ready < 0 ? -1 : read(progress[0], &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != 1) {
      break;
    }
    byte == stepBegun ? void(++outcome.stepsBegun) : void(outcome.programmed = true);
  }
  close(progress[0]);
  int status = 0;
  pid_t ended = -1;
  do {
    ended = waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != child) {
    ADD_FAILURE() << "a sequence's process was lost: " << std::strerror(errno);
    return {};
  }
  outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.slotsApart = WIFEXITED(status) && WEXITSTATUS(status) == slotsApartStatus;
  outcome.refused = WIFEXITED(status) && WEXITSTATUS(status) == refusedStatus;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

/// The shortest sequence that still fails which leaving out runs of steps of `steps`, a failing one, can give: runs of
/// half its length first, then of ever fewer, down to single steps, so that a failure late in a long sequence shrinks
/// in minutes. Its last `kept` steps, those of the ending that it reached, stay: without them it would fail only for
/// want of the ending.
std::vector<std::string> shrink(const SwitchKind& kind, std::vector<std::string> steps, std::size_t kept) {
  for (std::size_t run = std::bit_floor(std::max<std::size_t>(steps.size() - kept, 1)); run > 0; run /= 2) {
    for (bool shorter = true; shorter;) {
      shorter = false;
      for (std::size_t end = steps.size() - kept; end > 0;) {
        const std::size_t begin = end > run ? end - run : 0;
        std::vector<std::string> candidate = steps;
        candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(begin),
                        candidate.begin() + static_cast<std::ptrdiff_t>(end));
        const Outcome outcome = playApart(kind, candidate, true);
        if (testing::Test::HasFailure()) {
          return steps;
        }
        // Leaving out the step that took a FAP away may leave it to come back apart from its slot's other FAPs, and
        // leaving out the one that brought a FAP may leave a later step to patch a FAP that is not there.
        // A candidate that hangs fails otherwise than the sequence, and each costs a whole time limit.
        if (!outcome.passed && !outcome.slotsApart && !outcome.refused && !outcome.hung) {
          const std::size_t firstKept = candidate.size() - kept;
          candidate.resize(outcome.stepsBegun);
          kept = candidate.size() > firstKept ? candidate.size() - firstKept : 0;
          steps = std::move(candidate);
          end = std::min(begin, steps.size() - kept);
          shorter = true;
        } else {
          end = begin;
        }
      }
    }
  }
  return steps;
}

/// Each switch's seeds are played by this many tests, each a run of them of its own, so that each test ends well
/// within its time-out, under the sanitizers too, and the tests of one switch run side by side.
constexpr int partsPerSwitch = 12;

struct Part {
  const SwitchKind* kind;
  int part;
};

std::vector<Part> parts() {
  std::vector<Part> all;
  for (const SwitchKind& kind : switchKinds) {
    for (int part = 0; part < partsPerSwitch; ++part) {
      all.push_back({&kind, part});
    }
  }
  return all;
}

void PrintTo(const Part& part, std::ostream* out) { *out << part.kind->name << " part " << part.part + 1; }

class RandomFaults : public testing::TestWithParam<Part> {};

TEST_P(RandomFaults, TheAgentLivesAndLeavesNothingBehind) {
  const SwitchKind& kind = *GetParam().kind;
  const int part = GetParam().part;
  const int length = fromEnvironment("DUVE_FAULTS_STEPS", 100);
  const int onlySeed = fromEnvironment("DUVE_FAULTS_SEED", 0);
  if (onlySeed && part != 0) {
    GTEST_SKIP() << "the seed of DUVE_FAULTS_SEED runs in the first part";
  }
  const int allRuns = onlySeed ? 1 : fromEnvironment("DUVE_FAULTS_RUNS", 100);
  const int firstRun = onlySeed ? 0 : allRuns * part / partsPerSwitch;
  const int endRun = onlySeed ? 1 : allRuns * (part + 1) / partsPerSwitch;
  if (firstRun == endRun) {
    GTEST_SKIP() << "no seed of DUVE_FAULTS_RUNS falls to this part";
  }
  const bool keepGoing = fromEnvironment("DUVE_FAULTS_KEEP_GOING", 0) != 0;
  std::string failedSeeds;
  int programmed = 0;
  for (int run = firstRun; run < endRun; ++run) {
    const auto seed = static_cast<std::uint32_t>(onlySeed ? onlySeed : run + fromEnvironment("DUVE_FAULTS_FIRST", 1));
    Sequence sequence = makeSequence(kind, seed, length);
    std::vector<std::string>& steps = sequence.steps;
    const Outcome outcome = playApart(kind, steps);
    programmed += outcome.programmed;
    if (testing::Test::HasFailure()) {
      return;
    }
    if (outcome.slotsApart) {
      ADD_FAILURE() << "the sequence of seed " << seed << " puts a FAP apart from its slot's other FAPs at step "
                    << outcome.stepsBegun;
      return;
    }
    if (!outcome.passed && keepGoing) {
      const bool atRestart = outcome.stepsBegun > 0 && settledRestartPatch(steps[outcome.stepsBegun - 1]).has_value();
      const std::string failure = fmt::format("seed {}: step {} of {}{}{}", seed, outcome.stepsBegun, steps.size(),
                                              atRestart ? " (the settled restart)" : "",
                                              outcome.hung     ? fmt::format(", hung for {} s", stepTimeLimit)
                                              : outcome.signal ? fmt::format(", signal {}", outcome.signal)
                                                               : "");
      // What the sequence's process printed is that seed's.
      std::cout << "The sequence of " << failure << "\n";
      failedSeeds += "  " + failure + "\n";
      continue;
    }
    if (outcome.hung) {
      // Shrinking would wait out the time limit for each shorter sequence that hangs too.
      steps.resize(outcome.stepsBegun);
      ADD_FAILURE() << "the sequence of seed " << seed << " hangs at its last step, " << outcome.stepsBegun
                    << ", which did not end within " << stepTimeLimit << " s:\n"
                    << scenarioText(kind, seed, steps);
      return;
    }
    if (!outcome.passed) {
      const std::size_t firstOfEnding = steps.size() - sequence.endingSize;
      steps.resize(outcome.stepsBegun);
      const std::size_t reached = steps.size() > firstOfEnding ? steps.size() - firstOfEnding : 0;
      steps = shrink(kind, std::move(steps), reached);
      // Once more, to say what fails.
      playApart(kind, steps);
      // A process killed from outside, by the kernel for want of memory say, fails with no message of its own.
      ADD_FAILURE() << "this sequence fails at its last step"
                    << (outcome.signal ? fmt::format(" (its first run ended by signal {})", outcome.signal) : "")
                    << ":\n"
                    << scenarioText(kind, seed, steps);
      return;
    }
  }
  EXPECT_TRUE(failedSeeds.empty()) << "these seeds of " << length << " steps fail on a " << kind.name << " switch:\n"
                                   << failedSeeds;
  // One sequence may well program nothing; a whole sweep that does tests little.
  if (endRun - firstRun > 1) {
    EXPECT_GT(programmed, 0) << "no sequence programmed a multicast group, so they test little";
  }
}

INSTANTIATE_TEST_SUITE_P(, RandomFaults, testing::ValuesIn(parts()), [](const testing::TestParamInfo<Part>& info) {
  return fmt::format("{}_part{}", info.param.kind->name, info.param.part + 1);
});

/// Histories that the random sequences reach seldom, each played on its switch as a sequence is, each a test of its
/// own, named after what it plays.
struct History {
  std::string name;
  std::string switchKind;
  std::vector<std::string> steps;
};

/// The accelerator runs with one collector and samples a port of each FAP into its Eventor port.
const std::string acceleratorSamples =
    "{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 7, datagramTransmissionThresholdType: 1},"
    " sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1,"
    " collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}}},"
    " sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet1: 2, Ethernet9: 2}},"
    " hardware/sflowAccel/runnability: {runnable: true}}}";

/// The accelerator runs with one collector, whose port 6343 it gives session 1.
const std::string acceleratorCollects =
    "{patch: {sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1,"
    " collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}}}, hardware/sflowAccel/runnability: {runnable: true}}}";

/// Filtered sampling samples Ethernet4 of Fap0, and a port list moves it from core 0 to core 1 (TCAM 0 to TCAM 1).
const std::string filteredSamplingOnCore1 =
    "{patch: [{sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet4: 1}}},"
    " {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet2-8\"}}}}]}";
/// Ethernet4 comes back to core 0 before Fap1 becomes a Jericho3 FAP, in one patch.
const std::string backOnCore0AsJericho3Comes =
    "{patch: [{sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-8\"}}}},"
    " {sim/switch: {fap: {Fap1: {chip: BCM88860_A0}}}}]}";

std::vector<std::string> after(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

/// Egress sFlow samples Ethernet25, which joins Fap0 while the coprocessor holds: the IRE context row of its channel
/// reaches the chip with the agent's share at once, the queue pairs' channel waits in the held commands. The agent is
/// killed with them, and Ethernet25 leaves meanwhile: the row stays at a channel that no queue pair is led to.
const std::vector<std::string> egressRowLeftUnled{
    "{patch: {sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet25: true}}}}",
    "{patch: [{sim/coprocessor: {hold: true}}, {sim/switch: {fap: {Fap0: {ports: "
    "\"L3Flood1,Ethernet1-8,Ethernet25\"}}}}]}",
    "{restart: {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-8\"}}}, sim/coprocessor: {hold: false}}}"};

/// Egress sFlow samples Ethernet21, on core 1 of Fap2, and Ethernet1 joins that core while the coprocessor holds: it
/// takes the core's first channel, and Ethernet21's IRE context row moves at once to channel 35. The agent is killed,
/// and the next one, reading no base address, cannot move the row when Ethernet1 goes back and the L3 flood port takes
/// Ethernet17's place on core 1; it is killed too. Core 1 keeps three Ethernet ports: the row stays at a channel that
/// no queue pair is led to.
const std::vector<std::string> egressRowLeftAboveItsCore{
    "{patch: {sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet21: true}}}}",
    "{patch: [{sim/coprocessor: {hold: true}}, {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet2-8\"}}}}, "
    "{sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet17-24,Ethernet1\"}}}}]}",
    "{restart: {}}",
    "{patch: [{sim/switch: {fap: {Fap2: {ports: \"Ethernet17,L3Flood3,Ethernet18-24\"}}}}, {sim/switch: {fap: {Fap0: "
    "{ports: \"L3Flood1,Ethernet1-8\"}}}}]}",
    "{restart: {sim/coprocessor: {hold: false}}}"};

/// Session a's TX source Ethernet8 leaves FAP port 9 of Fap0 while the coprocessor holds, just before a restart: the
/// place keeps a's TX profile id, which the start gives to session b, and the settled restart to a again. No port is
/// there to send, and the bits stay as they were.
const std::vector<std::string> txProfileLeftBeforeRestart{
    "{patch: {mirroring/config: {session: {a: {id: 2, targetIntf: [Ethernet1], srcIntf: {Ethernet8: {direction: "
    "2}}}}}}}",
    "{patch: {mirroring/config: {session: {b: {id: 3, targetIntf: [Ethernet2], srcIntf: {Ethernet6: {direction: "
    "2}}}}}}}",
    "{patch: [{sim/coprocessor: {hold: true}}, {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-7\"}}}}]}",
    "{restart: {sim/coprocessor: {hold: false}}}",
    "{patch: {sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9-16,Ethernet8\"}}}}}"};

/// Ethernet1, on core 1, terminates a GRE tunnel, whose first entry has counted, and the command line has asked for the
/// counts.
const std::vector<std::string> tunnelCounted{
    "{patch: {tapagg/hwconfig: {tapPort: {Ethernet1: {greStrip: true,"
    " tapAllowedGreTunnel: [\"10.0.0.1,0.0.0.0,4294967295,0,false\"]}}}}}",
    "{wait: 30}",
    "{patch: {sim/counterEngine: {counter: {\"Fap0,1,4096\": {packets: 10, bytes: 1280}}},"
    " tapagg/cliconfig: {tapTunnelCounterUpdateRequestTime: 2000}}}"};

const std::vector<History> histories{
    // The counter engine stops serving the counters of GRE termination and comes back while a tunnel's entry counts:
    // the agent registers the entry's counter again, and the count grows as before, and as after the restart.
    {"CounterEngineGoesAndComesBackUnderACountedTunnel", "Jericho2",
     after(tunnelCounted, {"{patch: {sim/counterEngine: {enabled: false}}}",
                           "{patch: {sim/counterEngine: {enabled: true}}}", settledRestart})},
    // The accelerator runs, and stops while the coprocessor holds its answers; a FAP that comes back as a chip of
    // another family restarts the agent's operations, and that start gives every accelerated profile the null command,
    // which no command keeps: the parity report of the settled restart writes none of them again.
    {"AcceleratorStopsWhileTheCoprocessorHoldsAndAFapChangesFamily",
     "Jericho2",
     {"{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null}}}",
      "{patch: {sim/coprocessor: {hold: true}}}", "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88860_A0, ports: \"L3Flood3,Ethernet17-24\", eventor: Ethernet24, "
      "slot: Linecard2}}}}}",
      settledRestart}},
    // The accelerator samples a port of each FAP into its Eventor port, and stops: each profile gets the null
    // command, which no command keeps.
    {"AcceleratorSamplesAndStops",
     "Jericho2",
     {acceleratorSamples, "{wait: 80}", "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}", "{wait: 10}",
      settledRestart}},
    // The accelerator samples a port of each FAP into its Eventor port; the agent restarts, and the FAPs' slot is
    // disabled before the new agent has programmed anything: the FAPs keep the commands that the agent before wrote for
    // their profiles, which sample nothing and which the agent holds nothing of, so that the parity report of the
    // settled restart writes none of them again. With the slot enabled again, the FAPs hold what a start writes.
    {"SlotDisabledBeforeTheNewAgentProgramsIt",
     "Jericho2",
     {acceleratorSamples, "{wait: 80}", "{restart: {}}",
      "{patch: {hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [2]}}}", settledRestart,
      "{patch: {hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}}}", settledRestart}},
    // The same on Jericho3 FAPs whose new agent runs no accelerated sFlow on them: the agent keeps each profile's
    // destination, but with no engine running holds no command, and the commands that the agent before wrote stay.
    {"NewAgentRunsNoAcceleratedSflow",
     "Jericho3",
     {acceleratorSamples, "{wait: 80}", "{restart: {sim/process: {toggle: {Jericho3FppSflowAccel: false}}}}",
      settledRestart}},
    // The accelerator samples a port of each FAP into its Eventor port, and Fap0's Eventor port goes: its engine keeps
    // what it was programmed with, which no start writes, and which nothing reaches; a Jericho3 engine also keeps its
    // receive interface switched on.
    {"EventorPortGoes",
     "Jericho2",
     {acceleratorSamples, "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {eventor: null}}}}}", settledRestart}},
    {"EventorPortGoes",
     "Jericho3",
     {acceleratorSamples, "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {eventor: null}}}}}", settledRestart}},
    // Fap0's Eventor port goes, and the accelerator stops before the FAP has one again: the stop clears Fap0's engine
    // as it clears the others, and a port that comes while the accelerator is stopped finds the engine as a start
    // leaves it.
    {"EventorPortGoesAndTheAcceleratorStops",
     "Jericho2",
     {acceleratorSamples, "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {eventor: null}}}}}",
      "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}", settledRestart,
      "{patch: {sim/switch: {fap: {Fap0: {eventor: Ethernet5}}}}}", settledRestart}},
    {"EventorPortGoesAndTheAcceleratorStops",
     "Jericho3",
     {acceleratorSamples, "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {eventor: null}}}}}",
      "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}", settledRestart,
      "{patch: {sim/switch: {fap: {Fap0: {eventor: Ethernet5}}}}}", settledRestart}},
    // The accelerator samples while the coprocessor is away, and the datagram threshold changes before it comes back:
    // the engines of the FAPs whose programming waited on it take the threshold that stood when the agent sent it.
    {"ThresholdChangesWhileTheCoprocessorIsAway",
     "Jericho2",
     {"{patch: {sim/coprocessor: {attached: false}}}", acceleratorSamples, "{wait: 80}",
      "{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 500, datagramTransmissionThresholdType: "
      "0}}}",
      settledRestart}},
    // The accelerator programs its engines for 2 samples and an IPv4 agent address, which becomes IPv6 while the
    // threshold becomes 7 samples: the IPv4 builders take the new count but keep their headers, of 2 samples. A
    // threshold that comes later waits for the next programming, which the settled restart's start makes.
    {"AgentAddressTurnsIpv6AsTheThresholdChanges",
     "Jericho3",
     {"{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 2, datagramTransmissionThresholdType: 1}}}",
      acceleratorCollects, "{wait: 80}",
      "{patch: {sflow/status: {sflowVrfStatus: {default: {srcIp6Addr: \"2001:db8::1\","
      " collectorIp6AndPort: {c6: {ip: \"2001:db8::a\", port: 6343}}}}}}}",
      "{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 7, datagramTransmissionThresholdType: 1}}}",
      "{wait: 80}",
      "{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 500, datagramTransmissionThresholdType: "
      "0}}}",
      settledRestart}},
    // The accelerator has programmed its engines for an IPv4 agent address when the address becomes IPv6: the IPv4
    // builders keep their headers, which no start writes, and which nothing reaches.
    {"AgentAddressTurnsIpv6AfterProgramming",
     "Jericho2",
     {acceleratorCollects, "{wait: 80}",
      "{patch: {sflow/status: {sflowVrfStatus: {default: {srcIp6Addr: \"2001:db8::1\","
      " collectorIp6AndPort: {c6: {ip: \"2001:db8::a\", port: 6343}}}}}}}",
      settledRestart}},
    // Egress sFlow samples two ports of one core of a Jericho2 FAP when a Jericho3 FAP comes, and one of them stops:
    // the start that the Jericho3 FAP brought keeps that core's recirculation request as it was asked, for the port
    // that is still sampled, and the fresh switch holds the request as it was asked, not as the run holds it.
    {"EgressSampledPortStopsAfterAJericho3FapComes",
     "Jericho2",
     {"{patch: {sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000,"
      " runEgressIntf: {Ethernet1: true, Ethernet3: true}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88860_A0, ports: \"L3Flood3,Ethernet17-24\", eventor: Ethernet24, "
      "slot: Linecard2}}}}}",
      "{patch: {sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet3: null}}}}", settledRestart}},
    // A second collector comes once the accelerator runs with the first: its tunnel outlifs come after the FAPs' sFlow
    // outlifs, where a start asks for every tunnel first, and the system header of each FAP's sampled copies carries
    // the FAP's sFlow outlif.
    {"SecondCollectorComesAfterTheFirst",
     "Jericho2",
     {acceleratorSamples, "{wait: 80}",
      "{patch: {sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c2: {ip: 10.0.0.9, port: 6344}}}}}}}",
      "{wait: 10}", settledRestart}},
    // A FAP that comes back as a chip of another family while the coprocessor is away starts the agent's operations
    // again, and they serve no FAP until it comes: the places that a port list leaves before it comes, in the same
    // list, keep what the agent before wrote there.
    {"PortsMoveBeforeTheCoprocessorComesBackToAChangedFamily",
     "Jericho2",
     {"{patch: {sim/coprocessor: {attached: false}}}", "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88860_A0}}}}}",
      "{patch: [{sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1,Ethernet3-8\"}}}}, {sim/switch: {fap: {Fap1: "
      "{ports: \"L3Flood2,Ethernet9-16,Ethernet2\"}}}}, {sim/coprocessor: {attached: true}}]}",
      settledRestart}},
    // A traffic policy bound to a LAG without members, then tap port Ethernet3 in group b, and a Jericho FAP that comes
    // and goes at once: the groups get other ids, and the action set's takes b's, whose record held Ethernet3's system
    // port. The start takes that record up last, once the components' and policies' streams have scanned, and must
    // still clear the port there.
    {"JerichoFapComesAndGoesUnderAnActionSet",
     "Jericho2",
     {"{patch: {trafficPolicies/intf/input/ivrel: {intf: {Port-Channel2: T}}}}",
      "{patch: {tapagg/hwconfig: {tapPort: {Ethernet3: {tapGroup: [b]}}}}}",
      "{patch: {sim/switch: {fap: {Fap2: null}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: Jericho, ports: Ethernet17-24}}}}}",
      "{patch: {sim/switch: {fap: {Fap2: null}}}}", settledRestart}},
    // Two sessions of several targets are granted a recirculation port each; a Jericho FAP comes while the supervisor
    // is on the standby role, so the operations start again and wait, and one session goes meanwhile. The start that
    // the healing brings gives up its request, so a fresh switch holds only the other's, which takes the port that
    // the run granted it.
    {"SessionGoesWhileTheOperationsWaitOnStandby",
     "Jericho2",
     {"{patch: {mirroring/config: {session: {M3: {id: 3, targetIntf: [Ethernet2, Ethernet3], srcIntf: {Ethernet1: "
      "{direction: 0}}}}}}}",
      "{patch: {mirroring/config: {session: {M1: {id: 1, targetIntf: [Ethernet10, Ethernet11], srcIntf: {Ethernet9: "
      "{direction: 0}}}}}}}",
      "{patch: {sim/switch: {role: 3}}}", "{patch: {sim/switch: {fap: {Fap2: {chip: Jericho, ports: Ethernet17-24}}}}}",
      "{patch: {mirroring/config: {session: {M1: null}}}}", settledRestart}},
    // Filtered sampling asks for Ethernet12 on its Jericho2 FAP's TCAM; on the standby role, the last Jericho2 FAP is
    // replaced in place, and its port's request goes before the change of families starts the operations again to
    // wait there. The start with a Jericho3 FAP finds no request to keep on the Jericho2 FAP.
    {"SampledPortsFapReplacedInPlaceOnStandby",
     "JerichoWithJericho2",
     {"{patch: {sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet12: 1}}}}",
      "{patch: {sim/switch: {role: 3}}}", "{patch: {sim/switch: {fap: {Fap2: null}}}}",
      "{patch: {sim/switch: {fap: {Fap1: {chip: BCM88800_A0}}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88870_A0, ports: \"L3Flood3,Ethernet17-24\"}}}}}", settledRestart}},
    // Filtered sampling asks for Ethernet12 on the TCAM of a Jericho3 FAP, which a Jericho2 chip replaces while the
    // agent waits on the standby role: the start beside another Jericho3 FAP finds the request there and keeps it.
    {"TcamRequestKeptThroughAReplacementOnStandby",
     "Jericho2",
     {"{patch: {sflow/hwconfigdir/sflow: {runIntf: {Ethernet12: 1}}}}",
      "{patch: {sim/switch: {fap: {Fap1: {chip: BCM88870_A0}}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88870_A0}}}}}", "{restart: {sim/switch: {role: 3}}}",
      "{patch: {sim/switch: {fap: {Fap1: {chip: BCM88690_B0}}}}}", settledRestart}},
    // Egress sFlow holds a recirculation port of core 1 of Fap1, a Jericho3 FAP, for Ethernet13. While the agent waits
    // on the standby role, Fap1 leaves and a Jericho FAP comes to its id, with Ethernet18, also egress-sampled, on its
    // core 1. The start that the healing's active role gives keeps the request and the port that a grant still holds
    // there, and the fresh switch holds the request as the agent asked it.
    {"RecirculationGrantKeptThroughAReplacementOnStandby",
     "Jericho3",
     {"{patch: {sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000,"
      " runEgressIntf: {Ethernet13: true, Ethernet18: true}}}}",
      "{restart: {sim/switch: {role: 3}}}", "{patch: {sim/switch: {fap: {Fap1: null}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: Jericho, ports: Ethernet17-24}}}}}", settledRestart}},
    // A tunnel of Port-Channel3 terminates on its members' FAPs, Fap0 and Fap1, and a tunnel of Ethernet18 waits for
    // Fap2. Fap1 leaves, and Fap2 comes under its id: the positions, and counters, of Fap1's entries are Fap2's
    // tunnel's now.
    {"AnotherFapComesUnderTheIdOfATunnelsFap",
     "Jericho2",
     {"{restart: {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet2-8\"}, Fap1: {ports: "
      "\"L3Flood2,Ethernet9-14,Ethernet16,Ethernet15\"}, Fap2: null}}}}",
      "{patch: {tapagg/hwconfig: {tapPort: {Ethernet18: {greStrip: true, tapAllowedGreTunnel: "
      "[\",,4294967295,0,false\"]}}}}}",
      "{patch: {tapagg/hwconfig: {tapPort: {Port-Channel3: {greStrip: true, tapAllowedGreTunnel: "
      "[\"10.1.2.4,10.9.9.9,25944,14,false\"]}}}}}",
      "{patch: {sim/lag: {member: {Port-Channel3: [Ethernet10, Ethernet2]}}}}",
      "{patch: {sim/switch: {fap: {Fap1: null}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88690_B0, ports: \"L3Flood3,Ethernet17-24\", eventor: "
      "Ethernet24}}}}}",
      settledRestart}},
    // Egress sFlow holds a recirculation port of core 0 of Fap0, a Jericho3 FAP, for Ethernet4, a member of a sampled
    // LAG. A restart's patch makes Fap0 a Jericho2 chip, which no agent sees: the start keeps the request and the
    // port that a grant still holds there, as after the standby role.
    {"RestartPatchChangesTheFamilyOfAGrantedFap",
     "Jericho3",
     {"{patch: {sflow/hwconfigdir/sflow: {runEgressIntf: {Port-Channel3: true}}}}",
      "{patch: {sim/lag: {member: {Port-Channel3: [Ethernet13, Ethernet4]}}}}",
      "{restart: {sim/switch: {fap: {Fap0: {chip: BCM88480_A0}}}}}", settledRestart}},
    // Egress sFlow samples Ethernet18, which a port list moves to Fap1's core 1, where its IRE context row names a
    // recirculation port. On the standby role, which the running agent does not heed, Fap2 goes and Fap1, the last
    // Jericho2 FAP, is replaced in place: the operations start again and wait. The new chip holds no recycle channel
    // of the port's queue pairs, but the row comes back with the agent's share, and stays where the port then leaves,
    // as a start that knows nothing of where the ports were leaves it.
    {"EgressRowOfAReplacedChipStaysWhereItsPortLeaves",
     "JerichoWithJericho2",
     {"{patch: {sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runEgressIntf: {Ethernet18: true}}}}",
      "{patch: [{sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9-16,Ethernet18\"}}}},"
      " {sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet17,Ethernet19-24\"}}}}]}",
      "{patch: {sim/switch: {role: 3}}}", "{patch: {sim/switch: {fap: {Fap2: null}}}}",
      "{patch: {sim/switch: {fap: {Fap1: {slot: Linecard2}}}}}",
      "{patch: [{sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9-16\"}}}}, {sim/switch: {fap: {Fap2: {chip: "
      "BCM88690_B0, ports: \"L3Flood3,Ethernet17-24\", eventor: Ethernet24, slot: Linecard2}}}}]}",
      settledRestart}},
    // Egress sFlow samples Ethernet17, which a port list moves from Fap2 to the last FAP port of Fap1, on core 0, in
    // place of the L3 flood port, which goes: its queue pairs take the core's fifth channel, and its IRE context row
    // stands there. A restart's patch brings the flood port back and Ethernet17 home: the core keeps four Ethernet
    // ports, and the row, which the new agent never saw written, stays at a channel that no queue pair is led to.
    {"EgressRowLeftWhereTheFloodPortComesBack",
     "JerichoWithJericho2",
     {"{patch: {sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet17: true}}}}",
      "{patch: [{sim/switch: {fap: {Fap1: {ports: \"Ethernet9-16,Ethernet17\"}}}},"
      " {sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet18-24\"}}}}]}",
      "{restart: {sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9-16\"}, Fap2: {ports: "
      "\"L3Flood3,Ethernet17-24\"}}}}}",
      settledRestart}},
    // TAP's groups are numbered while the outlif service holds its answers, and the agent restarts onto the standby
    // role with its tasks yielding at every turn. When the active role comes, in the patch that heals the service,
    // the start takes up the answers to the earlier agent's outlif requests while it numbers the groups again, in the
    // order of their keys: it takes up id 8's outlif before it gives component b that id. Tunnel1's copies from
    // Port-Channel2 then reached no tool port until a restart, after which they reach Ethernet2, as a start sends them.
    {"GroupsNumberedWhileOutlifAnswersWait",
     "Jericho2",
     {"{restart: {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1,Ethernet3,Ethernet2,Ethernet4-8\"}, Fap1: "
      "{ports: \"L3Flood2,Ethernet9-16\"}, Fap2: null}}}}",
      "{patch: {sim/outlif: {hold: true}}}",
      "{patch: {interface/config/tunnel/intf: {intfConfig: {Tunnel1: {source: 1.1.1.1, destination: 2.2.2.1, "
      "tapMemberIntf: {Ethernet5: {tapGroup: [a, b, c]}}}}}}}",
      "{patch: {tapagg/hwconfig: {tapPort: {Ethernet19: {tapRawIntf: [Ethernet11]}}}}}",
      "{patch: {sim/switch: {fap: {Fap0: {chip: BCM88870_A0}}}}}",
      "{patch: {interface/config/tunnel/intf: {intfConfig: {Tunnel2: {source: 1.1.1.2, destination: 2.2.2.2, "
      "tapMemberIntf: {Port-Channel3: {tapGroup: [a]}}}}}}}",
      "{patch: {tapagg/hwconfig: {toolPort: {Ethernet9: {toolGroup: [c]}}}}}",
      "{patch: {sim/switch: {fap: {Fap1: null}}}}", "{patch: {sim/switch: {fap: {Fap0: {slot: Linecard2}}}}}",
      "{patch: {trafficPolicies/intf/input/ivrel: {intf: {Ethernet11: T}}}}",
      "{patch: {tapagg/hwconfig: {toolPort: {Ethernet2: {toolGroup: [b, c]}}}}}",
      "{patch: {interface/config/tunnel/intf: {intfConfig: {Tunnel1: {source: 1.1.1.1, destination: 2.2.2.1, "
      "tapMemberIntf: {Port-Channel2: {tapGroup: [b]}}}}}}}",
      "{patch: {trafficPolicies/input/cli: {pmapType: {pmap: {T: null}}}}}",
      "{patch: {sim/switch: {fap: {Fap0: {chip: BCM88800_A0}}}}}", "{patch: {tapagg/cliconfig: {mode: 0}}}",
      "{restart: {sim/process: {yield: always}, mirroring/config: {session: {M3: null}}}}",
      "{restart: {sim/switch: {role: 3}}}",
      "{patch: {tapagg/hwconfig: {tapPort: {Ethernet4: {tapRawIntf: [Ethernet18]}}}}}", settledRestart}},
    // Filtered sampling's request for Ethernet4 goes from TCAM 0 to TCAM 1 and back, the second time in the step that
    // brings a Jericho3 FAP: the operations that still manage the Jericho2 family ask for it on TCAM 0, and the start
    // that the Jericho3 FAP brings keeps the request, which a port still carries.
    {"FilteredRequestMovesBackAsAJericho3FapComes",
     "Jericho2",
     {filteredSamplingOnCore1, backOnCore0AsJericho3Comes, settledRestart}},
    {"EgressRowLeftAtAChannelThatNoQueuePairIsLedTo", "Jericho2", after(egressRowLeftUnled, {settledRestart})},
    // Egress sFlow samples Ethernet25 on Fap0. The agent is killed onto the standby role, and Fap0 is taken out and put
    // back without Ethernet25: the new chip holds none of its queue pairs' channels, but gets the row of their channel
    // again with the agent's share, which stays once the active role comes.
    {"EgressRowComesBackToAFapPutBackWithoutItsPort",
     "Jericho2",
     {"{patch: [{sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet25: true}}},"
      " {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-8,Ethernet25\"}}}}]}",
      "{patch: {sim/switch: {role: 3}}}", "{restart: {}}", "{patch: {sim/switch: {fap: {Fap0: null}}}}",
      "{patch: {sim/switch: {fap: {Fap0: {chip: BCM88690_B0, ports: \"L3Flood1,Ethernet1-8\"}}}}}",
      "{patch: {sim/switch: {role: 5}}}", settledRestart}},
    {"TxProfileLeftAtAPlaceThatNoPortHolds", "Jericho2", after(txProfileLeftBeforeRestart, {settledRestart})},
    // Port-Channel2 takes the LAG profile of Fap0, whose engine was programmed first; Fap0 moves to another slot, going
    // and coming, and the LAG takes the profile of Fap1, where it stays. The settled restart's start finds the engines
    // programmed in the order of their ids and gives the LAG the profile of Fap0 again, whose code its members carry.
    {"LagProfileOwnerMovesToAnotherSlot",
     "Jericho2",
     {"{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null},"
      " sflow/hwconfigdir/sflow: {runIntf: {Port-Channel2: 2}}, sim/lag: {member: {Port-Channel2: [Ethernet3, "
      "Ethernet11]}}}}",
      "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {slot: Linecard2}}}}}", settledRestart}},
    // The accelerator samples, and one list of patches makes Ethernet7 Fap0's Eventor port in Ethernet8's place, moves
    // Ethernet8 to the FAP port and core that Ethernet7 left and Ethernet5 to Fap1, a Jericho3 FAP: Ethernet8 leaves
    // the trap interfaces where it stands after the move, and keeps its plain trap row there.
    {"EventorPortChangesWithinOneListOfPatches",
     "Jericho2WithJericho3",
     {"{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null},"
      " sflow/hwconfigdir/sflow: {enabled: true, runIntf: {Ethernet3: 2, Ethernet11: 2}}}}",
      "{patch: [{sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-4,Ethernet6-8\", eventor: Ethernet7}}}},"
      " {sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9,Ethernet11,Ethernet10,Ethernet12-16,Ethernet5\"}}}}]}",
      settledRestart}},
    // Port-Channel3, with members on Fap0 and Fap2, takes the LAG profile of Fap0, whose engine was programmed first. A
    // Jericho3 chip takes Fap0's place: the profile goes with the Jericho2 chip, the LAG takes Fap1's, and the new chip
    // samples the LAG's member into Fap1's Eventor port. The settled restart's start finds Fap0's engine programmed
    // again, first in the order of the ids, and gives the LAG Fap0's profile back.
    {"LagProfileOwnerReplacedByAJericho3Chip",
     "Jericho2WithJericho3",
     {"{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null},"
      " sflow/hwconfigdir/sflow: {runIntf: {Port-Channel3: 1}}, sim/lag: {member: {Port-Channel3: [Ethernet19, "
      "Ethernet5]}}}}",
      "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {chip: BCM88860_A0}}}}}", settledRestart}},
    {"EgressRowLeftAboveItsCore", "Jericho2", after(egressRowLeftAboveItsCore, {settledRestart})},
    // Postcard's policy is bound while the TCAM service holds its answers, through a restart: the programming times
    // out, which undoes the policy, and nothing tries it again once the service heals; the next start installs it.
    {"PostcardProgrammingTimesOutThroughARestart",
     "Jericho",
     {"{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet11: p4}}}}",
      "{patch: {sim/tcamService: {hold: true}}}", "{restart: {}}", "{wait: 80}", "{wait: 80}", "{wait: 80}",
      "{wait: 80}", settledRestart}},
    // Postcard's p4 is created on Ethernet2 while the TCAM service holds its answers; Ethernet10, bound to it too,
    // leaves with its FAP, and Ethernet2 is bound to p6, whose removal from p4 waits its turn. The programming times
    // out
    // and p4, on no port by then, answers so; a start answers nothing for it.
    {"PostcardTimesOutOnNoPort",
     "Jericho",
     {"{patch: [{sim/tcamService: {hold: true}}, {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet2: "
      "p4}}}]}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet10: p4}}}}",
      "{patch: {sim/switch: {fap: {Fap1: null}}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet2: p6}}}}", "{wait: 315}",
      settledRestart}},
    // Postcard's p4, bound to Ethernet20 alone, is refused for want of room, and Fap2 goes; the TAP mode's change,
    // with a tunnel in tap groups, brings a new TCAM key version, and p4 is sent afresh with no interface to install.
    // Ethernet11, bound to it then, is refused, and nothing tries it again once the room comes back: Fap2's return
    // installs p4 on Ethernet20 alone and says success, and the next start installs it on Ethernet11 too.
    {"PostcardPolicySentAfreshWithNoInterfaceToInstall",
     "Jericho2WithJericho3",
     {"{patch: {sim/tcamService: {capacity: 2}}}",
      "{patch: {interface/config/tunnel/intf: {intfConfig: {Tunnel2: {tapGroup: [b, c]}}}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet20: p4}}}}",
      "{patch: {sim/switch: {fap: {Fap2: null}}}}", "{patch: {tapagg/cliconfig: {mode: 2}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet11: p4}}}}",
      "{patch: {sim/tcamService: {capacity: null}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88480_A0, ports: \"L3Flood3,Ethernet17-24\", eventor: "
      "Ethernet24}}}}}",
      settledRestart}},
    // The slot's profile holds the postcard databases on Fap0's account, and p6 is bound to Ethernet3 and Ethernet11 at
    // once; while its creation waits for the labels, Fap1 moves to a slot of its own, whose profile lacks them. The
    // TCAM
    // service refuses p6's entries there for the profile: Ethernet3 holds p6, as at a start of that state.
    {"PostcardProfileLostWhileACreationWaits",
     "Jericho",
     {"{patch: {sim/tcamService: {postcardDb: {99: {fap: [Fap0]}, 157: {fap: [Fap0]}}}}}", "{wait: 2}",
      "{patch: {sim/ipkgv: {hold: true}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet3: p6, Ethernet11: p6}}}}", "{wait: 1}",
      "{patch: {sim/switch: {fap: {Fap1: {slot: Linecard2}}}}}", "{wait: 1}", "{patch: {sim/ipkgv: {hold: false}}}",
      settledRestart}},
    // The label service fails p4's label on Ethernet5, which stays bound and empty, and the answer says why. While
    // Ethernet3's entries on Fap1, where a port list moved it, wait for the TCAM service, Fap1 moves to a slot of its
    // own, whose profile lacks the IPv4 database: the service's refusal keeps the answer of the failure.
    {"PostcardProfileRefusalAfterALabelFailure",
     "Jericho",
     {"{patch: {sim/tcamService: {postcardDb: {99: {fap: [Fap0]}}}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet3: p4}}}}", "{wait: 5}",
      "{patch: {sim/ipkgv: {fail: true}}}",
      "{patch: {postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet5: p4}}}}", "{wait: 5}",
      "{patch: {sim/ipkgv: {fail: false}}}", "{wait: 5}", "{patch: {sim/tcamService: {hold: true}}}",
      "{patch: [{sim/switch: {fap: {Fap0: {ports: \"Ethernet1-2,Ethernet4-8\"}}}}, {sim/switch: {fap: {Fap1: {ports: "
      "\"Ethernet3,Ethernet9-16\"}}}}]}",
      "{wait: 1}", "{patch: {sim/switch: {fap: {Fap1: {slot: Linecard2}}}}}", "{wait: 1}",
      "{patch: {sim/tcamService: {hold: false}}}", "{wait: 5}", settledRestart}},
    // A restart's patch takes Ethernet17 off Fap2, a Jericho2 FAP beside Jericho3 FAPs, which mirroring does not serve:
    // the queue pairs at its end keep their channel. While the coprocessor is away, Ethernet17 comes back, and goes
    // again: nothing clears those queue pairs on such a FAP.
    {"QueuePairsOfAPortThatComesAndGoesWhileTheCoprocessorIsAway",
     "Jericho2WithJericho3",
     {"{restart: {sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet18-24\"}}}}}",
      "{patch: {sim/coprocessor: {attached: false}}}",
      "{patch: {sim/switch: {fap: {Fap2: {ports: \"Ethernet17-24,L3Flood3\"}}}}}",
      "{patch: {sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet18-24\"}}}}}", settledRestart}},
    // The accelerator gives collector port 6343 session 1, and 6351, which comes next, session 2. The VRF's source
    // address changes: its collectors are handed over again, each port's last collector going before any comes, so
    // 6351 comes first and takes session 1. Each port went and came within the step: a start keeps the sessions as
    // they were given again, not as they were first given.
    {"CollectorPortsHandedOverInOneStep",
     "Jericho2",
     {acceleratorCollects,
      "{patch: {sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c0: {ip: 10.0.0.8, port: 6351}}}}}}}",
      "{patch: {sflow/status: {sflowVrfStatus: {default: {srcIpAddr: 10.1.1.2}}}}}", settledRestart}},
    // The accelerator has programmed its engines when what a datagram says of its sender changes: the source address,
    // which is also the agent address in the builders' headers, the VLAN towards the collectors, and the DSCP. The
    // random sequences seldom change these between a programming and the settled restart, with no restart between.
    {"DatagramSenderChangesAfterProgramming",
     "Jericho2",
     {acceleratorCollects, "{wait: 80}", "{patch: {sflow/status: {sflowVrfStatus: {default: {srcIpAddr: 10.1.1.2}}}}}",
      "{wait: 80}", "{patch: {ip/status: {vrfVlan: {default: {vlanId: 140}}}}}",
      "{patch: {sflow/config: {dscpValue: 46}}}", settledRestart}},
    // Session M3's TX source Ethernet17 is filtered by an ACL: each start programs it as a port source, writing its IRE
    // context row, and then hands it to the ACL's path, taking the row away; the row's first write sets up the share's
    // mask for the port's FAP. Ethernet17, a LAG member sampled on egress, moves to Fap0 while the recirculation
    // service
    // holds, so run time writes no row there; the settled restart's start writes and takes away one, and leaves Fap0's
    // mask over no entry, which puts nothing into the chip.
    {"AclFilteredTxSourceMovesWhileRecirculationHolds",
     "Jericho2",
     {"{patch: {mirroring/config: {session: {M3: {id: 3, targetIntf: [Ethernet3, Tunnel9], srcIntf: {Ethernet17: "
      "{direction: 2, aclName: acl2, aclType: 0}}, rxSampleRate: 100, greTunnelKey: {src: 10.0.0.1, dst: "
      "10.0.0.2}}}}}}",
      "{patch: {mirroring/config: {session: {M3: {id: 3, targetIntf: [Ethernet13, Ethernet20], srcIntf: {}, "
      "rxSampleRate: 1, greTunnelKey: null}}}}}",
      "{restart: {sim/process: {env: {SIMULATION_VMID: \"1\"}}}}",
      "{patch: {sim/lag: {member: {Port-Channel2: [Ethernet17, Ethernet3]}}}}",
      "{patch: [{sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet17,Ethernet19,Ethernet18,Ethernet20-24\"}}}}, "
      "{sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet17: true}}}, {sim/recirc: {hold: true}}, {sim/switch: {fap: "
      "{Fap0: {ports: \"L3Flood1,Ethernet2-8,Ethernet17\"}}}}, {sim/switch: {fap: {Fap2: {ports: "
      "\"L3Flood3,Ethernet18-24\"}}}}]}",
      settledRestart}},
    // Session M2 mirrors Port-Channel3 both ways, and its member Ethernet20 moves to FAP port 10 of Fap1, which holds
    // no other TX source; Ethernet20 leaves Fap1 while no agent runs. The place keeps M2's TX profile, which no port
    // sends with, and Fap1's map of TX profiles leads nothing there: the parity report leaves the map as the fault
    // leaves it. Ethernet20 coming back to the place over a spoilt map writes both, as a start writes them.
    {"TxProfileMapSpoiltOverAPlaceThatNoPortSendsFrom",
     "Jericho2",
     {"{patch: {mirroring/config: {session: {M2: {id: 2, targetIntf: [Cpu, Ethernet3], srcIntf: {Port-Channel3: "
      "{direction: 0}}}}}}}",
      "{patch: {sim/lag: {member: {Port-Channel3: [Ethernet20, Ethernet5]}}}}",
      "{patch: [{sim/switch: {fap: {Fap2: {ports: \"L3Flood3,Ethernet17-19,Ethernet21-24\"}}}}, {sim/switch: {fap: "
      "{Fap1: {ports: \"L3Flood2,Ethernet9-16,Ethernet20\"}}}}]}",
      "{restart: {sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet9-16\"}}}}}", settledRestart,
      "{patch: [{sim/chip/Fap1/TxMirrorProfileMapping: {\"0,0,0\": null}}, {sim/switch: {fap: {Fap1: {ports: "
      "\"L3Flood2,Ethernet9-16,Ethernet20\"}}}}]}",
      settledRestart}},
};

void PrintTo(const History& history, std::ostream* out) { *out << history.switchKind << " " << history.name; }

class RandomFaultHistories : public testing::TestWithParam<History> {};

TEST_P(RandomFaultHistories, TheAgentLivesThroughIt) {
  const History& history = GetParam();
  const auto kind = std::ranges::find(switchKinds, history.switchKind, &SwitchKind::name);
  ASSERT_NE(kind, switchKinds.end()) << history.switchKind;
  EXPECT_TRUE(playApart(*kind, history.steps).passed) << scenarioText(*kind, 0, history.steps);
}

INSTANTIATE_TEST_SUITE_P(, RandomFaultHistories, testing::ValuesIn(histories),
                         [](const testing::TestParamInfo<History>& info) {
                           return info.param.switchKind + "_" + info.param.name;
                         });

/// A history that the oracle judges, played on a Jericho2 switch, with what it must find: the agent's own output, or
/// that output as the test writes it over, as an agent at fault would leave it.
struct Judged {
  std::string name;
  std::vector<std::string> steps;
  bool passes;
};

/// The accelerator runs, and leaves to software the extended switch and BGP gateway data, which its capabilities do not
/// give.
const std::string acceleratorLeavesTwo =
    "{patch: {sflow/config: {extensionSwitch: true, extensionBgp: true},"
    " hardware/sflowAccel/runnability: {runnable: true}}}";
const std::string gatewayDataGoes = "{sflow/config: {extensionBgp: false}}";
const std::string acceleratorStops = "{hardware/sflowAccel/runnability: {runnable: false}}";
/// The list as a reporter that takes nothing away leaves it once the gateway data goes.
const std::string gatewayDataStaysListed = "{hardware/sflowAccel/status/duve: {inactiveFeature: [0, 2]}}";
/// The list as something that takes the gateway data away while the accelerator is stopped leaves it.
const std::string switchDataListedAlone = "{hardware/sflowAccel/status/duve: {inactiveFeature: [0]}}";
const std::string settles = "{wait: 30}";
/// While no agent runs, port 6343 loses its session, as a start at fault would drop it, and a collector of port 6300
/// comes: the start gives 6300 session 1 and 6343 session 2.
const std::string restartLosesSession =
    "{restart: {hardware/duve/sflowAccel/sflowPPMapping: {ahsUdpSessionsMapping: {6343: null}},"
    " sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c0: {ip: 10.0.0.8, port: 6300}}}}}}}";

std::string patch(const std::vector<std::string>& maps) {
  return fmt::format("{{patch: [{}]}}", fmt::join(maps, ", "));
}

/// The accelerator serves the default VRF's collectors on ports 6343 and 6344, sessions 1 and 2; the first goes, and
/// a new agent address hands the second over again, which gives up session 2 and takes 1, the lowest free.
const std::vector<std::string> collectorHandedOver{
    patch({"{hardware/sflowAccel/runnability: {runnable: true},"
           " sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c2: {ip: 10.0.0.9, port: 6344}}}}}}"}),
    patch({"{sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1: null}}}}}"}),
    patch({"{sflow/status: {sflowVrfStatus: {default: {agentIpAddr: 10.2.2.2}}}}"})};

std::string postcardBinding(const std::string& intf, const std::string& policy) {
  return fmt::format("{{patch: {{postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}}}}}", intf, policy);
}

/// p4 stands on Ethernet9 alone, which a port list moves to another FAP's TCAM while the TCAM service refuses: the
/// policy stands on none of its interfaces. Once the service heals, Ethernet3 comes to it and is installed, and
/// Ethernet9 stays refused until a restart, as an interface refused when it came does.
const std::vector<std::string> movedPortRefusedAlone{
    postcardBinding("Ethernet9", "p4"),
    "{patch: {sim/tcamService: {fail: true}}}",
    "{patch: [{sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-8,Ethernet9\"}}}},"
    " {sim/switch: {fap: {Fap1: {ports: \"L3Flood2,Ethernet10-16\"}}}}]}",
    "{patch: {sim/tcamService: {fail: false}}}",
    postcardBinding("Ethernet3", "p4"),
    settledRestart};

/// p4 stands on Ethernet9; Ethernet3 is refused when it comes, and Ethernet9 goes, so the policy stands on none of its
/// interfaces; Ethernet5 is refused too. Once room comes back, Ethernet12 comes and is installed alone.
const std::vector<std::string> refusedLeftOnNone{
    postcardBinding("Ethernet9", "p4"),  "{patch: {sim/tcamService: {capacity: 0}}}",
    postcardBinding("Ethernet3", "p4"),  postcardBinding("Ethernet9", "null"),
    postcardBinding("Ethernet5", "p4"),  "{patch: {sim/tcamService: {capacity: null}}}",
    postcardBinding("Ethernet12", "p4"), settledRestart};

/// p4 stands on Ethernet9, and Ethernet3 is refused when it comes; Ethernet9 goes, and the answer to its removal says
/// success while the policy stands on none of its interfaces, with the snoop path of its copies off. Once room comes
/// back, Ethernet3 stays refused until a restart, which installs it with the snoop path on.
const std::vector<std::string> refusedLeftAloneByRemoval{postcardBinding("Ethernet9", "p4"),
                                                         "{patch: {sim/tcamService: {capacity: 0}}}",
                                                         postcardBinding("Ethernet3", "p4"),
                                                         postcardBinding("Ethernet9", "null"),
                                                         "{patch: {sim/tcamService: {capacity: null}}}",
                                                         settledRestart};

/// p4 is bound to Ethernet9 while the TCAM service refuses: it is refused, and undone. The service heals, and the
/// policy stays refused until a restart, where a start of the same state installs it.
const std::vector<std::string> refusedWhileServiceFails{"{patch: {sim/tcamService: {fail: true}}}",
                                                        postcardBinding("Ethernet9", "p4"),
                                                        "{patch: {sim/tcamService: {fail: false}}}"};
/// The label that a start gives p4 stays bound to Ethernet9, as an agent that left the refused policy installed would
/// leave it: the copies of its rules would go on to the collector.
const std::string refusedLabelStays =
    "{patch: {hardware/duve/ipkgvLabel/config/mivoPostcard: {ipkgvType: 29, ipkgvConfig: {Ethernet9: 1}}}}";

/// The accelerator samples, and the datagram threshold changes to 2 samples, which waits for the engines' next
/// programming.
const std::vector<std::string> thresholdWaits{
    acceleratorSamples, "{wait: 80}",
    "{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 2, datagramTransmissionThresholdType: 1}}}"};

/// The accelerator samples, and stops 10 s after a restart, before the new agent has programmed the FAPs' profiles:
/// their entries keep the whole command that the agent before wrote.
const std::vector<std::string> profileLeftByEarlierAgent{acceleratorSamples, "{wait: 80}", "{restart: {}}",
                                                         "{wait: 10}", patch({acceleratorStops})};

/// Port-Channel2 samples into the Eventor port of Fap0, which owns its profile, and Fap0 moves to another slot: the LAG
/// takes Fap1's profile, and the settled restart gives it Fap0's again. Both profiles sample, as every accelerated
/// profile samples, at the accelerator's rate.
const std::vector<std::string> lagProfileOwnerMoves{
    "{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null},"
    " hardware/sflowAccel/hwConfig: {sampleRate: 1000}, sflow/hwconfigdir/sflow: {runIntf: {Port-Channel2: 2}},"
    " sim/lag: {member: {Port-Channel2: [Ethernet3, Ethernet11]}}}}",
    "{wait: 80}", "{patch: {sim/switch: {fap: {Fap0: {slot: Linecard2}}}}}", "{wait: 80}"};

/// Port-Channel2 is sampled first and takes the first FAP's profile, then Port-Channel1 the second's; a start finds
/// Port-Channel1 first, and the settled restart gives the two LAGs each other's profiles, whose owners stay.
const std::vector<std::string> lagsComeInAnotherOrder{
    "{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null},"
    " hardware/sflowAccel/hwConfig: {sampleRate: 1000}, sflow/hwconfigdir/sflow: {runIntf: {Port-Channel2: 2}},"
    " sim/lag: {member: {Port-Channel1: [Ethernet4, Ethernet12], Port-Channel2: [Ethernet3, Ethernet11]}}}}",
    "{wait: 80}", "{patch: {sflow/hwconfigdir/sflow: {runIntf: {Port-Channel1: 2}}}}", "{wait: 80}"};

/// Ethernet17 is a tap port of groups N and L, and the vias of both go: it keeps its component id for when a via comes
/// back, where a start of the same state takes none.
const std::vector<std::string> viasOfTwoGroupsGo{
    "{patch: {tapagg/hwconfig: {tapPort: {Ethernet17: {tapNexthopGroup: {N: false, L: true}}}}}}", "{wait: 5}",
    "{patch: {sim/nexthopGroup: {group: {L: {via: []}, N: {via: []}}}}}", "{wait: 5}"};

const std::vector<Judged> judged{
    {"a running accelerator's list as a start lists it", {acceleratorLeavesTwo, patch({gatewayDataGoes})}, true},
    {"a running accelerator's list with a feature that is no longer configured",
     {acceleratorLeavesTwo, patch({gatewayDataGoes, gatewayDataStaysListed})},
     false},
    // A patch applies its changes in order: a stop keeps the list as it stood then.
    {"a stop after a feature goes, in one patch",
     {acceleratorLeavesTwo, patch({gatewayDataGoes, acceleratorStops}), settles, endingAsFresh},
     true},
    {"a stop after a feature goes, in one patch, that keeps it listed",
     {acceleratorLeavesTwo, patch({gatewayDataGoes, acceleratorStops, gatewayDataStaysListed}), settles, endingAsFresh},
     false},
    {"a stop before a feature goes, in one patch",
     {acceleratorLeavesTwo, patch({acceleratorStops, gatewayDataGoes}), settles, endingAsFresh},
     true},
    {"a stopped accelerator's list other than its stop left",
     {acceleratorLeavesTwo, patch({acceleratorStops}), patch({switchDataListedAlone}), settles, endingAsFresh},
     false},
    {"a collector port handed over again at run time, with the session that it takes then",
     after(collectorHandedOver, {settles, endingAsFresh}), true},
    {"a session in the mapping other than the one in the port's tunnels",
     after(collectorHandedOver,
           {patch({"{hardware/duve/sflowAccel/sflowPPMapping: {ahsUdpSessionsMapping: {6344: 2}}}"}), settles,
            endingAsFresh}),
     false},
    // The restart's patch stands for a start that numbers the port afresh where it must keep its session.
    {"a start that gives a kept port another session",
     after(collectorHandedOver,
           {"{restart: {hardware/duve/sflowAccel/sflowPPMapping: {ahsUdpSessionsMapping: {6344: 3}}}}", settles,
            endingAsFresh}),
     false},
    // A start keeps the session of every port that is still collected: one that a restart renumbers shows.
    {"a collector port's session that a restart loses",
     {acceleratorCollects, restartLosesSession, settles, endingAsFresh},
     false},
    // The restart's patch stands for a start that keeps 6343's session without reserving it: 6344, whose collector
    // comes meanwhile, takes it too, and both ports send on one session.
    {"a start that gives a new collector port the session that it keeps for another",
     {acceleratorCollects,
      "{restart: {hardware/duve/sflowAccel/sflowPPMapping: {ahsUdpSessionsMapping: {6344: 1}},"
      " sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c2: {ip: 10.0.0.9, port: 6344}}}}}}}",
      settles, endingAsFresh},
     false},
    // Ethernet4 comes back to core 0 as the Jericho3 FAP comes, but in a restart's patch: no operations of the
    // Jericho2 family run in that step, and the request stands for a start that asks on a FAP it does not manage.
    {"an in-LIF request on a FAP of a family that the start does not manage",
     {filteredSamplingOnCore1,
      "{restart: {sim/switch: {fap: {Fap0: {ports: \"L3Flood1,Ethernet1-8\"}, Fap1: {chip: BCM88860_A0}}},"
      " hardware/duve/tunnel/intfLifFeature/config/DuveMivo: {request: {\"Ethernet4,0,34\":"
      " {key: {intf: Ethernet4, tcamId: 0, featureType: 34}, policyId: 1}}}}}",
      settles, endingAsFresh},
     false},
    // A refused policy holds nothing where it is refused, however a start of the same state installs it.
    {"a refused policy, and a start that installs it", after(refusedWhileServiceFails, {settles, endingAsFresh}), true},
    {"a refused policy whose label stays bound",
     after(refusedWhileServiceFails, {refusedLabelStays, settles, endingAsFresh}), false},
    {"a refused policy whose label stays bound until a restart",
     after(refusedWhileServiceFails, {refusedLabelStays, settledRestart}), false},
    // A refusal that leaves a policy standing on none of its interfaces holds for each until a restart, or until
    // the policy is sent afresh.
    {"a port moved and refused, alone on its policy, that waits for a restart", movedPortRefusedAlone, true},
    {"interfaces refused while their policy stands on none, that wait for a restart", refusedLeftOnNone, true},
    {"an interface refused, left alone on its policy by a removal that says success, that waits for a restart",
     refusedLeftAloneByRemoval, true},
    // A tunnel's count grows by what its entry counts. The counter engine's status, as the agent reads it, loses the
    // counters of GRE termination, as an agent at fault that stopped reading them would: the count no longer grows.
    {"a tunnel's count, and a start of it", after(tunnelCounted, {settles, endingAsFresh}), true},
    {"a tunnel's count that no longer grows",
     after(tunnelCounted,
           {"{patch: {hardware/duve/system/counter/status: {enabledFeature: []}}}", settles, endingAsFresh}),
     false},
    // A reset zeroes the count, which grows again from 0 with the next request, on the run as after a restart. A
    // tunnel that goes takes its count with it at the next request, one behind the agent's clock too, and one that
    // resets. A request acts on the reset flag as it stands when its time changes.
    {"a tunnel's count reset before the settled restart",
     after(tunnelCounted, {patch({"{tapagg/cliconfig: {tapTunnelCounterReset: true}}",
                                  "{tapagg/cliconfig: {tapTunnelCounterUpdateRequestTime: 2001}}"}),
                           settledRestart}),
     true},
    {"a counted tunnel that goes, then requests behind the clock and with a reset",
     after(tunnelCounted,
           {"{patch: {tapagg/hwconfig: {tapPort: {Ethernet1: {greStrip: null, tapAllowedGreTunnel: null}}}}}",
            "{patch: {tapagg/cliconfig: {tapTunnelCounterUpdateRequestTime: 1001}}}",
            patch({"{tapagg/cliconfig: {tapTunnelCounterReset: true}}",
                   "{tapagg/cliconfig: {tapTunnelCounterUpdateRequestTime: 1002}}"}),
            settles, endingAsFresh}),
     true},
    // A row that a place leaves at a channel that no queue pair is led to is excused; one at the channel of a port
    // that nothing samples, Ethernet5's at core 1, as an agent at fault would leave it, is not.
    {"an IRE context row left at a channel that no queue pair is led to",
     after(egressRowLeftUnled, {settles, endingAsFresh}), true},
    {"an IRE context row beside it at the channel of a port that nothing samples",
     after(egressRowLeftUnled, {"{patch: {hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc: {entry: "
                                "{\"0,546,0,1\": \"0xd100\"}}}}",
                                settles, endingAsFresh}),
     false},
    // A share's mask counts where the share holds an entry of its FAP: one that a start changes there shows.
    {"a share's mask that a start changes over an entry",
     after(egressRowLeftUnled,
           {settledRestartWith(
               "{hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc: {entryMask: {0: \"0xf000\"}}}")}),
     false},
    // The bits of a TX profile left at a place that no port holds name another session after each start; where the
    // start writes other bits there, the place is compared as it stands.
    {"a TX profile left at a place that no port holds, whose bits a restart keeps",
     after(txProfileLeftBeforeRestart, {settledRestart}), true},
    // A restart takes a threshold that waited; before it, the builders hold what the engines were programmed for.
    {"a threshold that waits for the engines' next programming, which a restart is",
     after(thresholdWaits, {settledRestart}), true},
    {"a threshold that waits, where a builder holds a count that its programming did not give",
     after({acceleratorSamples, "{wait: 80}",
            "{patch: {sim/chip/Fap0/EventorEvpckHeaderStack: {\"0,0,0\": {evpckHeaderStackDestination: 5}}}}",
            thresholdWaits.back()},
           {settledRestart}),
     false},
    // What an earlier agent wrote of a profile that the start has not programmed again stays behind probability 0; one
    // that samples, as an agent at fault would leave it, is no leftover.
    {"a profile's command that an earlier agent left, behind probability 0",
     after(profileLeftByEarlierAgent, {settles, endingAsFresh}), true},
    {"a profile's command that an earlier agent left, which samples",
     after(profileLeftByEarlierAgent,
           {patch({"{sim/chip/Fap0/IhbSnifActProfile: {\"0,2,2\": {samplingProbability: 100}}}"}), settles,
            endingAsFresh}),
     false},
    {"a TX profile left at a place that no port holds, to which a start writes a profile of no session",
     after(txProfileLeftBeforeRestart,
           {settledRestartWith("{sim/chip/Fap0/TxLlMirrorProfile: {\"0,0,9\": {outPortMirrorProfile: 0x6db6db}}}")}),
     false},
    // Where a restart takes a LAG's profile out of use, and another into it, their rows are compared with what a
    // serving FAP's own profile holds: one that samples more rarely on a FAP, as an agent at fault would leave it,
    // shows.
    {"a LAG's profile that a restart gives another owner", after(lagProfileOwnerMoves, {settledRestart}), true},
    {"a LAG's profile, before a restart gives it another owner, that samples more rarely on one FAP",
     after(lagProfileOwnerMoves,
           {patch({"{sim/chip/Fap2/IhbSnifActProfile: {\"0,2,4\": {samplingProbability: 1}}}"}), settledRestart}),
     false},
    // Where a restart gives a LAG another profile, its members' statistics codes move from the one to the other; a
    // member whose code names neither, as an agent at fault would leave it, shows.
    {"two LAGs that a restart gives each other's profiles", after(lagsComeInAnotherOrder, {settledRestart}), true},
    {"a LAG's member whose code names neither profile, before a restart gives its LAG the other",
     after(lagsComeInAnotherOrder,
           {patch({"{sim/chip/Fap0/IppePinfoLlr: {\"0,0,5\": {defaultActionStatisticsCode: 20}}}"}), settledRestart}),
     false},
    // A source keeps its component id while it has two or more groups and no chosen via; a source of no group with an
    // id, as an agent at fault would leave it, shows.
    {"a tap port's component id kept while no group of its two has a via", after(viasOfTwoGroupsGo, {settledRestart}),
     true},
    {"a component id kept by a port that has no group",
     after(viasOfTwoGroupsGo, {patch({"{tapagg/hwconfig: {tapPort: {Ethernet18: {}}}}",
                                      "{hardware/duve/mivo: {sourceComponentIdMap: "
                                      "{Ethernet18: 7}}}"}),
                               settledRestart}),
     false},
};

TEST(RandomFaultOracle, JudgesEachHistory) {
  const auto kind = std::ranges::find(switchKinds, "Jericho2", &SwitchKind::name);
  ASSERT_NE(kind, switchKinds.end());
  for (const Judged& history : judged) {
    // A sequence's process carries on the failures of its parent: one history that is misjudged ends the test.
    ASSERT_EQ(playApart(*kind, history.steps, !history.passes).passed, history.passes) << history.name;
  }
}
}  // namespace
