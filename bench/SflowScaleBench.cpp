// Software sFlow on 16 Jericho2 FAPs, small and large: every port is sampled. The switch and its configuration exist
// before the agent starts.

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

using Bench::fapCount;
using Bench::largeSwitch;
using Bench::settleTime;
using Bench::smallSwitch;

/// A switch whose every port is sampled in software, with the agent running.
class SampledSwitch {
 public:
  explicit SampledSwitch(int ports) : sw_(Bench::jericho2Switch(ports)) {
    std::vector<Qel::Value::Member> runIntf;
    for (int fap = 0; fap < fapCount; ++fap) {
      for (int port = 0; port < ports / fapCount; ++port) {
        runIntf.emplace_back(Qel::format("Ethernet{}/{}", fap + 1, port + 1), Qel::Value::number("2"));
      }
    }
    sw_.inspector().patch("sflow/hwconfigdir/sflow",
                          Qel::Value::map({{"enabled", Qel::Value::boolean(true)},
                                           {"sampleRate", Qel::Value::number("1000")},
                                           {"runIntf", Qel::Value::map(std::move(runIntf))}}));
    sw_.loop().settle();
    sw_.startAgent();
    sw_.loop().advance(settleTime);
  }

  /// The first port goes from software sampling to filtered sampling, or back.
  void firstPortFiltered(bool filtered) {
    sw_.inspector().patch(
        "sflow/hwconfigdir/sflow",
        Qel::Value::map({{"runIntf", Qel::Value::map({{"Ethernet1/1", Qel::Value::number(filtered ? "1" : "2")}})}}));
    sw_.loop().settle();
  }

  /// Whether the last port carries its code, so that the start reached the chips.
  bool programmed() {
    const Qel::Value table = sw_.inspector().read("hardware/duve/shared-table/PinfoLlr/DuveMivoActionStat");
    const Qel::Value* entries = table.find("entry");
    return entries && entries->isMap() && !entries->asMap().empty();
  }

 private:
  Sim::Switch sw_;
};

void sflowRunIntfChanges(Bench::State& state) {
  SampledSwitch sw(static_cast<int>(state.range(0)));
  bool filtered = false;
  for (auto _ : state) {
    sw.firstPortFiltered(filtered = !filtered);
  }
  if (!sw.programmed()) {
    state.SkipWithError("no port has its statistics code");
  }
}
const Bench::Side side("sflowRunIntfChanges", sflowRunIntfChanges, {smallSwitch, largeSwitch});

const Bench::Ratio ratios[] = {
    {"One runIntf change of sFlow, 2,048 sampled ports over 128", Qel::format("sflowRunIntfChanges/{}", largeSwitch),
     Qel::format("sflowRunIntfChanges/{}", smallSwitch), 2},
};

}  // namespace
