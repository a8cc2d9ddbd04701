#pragma once

#include "DuveMivo/tap/hardware/EntryHooks.h"
#include "platform/entities/Interface.h"

namespace TapAgg {
struct CliConfig;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// Publishes the TAP tunnels in `MivoStatus.tapTunnel`: the tunnel interfaces that name a tap group, a raw tap
/// interface or a tap member, each as its own configuration. A configuration is decided when one of those three
/// changes, and all of them again when the command line's mode does.
class TapAggTunnelSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<MivoStatus> duveMivoStatus;
    Pelto::Ptr<const Interface::TunnelIntfConfigDir> tunnelIntfConfigDir;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;

    QEL_FIELDS(duveMivoStatus, tunnelIntfConfigDir, tapAggCliConfig);
  };

  explicit TapAggTunnelSm(Inputs inputs);

 private:
  void handleMode();
  void handleTunnelIntf(Vorin::IntfId intfId);

  const Inputs in_;
  EntryReactors<Vorin::IntfId, Interface::TunnelIntfConfig> intfConfig_{*this};
};

}  // namespace Hardware::Duve::Mivo
