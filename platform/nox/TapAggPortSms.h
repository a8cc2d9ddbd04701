#pragma once

#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Reactor.h"

// The machines that derive the ports and tool groups of the forwarding information from the TAP configuration. Each has
// taken in all that is configured when its constructor returns, and follows every later change at once.

namespace Nox::NoxTapAgg {

/// What the three have in common.
class PortConfigSm : public Qel::Reactor {
 protected:
  PortConfigSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo)
      : hwConfig_(std::move(hwConfig)), fwdInfo_(std::move(fwdInfo)) {}

  /// Keeps an entry of `properties` with the settings of each entry of `configs`.
  template <class Config, class Properties>
  void mirrorSettings(const Qel::Entities<Vorin::IntfId, Config>& configs,
                      Qel::Entities<Vorin::IntfId, Properties>& properties);

  const Pelto::Ptr<const TapAgg::HwConfig> hwConfig_;
  const Pelto::Ptr<ForwardingInformation> fwdInfo_;
};

/// Writes `tapPort`, and `tapGreStripTunnelMap` for the tap ports whose `greStrip` is set.
class TapPortSm : public PortConfigSm {
 public:
  TapPortSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo);

 private:
  void handleGreStrip(Vorin::IntfId port);
};

/// Writes `toolPort`.
class ToolPortSm : public PortConfigSm {
 public:
  ToolPortSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo);
};

/// Writes `toolGroupMap` and `toolPortMap`, whose entries last as long as they hold a membership.
class ToolGroupSm : public PortConfigSm {
 public:
  ToolGroupSm(Pelto::Ptr<const TapAgg::HwConfig> hwConfig, Pelto::Ptr<ForwardingInformation> fwdInfo);

 private:
  void handleToolPort(Vorin::IntfId port);
  void join(Vorin::IntfId port, const Pelto::String& group);
  void leave(Vorin::IntfId port, const Pelto::String& group);
};

}  // namespace Nox::NoxTapAgg
