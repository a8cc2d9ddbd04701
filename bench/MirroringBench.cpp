// Mirroring on 10 Jericho2 FAPs of 200 ports: one session mirrors many ports in the RX direction to one target, and a
// further port becomes a source and stops being one. The hardware configuration is written directly, so the figures
// are the agent's alone.

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

constexpr int fapCount = 10;
constexpr int portsPerFap = 200;
constexpr int fewSources = 20;
constexpr int manySources = 2000;
using Bench::settleTime;

/// The n-th port of the switch, FAP by FAP.
Pelto::String port(int index) { return Qel::format("Ethernet{}/{}", index / portsPerFap + 1, index % portsPerFap + 1); }

Qel::Value rxSource() { return Qel::Value::map({{"direction", Qel::Value::number("1")}}); }

class MirroredSwitch {
 public:
  /// The last port is the target, the one before it comes and goes, and the first `sources` are the sources.
  explicit MirroredSwitch(int sources) : sw_(Bench::jericho2Switch(fapCount, portsPerFap)) {
    std::vector<Qel::Value::Member> ports;
    for (int source = 0; source < sources; ++source) {
      ports.emplace_back(port(source), rxSource());
    }
    patchSession(Qel::Value::map({{"id", Qel::Value::number("0")},
                                  {"targetIntf", Qel::Value::list({Qel::Value::text(port(target))})},
                                  {"srcIntf", Qel::Value::map(std::move(ports))}}));
    sw_.startAgent();
    sw_.loop().advance(settleTime);
  }

  void toggleSource(bool in) {
    patchSession(Qel::Value::map({{"srcIntf", Qel::Value::map({{port(toggled), in ? rxSource() : Qel::Value()}})}}));
  }

  /// The toggled port's mirror profile, read back from its chip.
  bool programmed(bool in) {
    const Qel::Value entries =
        sw_.inspector().read(Qel::format("sim/chip/Fap{}/IhpLlMirrorProfile", toggled / portsPerFap));
    const Qel::Value* entry =
        entries.find(Qel::format("{},0,{}", (toggled % portsPerFap) % 2, toggled % portsPerFap + 1));
    return (entry != nullptr) == in;
  }

 private:
  static constexpr int target = fapCount * portsPerFap - 1;
  static constexpr int toggled = target - 1;

  void patchSession(Qel::Value session) {
    sw_.inspector().patch("mirroring/hwconfig",
                          Qel::Value::map({{"session", Qel::Value::map({{"s", std::move(session)}})}}));
    sw_.loop().settle();
  }

  Sim::Switch sw_;
};

void mirrorSourceComesAndGoes(Bench::State& state) {
  MirroredSwitch sw(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sw.toggleSource(true);
    sw.toggleSource(false);
  }
  sw.toggleSource(true);
  if (!sw.programmed(true)) {
    state.SkipWithError("the source did not reach its chip");
  }
}
const Bench::Side side("mirrorSourceComesAndGoes", mirrorSourceComesAndGoes, {fewSources, manySources});

// The same instructions among 2,000 sources as among 20 but for 5 %; the margin is for the cache misses of the larger
// session, which each pair of turns refills once each way: 1.07 to 1.25 found, quiet or loaded. A change that walks
// every source of the session once comes out at 2.5 or more.
const Bench::Ratio ratios[] = {
    {"One RX source comes and goes, among 2,000 over among 20", Qel::format("mirrorSourceComesAndGoes/{}", manySources),
     Qel::format("mirrorSourceComesAndGoes/{}", fewSources), 1.5},
};

}  // namespace
