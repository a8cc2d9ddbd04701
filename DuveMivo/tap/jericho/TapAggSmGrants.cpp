#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/jericho/TapAggSmNested.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Trace.h"

// The recirculation ports that the tap ports are granted, published in `MivoStatus`.

QEL_TRACE_FACILITY("DuveMivoTapAggSm");

namespace Hardware::Duve::Mivo {

using Recirculation::Grant;
using Recirculation::GrantDir;

namespace {

/// What a tap port holds while its grant is refused: a port of no place, unlike the default of a port that holds none.
constexpr RecircPort refusedRecircPort{FapId(0), FapPortId(0), LocalCoreId(0)};

}  // namespace

/// Takes one grant whenever its version changes.
class TapAggSm::NestedSm_GrantDir::NestedSm_Grant : public Qel::Reactor {
 public:
  NestedSm_Grant(NestedSm_GrantDir& dir, Pelto::Ptr<const Grant> grant) : dir_(dir) { point(std::move(grant)); }

  const Pelto::Ptr<const Grant>& grant() const { return grant_; }

  void point(Pelto::Ptr<const Grant> grant) {
    unwatchAll();
    grant_ = std::move(grant);
    watch(grant_->version, [this] { handle(); });
  }
  void handle() { dir_.sm_.handleRecircPortGrantVersion(*dir_.dir_, *grant_); }

 private:
  NestedSm_GrantDir& dir_;
  Pelto::Ptr<const Grant> grant_;
};

TapAggSm::NestedSm_GrantDir::NestedSm_GrantDir(TapAggSm& sm, Pelto::Ptr<const GrantDir> dir)
    : sm_(sm), dir_(std::move(dir)) {
  track();
}

TapAggSm::NestedSm_GrantDir::Hooks TapAggSm::NestedSm_GrantDir::hooks(TapAggSm& sm) {
  return {
      .create = [&sm](const Pelto::String&,
                      const Pelto::Ptr<const GrantDir>& dir) { return std::make_shared<NestedSm_GrantDir>(sm, dir); },
      .repoint = [](NestedSm_GrantDir& reactor, const Pelto::Ptr<const GrantDir>& dir) { reactor.point(dir); },
      .retire = [](const Pelto::String&, NestedSm_GrantDir& reactor) { reactor.withdrawAll(); },
  };
}

// A new grant is taken when its version next changes; a grant object that replaces another is taken at once.
void TapAggSm::NestedSm_GrantDir::track() {
  grant_.track(dir_->grant, {
                                .create =
                                    [this](const Pelto::String&, const Pelto::Ptr<const Grant>& grant) {
                                      return std::make_shared<NestedSm_Grant>(*this, grant);
                                    },
                                .repoint =
                                    [](NestedSm_Grant& reactor, const Pelto::Ptr<const Grant>& grant) {
                                      reactor.point(grant);
                                      reactor.handle();
                                    },
                                .retire = [this](const Pelto::String& name,
                                                 NestedSm_Grant&) { sm_.handleRecircPortGrantRemove(name); },
                            });
}

void TapAggSm::NestedSm_GrantDir::point(const Pelto::Ptr<const GrantDir>& dir) {
  for (const auto& reactor : grant_.reactors()) {
    if (!dir->grantHas(reactor->grant()->name())) {
      sm_.handleRecircPortGrantRemove(reactor->grant()->name());
    }
  }
  dir_ = dir;
  track();
  handleAll();
}

void TapAggSm::NestedSm_GrantDir::withdrawAll() {
  for (const auto& reactor : grant_.reactors()) {
    sm_.handleRecircPortGrantRemove(reactor->grant()->name());
  }
}

void TapAggSm::NestedSm_GrantDir::handleAll() {
  for (const auto& reactor : grant_.reactors()) {
    TRACE(9, "handleRecircPortGrants: reprocessing grant for {}", reactor->grant()->name());
    reactor->handle();
  }
}

// A grant that went while no machine followed the directory (the agent down, or waiting on the standby role) left
// its port mapped to the tap port; this machine maps only what is granted now, as a start on a fresh switch does.
void TapAggSm::handleRecircPortGrants() {
  TRACE(9, "handleRecircPortGrants");
  const Pelto::String& client = own_.recircPortRequest->name();
  if (const auto dir = grantDir_(client)) {
    dir->handleAll();
  }
  const auto grants = own_.recircPortClientGrantDir->client(client);
  for (const auto& [port, intf] : std::map(status_.recircPortMap())) {
    if (!grants || !grants->grantHas(intf.stringValue())) {
      handleRecircPortGrantRemove(intf.stringValue());
    }
  }
}

// A grant without ports has failed. The tap port keeps no entry of a port that it was granted before.
void TapAggSm::handleRecircPortGrantVersion(const GrantDir& grantDir, const Grant& grant) {
  TRACE(9, "handleRecircPortGrantVersion: {} {} success: {} version: {}", grantDir.name(), grant.name(),
        grant.success(), grant.version());
  if (grantDir.name() != own_.recircPortRequest->name()) {
    return;
  }
  RecircPort port = refusedRecircPort;
  if (grant.success() && !grant.recircPort.empty()) {
    port = grant.recircPort.begin()->first;
  }
  const auto intf = Vorin::IntfId::parse(grant.name());
  const auto entry = intf ? status_.tapPort(*intf) : nullptr;
  if (!entry) {
    return;
  }
  entry->recircPortIs(port);
  for (const auto& [mapped, tapPort] : std::map(status_.recircPortMap())) {
    if (tapPort == *intf && !(port.valid() && mapped == port)) {
      status_.recircPortMapDel(mapped);
    }
  }
  if (port.valid()) {
    status_.recircPortMapIs(port, *intf);
  }
}

// A refused grant maps no port, but its tap port holds the refusal until the grant goes: then it holds none, as a port
// that never asked.
void TapAggSm::handleRecircPortGrantRemove(const Pelto::String& name) {
  TRACE(9, "handleRecircPortGrantRemove: {}", name);
  for (const auto& [port, intf] : status_.recircPortMap) {
    if (intf.stringValue() == name) {
      const Vorin::IntfId tap = intf;
      const RecircPort granted = port;
      status_.recircPortMapDel(granted);
      if (const auto entry = status_.tapPort(tap)) {
        entry->recircPortIs(RecircPort());
      }
      return;
    }
  }
  const auto intf = Vorin::IntfId::parse(name);
  const auto entry = intf ? status_.tapPort(*intf) : nullptr;
  if (entry && entry->recircPort() == refusedRecircPort) {
    entry->recircPortIs(RecircPort());
  }
}

}  // namespace Hardware::Duve::Mivo
