#include "platform/nox/TapAggPortSms.h"

#include "platform/framework/ReactorPerEntry.h"

namespace Nox::NoxTapAgg {
namespace {

template <class Config, class Properties>
void copySettings(const Config& config, Properties& properties) {
  std::apply([&](auto... setting) { ((properties.*setting).is((config.*setting)()), ...); }, Properties::settings);
}

}  // namespace

template <class Config, class Properties>
void PortConfigSm::mirrorSettings(const Qel::Entities<Vorin::IntfId, Config>& configs,
                                  Qel::Entities<Vorin::IntfId, Properties>& properties) {
  const auto update = [&configs, &properties](Vorin::IntfId port) {
    const auto config = configs(port);
    if (!config) {
      properties.del(port);
      return;
    }
    // A new entry is filled first, so that no port is ever published with settings that it does not have.
    const auto entry = properties.has(port) ? properties(port) : std::make_shared<Properties>();
    copySettings(*config, *entry);
    properties.is(port, entry);
  };
  std::apply([&](auto... setting) { watchEntries(configs, update, setting...); }, Properties::settings);
  for (const Vorin::IntfId port : configs.keys()) {
    update(port);
  }
}

TapPortSm::TapPortSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo)
    : PortConfigSm(std::move(hwConfig), std::move(fwdInfo)) {
  mirrorSettings(hwConfig_->tapPort, fwdInfo_->tapPort);
  using Config = Bridging::Input::SwitchIntfConfig;
  watchEntries(hwConfig_->tapPort, &TapPortSm::handleGreStrip, &Config::greStrip, &Config::tapAllowedGreTunnel);
  for (const Vorin::IntfId port : hwConfig_->tapPort.keys()) {
    handleGreStrip(port);
  }
}

// The set is brought in line by its differences, so that each tunnel is reported once as it comes and goes.
void TapPortSm::handleGreStrip(Vorin::IntfId port) {
  const auto config = hwConfig_->tapPort(port);
  if (!config || !config->greStrip()) {
    fwdInfo_->tapGreStripTunnelMapDel(port);
    return;
  }
  auto entry = fwdInfo_->tapGreStripTunnelMap(port);
  if (!entry) {
    entry = std::make_shared<TapGreStripTunnelMap>();
    entry->intfIdIs(port);
    for (const Bridging::Input::TapTunnelGreInfo& tunnel : config->tapAllowedGreTunnel) {
      entry->tapAllowedGreTunnelIs(tunnel);
    }
    fwdInfo_->tapGreStripTunnelMapIs(port, entry);
    return;
  }
  for (const Bridging::Input::TapTunnelGreInfo& tunnel : entry->tapAllowedGreTunnel.keys()) {
    if (!config->tapAllowedGreTunnelHas(tunnel)) {
      entry->tapAllowedGreTunnelDel(tunnel);
    }
  }
  for (const Bridging::Input::TapTunnelGreInfo& tunnel : config->tapAllowedGreTunnel) {
    entry->tapAllowedGreTunnelIs(tunnel);
  }
}

ToolPortSm::ToolPortSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo)
    : PortConfigSm(std::move(hwConfig), std::move(fwdInfo)) {
  mirrorSettings(hwConfig_->toolPort, fwdInfo_->toolPort);
}

ToolGroupSm::ToolGroupSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo)
    : PortConfigSm(std::move(hwConfig), std::move(fwdInfo)) {
  watchEntries(hwConfig_->toolPort, &ToolGroupSm::handleToolPort, &Bridging::Input::ToolIntfConfig::toolGroup);
  for (const Vorin::IntfId port : hwConfig_->toolPort.keys()) {
    handleToolPort(port);
  }
}

void ToolGroupSm::handleToolPort(Vorin::IntfId port) {
  const auto config = hwConfig_->toolPort(port);
  if (const auto present = fwdInfo_->toolPortMap(port)) {
    for (const Pelto::String& group : present->group.keys()) {
      if (!config || !config->toolGroupHas(group)) {
        leave(port, group);
      }
    }
  }
  if (config) {
    for (const Pelto::String& group : config->toolGroup) {
      join(port, group);
    }
  }
}

void ToolGroupSm::join(Vorin::IntfId port, const Pelto::String& group) {
  fwdInfo_->toolPortMapIs(port)->groupIs(group, true);
  fwdInfo_->toolGroupMapIs(group)->toolPortIs(port, true);
}

void ToolGroupSm::leave(Vorin::IntfId port, const Pelto::String& group) {
  const auto groups = fwdInfo_->toolPortMap(port);
  groups->groupDel(group);
  if (groups->group.empty()) {
    fwdInfo_->toolPortMapDel(port);
  }
  const auto ports = fwdInfo_->toolGroupMap(group);
  ports->toolPortDel(port);
  if (ports->toolPort.empty()) {
    fwdInfo_->toolGroupMapDel(group);
  }
}

}  // namespace Nox::NoxTapAgg
