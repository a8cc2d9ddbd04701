#include "bench/Bench.h"
#include "platform/duve/ConsistentDuveStatusSm.h"
#include "platform/duve/DuvePortMap.h"
#include "platform/duve/ScsdHelperSm.h"
#include "platform/framework/Process.h"
#include "sim/LagPeer.h"
#include "sim/Switch.h"

namespace {

using namespace Hardware::Duve;

constexpr int portsPerFap = 128;

Sim::SwitchConfig hardwareOf(const Bench::State& state) {
  Sim::SwitchConfig config;
  for (int fap = 0; fap < state.range(0) / portsPerFap; ++fap) {
    const auto ports = Sim::PortList::parse(Qel::format("Ethernet{}/1-{}", fap + 1, portsPerFap));
    config.faps.push_back({Qel::format("Fap{}", fap), {Hardware::BCM88850_A0}, ports.value()});
  }
  return config;
}

/// What an agent keeps of the ports and LAGs: the consistent status, the common data and the port data, in an agent
/// process of its own, where the common data's helper registers the order in which it keeps the LAG maps.
class PortView {
 public:
  explicit PortView(Sim::Switch& sw)
      : copySm_(sw.entity<Status>(statusPath), status_),
        commonDataSm_(status_, sw.entity<Hardware::DuveLag::Status>(Hardware::DuveLag::statusPath),
                      std::make_shared<CsdHelper::DuveCommonSmData>()),
        portMapSm_(status_, helper_->fapPortData(), helper_->changedFapPortData(), helper_, coprocessors_) {
    coprocessors_->fapmaskIs(SchanAccel::Fapmask::allFaps());
    sw.loop().settle();
  }

 private:
  AgentBase::Process process_;
  Pelto::Ptr<Status> status_ = std::make_shared<Status>();
  Pelto::Ptr<SchanAccel::CoprocessorStatus> coprocessors_ = std::make_shared<SchanAccel::CoprocessorStatus>();
  Pelto::Ptr<DuvePortMapHelper> helper_ =
      std::make_shared<DuvePortMapHelper>(std::make_shared<FapPortData>(), std::make_shared<FapPortData>());
  ConsistentDuveStatusSm copySm_;
  CsdHelper::ScsdHelperSm commonDataSm_;
  DuvePortMapCopSm portMapSm_;
};

void portViewStartUp(Bench::State& state) {
  Sim::Switch sw(hardwareOf(state));
  for (auto _ : state) {
    const PortView view(sw);
  }
}

void portAndLagMemberFlap(Bench::State& state) {
  Sim::Switch sw(hardwareOf(state));
  const PortView view(sw);
  const auto status = sw.entity<Status>(statusPath);
  const auto lags = sw.entity<Sim::LagKnobs>("sim/lag");
  const Vorin::IntfId lag("Port-Channel1");
  const Vorin::IntfId port("Ethernet2/7");
  const SystemPhyPortId systemPort = status->systemPhyPortId(port);
  state.counters["faps"] = static_cast<double>(state.range(0) / portsPerFap);
  const Bench::CountAllocations<Bench::State> count(state);
  for (auto _ : state) {
    lags->memberIs(lag, {});
    status->systemPhyPortIdDel(port);
    sw.loop().settle();
    status->systemPhyPortIdIs(port, systemPort);
    lags->memberIs(lag, {port});
    sw.loop().settle();
  }
}

const Bench::Side sides[] = {{"portViewStartUp", portViewStartUp, {256, 2048}},
                             {"portAndLagMemberFlap", portAndLagMemberFlap, {256, 2048}}};

const Bench::Ratio ratios[] = {
    {"taking in the port map: 2,048 ports / 256", "portViewStartUp/2048", "portViewStartUp/256", 16},
    {"one port and LAG member coming and going: 2,048 ports / 256", "portAndLagMemberFlap/2048",
     "portAndLagMemberFlap/256", 2},
};

// A port's change and a LAG member's touch the port's own place and the LAG's members, and nothing that the port view
// keeps for each FAP: the large switch allocates what the small one does, and anything built over every FAP in each
// change allocates at least once more for each FAP.
const Bench::Increment increments[] = {
    {"one port and LAG member coming and going: allocations for each FAP more, 2,048 ports over 256",
     "portAndLagMemberFlap/2048", "portAndLagMemberFlap/256", "allocations", "faps", 0.5},
};

}  // namespace
