#pragma once

#include "bench/Bench.h"
#include "sim/Switch.h"

namespace Bench {

/// The switches that the benchmarks at scale build: 16 Jericho2 FAPs, which share the ports evenly.
inline constexpr int fapCount = 16;
inline constexpr int smallSwitch = 128;
inline constexpr int largeSwitch = 2048;
/// Long enough for every peer to answer and for the agent's timers to have run once.
inline constexpr Qel::Seconds settleTime{3};
/// Long enough, with accelerated sFlow, for the Eventor engines to be programmed (75 s after their FAPs are enrolled)
/// and the sampled LAGs to be given their FAPs' profiles (0.5 s after that).
inline constexpr Qel::Seconds eventorSettleTime{77};

/// `faps` Jericho2 FAPs of `portsPerFap` ports each, named Fap0 on, with the ports EthernetN/1 on of FAP N - 1.
Sim::SwitchConfig jericho2Switch(int faps, int portsPerFap);
inline Sim::SwitchConfig jericho2Switch(int ports) { return jericho2Switch(fapCount, ports / fapCount); }

/// The features that a site switch can be configured with. A feature added to the agent gets a flag here, its share of
/// the layout, its part of `SiteSwitch::configure` and its change.
enum Feature : unsigned {
  tap = 1U << 0,
  mirroring = 1U << 1,
  softwareSflow = 1U << 2,
  postcard = 1U << 3,
  mvGre = 1U << 4,
  tapTunnels = 1U << 5,
  egressSflow = 1U << 7,
  acceleratedSflow = 1U << 8,
  everyFeature = tap | mirroring | softwareSflow | postcard | mvGre | tapTunnels | egressSflow | acceleratedSflow,
  /// Not a feature but a layout: TAP's tap and tool ports take half of every FAP's ports each, as TAP alone runs.
  tapOnEveryPort = 1U << 6,
};

/// Which port of each FAP carries what, by the index of the port on its FAP. TAP takes the first half of each FAP, a
/// quarter each for tap and tool ports, mirroring the third quarter and sFlow the last: software sFlow on the first
/// half of the FAPs, the first half of each one's sFlow ports sampled in egress too, and accelerated sFlow on the
/// second half, in a slot of its own, whose last port sends the Eventor engine's datagrams. The last other sFlow port
/// of each FAP is the member of a sampled LAG. Postcard policies are bound to the first two ports of the third and of
/// the last quarter. With `tapOnEveryPort`, TAP takes them all.
struct SiteLayout {
  SiteLayout(int ports, unsigned features);

  static Pelto::String port(int fap, int index) { return Qel::format("Ethernet{}/{}", fap + 1, index + 1); }
  std::size_t groupCount() const { return toolPorts.size() / portsPerGroup; }
  static Pelto::String groupName(std::size_t group) { return Qel::format("g{}", group); }

  static constexpr std::size_t portsPerGroup = 4;
  int portsPerFap;
  /// Tap port n feeds group n / 4, and tool port n is in it.
  std::vector<Pelto::String> tapPorts;
  std::vector<Pelto::String> toolPorts;
  /// Each mirror session's target, by session; the LAG session's is the member of a LAG, the GRE session's a tunnel.
  std::vector<Pelto::String> mirrorTargets;
  /// The ports that port mirroring watches, each the source of one session in turn.
  std::vector<Pelto::String> mirrorSources;
  std::vector<Pelto::String> sampledPorts;
  /// The first half of each FAP's sampled ports, sampled in egress too.
  std::vector<Pelto::String> egressSampledPorts;
  /// The ports that accelerated sFlow samples, on the FAPs from `firstAcceleratedFap` on.
  std::vector<Pelto::String> acceleratedPorts;
  /// By FAP from `firstAcceleratedFap` on.
  std::vector<Pelto::String> eventorPorts;
  /// The member of each sampled LAG, by LAG, one on each FAP.
  std::vector<Pelto::String> sampledLagMembers;
  static Pelto::String sampledLagName(std::size_t lag) { return Qel::format("Port-Channel{}", lag + 101); }
  static constexpr int firstAcceleratedFap = fapCount / 2;
  /// Bound to two policies in turn.
  std::vector<Pelto::String> postcardPorts;
};

/// A switch configured as a site runs it, before the agent starts: the features chosen, each at its share of the
/// ports. Every change that it makes is undone by the one with the opposite flag.
class SiteSwitch {
 public:
  SiteSwitch(int ports, unsigned features);

  void start();
  void restart();
  /// The last FAP leaves, and comes back once the agent has settled without it.
  void lastFapLeavesAndReturns();

  /// Moves the first tap port to the second group, or back.
  void moveTapPort(bool away);
  /// Adds the first tool port to the second group, or takes it out again.
  void toolPortJoins(bool joins);
  /// The first RX source of the fourth session stops being one, or is one again.
  void mirrorSourceLeaves(bool leaves);
  /// The first sampled port stops being sampled, or is sampled again.
  void sampledPortLeaves(bool leaves);
  /// The first port sampled in egress stops being sampled there, or is sampled again.
  void egressSampledPortLeaves(bool leaves);
  /// The first postcard port is bound to the second policy instead of the first, or back.
  void postcardPortRebound(bool rebound);
  /// A further tap port becomes a member of the first tap tunnel, or stops being one.
  void tapTunnelMemberJoins(bool joins);
  /// The last collector moves from VRF default to VRF mgmt, or back.
  void collectorMovesVrf(bool moved);
  /// The first MvGre mapping takes another VLAN, or its own again.
  void mvGreMappingChanges(bool changed);

  /// The chip layer reports a parity error in block `block` of the last FAP, and the agent writes again what it keeps
  /// there.
  void parityReported(int block);

  /// One count of what the switch holds of its configuration: a chip table's entries on one FAP, or a record's
  /// members. `least` is what a start that reaches the chips at all holds of the features configured, 0 where that
  /// says nothing.
  struct Held {
    Pelto::String what;
    std::size_t count;
    std::size_t least;
  };
  std::vector<Held> held();
  /// The counts of `held` that are below their least; empty once the configuration has reached the chips at all.
  Pelto::String missing();

  const SiteLayout& layout() const { return layout_; }
  int ports() const { return layout_.portsPerFap * fapCount; }
  unsigned features() const { return features_; }
  Sim::Switch& sw() { return sw_; }

  static constexpr int mirrorSessions = 15;
  static constexpr int tapTunnelCount = 4;
  static constexpr int mvGreMappings = 1000;
  static constexpr int collectors = 7;

 private:
  void configure();
  void patch(const Pelto::String& path, Qel::Value change);
  /// The member of the top map of the YAML text `yaml`, each a path and its patch.
  void patchYaml(const Pelto::String& yaml);
  Qel::Value tapTunnel(int tunnel, bool withExtraMember) const;
  /// The hardware of FAP `fap`, with its L3 flood port and Eventor port where accelerated sFlow runs.
  Sim::FapConfig fapConfig(int fap) const;
  Sim::SwitchConfig switchConfig() const;
  /// How long a start or a FAP's return takes to settle with the features configured.
  Qel::Seconds settling() const;

  unsigned features_;
  SiteLayout layout_;
  Sim::Switch sw_;
};

/// Skips the benchmark, of either kind, naming what of the switch's configuration has not reached the chips at all.
template <class State>
void checkProgrammed(State& state, SiteSwitch& sw) {
  if (const Pelto::String missing = sw.missing(); !missing.empty()) {
    state.SkipWithError(Qel::format("not programmed: {}", missing).c_str());
  }
}

/// Holds a side's switch to what a start of its configuration writes: every count of `SiteSwitch::held`, after the
/// side's setup and after its last turn, must be what a switch of the same configuration holds once started afresh in
/// the side's own process. A floor lets a switch that lacks an entry pass: FAP 0's sniff actions of the large switch
/// are 84, of which the sessions alone promise 15. The start is made once the turns are over, for the heap that it
/// frees would otherwise take in what the turns allocate.
class Programmed {
 public:
  static constexpr const char* afterSetup = "after its setup";
  static constexpr const char* afterLastTurn = "after its last turn";

  /// Counts what `sw` holds now, and fails the side at once where `checkProgrammed` would. `when` names the moment; a
  /// count of a moment already counted replaces it.
  void record(State& state, SiteSwitch& sw, const char* when);
  /// Starts a switch of the configuration counted, and fails the side with each count of each moment that differs.
  /// The side's own switch must be gone by then: a process runs one switch at a time.
  void check(State& state);

 private:
  struct Record {
    Pelto::String when;
    std::vector<SiteSwitch::Held> held;
  };
  int ports_ = 0;
  unsigned features_ = 0;
  std::vector<Record> records_;
};

/// Builds a switch of `state.range(0)` ports with `features`, has `setUp` bring it up and `turns` run the side's loop
/// on it, and holds it to a start after each of the two (`Programmed`).
void timeOnSwitch(State& state, unsigned features, const std::function<void(SiteSwitch&)>& turns,
                  const std::function<void(SiteSwitch&)>& setUp = &SiteSwitch::start);
/// The benchmarks that each configuration runs, on a switch of `state.range(0)` ports with `features`: a cold start,
/// built beforehand and unmeasured; a restart; and one change each iteration, the next undoing it.
void timeColdStarts(State& state, unsigned features);
void timeRestarts(State& state, unsigned features);
using Change = void (SiteSwitch::*)(bool);
void timeChanges(State& state, unsigned features, Change change);
/// The large switch with `features` in a process of its own, for `measureMemory`: its peak memory, and the heap that
/// 10,000 changes leave behind, which cycle over `cycle`, each change made and undone.
void measureLargeSwitchMemory(benchmark::State& state, unsigned features, std::vector<Change> cycle);

}  // namespace Bench
