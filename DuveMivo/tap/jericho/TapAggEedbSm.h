#pragma once

#include "platform/entities/EgressResource.h"
#include "platform/entities/VaveZirUze.h"
#include "platform/framework/Reactor.h"

namespace TapAgg {
struct HwConfig;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class TapAggGroupComponentHelper;
class TapAggHelper;
struct TapAggTunnelStatus;

/// Gives every tool port of the TAP configuration an egress encapsulation of its own, from the service that hands them
/// out, and publishes its outlif in `MivoStatus`. Once a tool port has one, the group component helper takes it in.
class TapAggEedbSm : public Qel::Reactor {
 public:
  static constexpr const char* eedbClientName = "tap-aggregation";

  struct Inputs {
    TapAggHelper* parentHelper = nullptr;
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<TapAggGroupComponentHelper> groupCompHelper;
    Pelto::Ptr<L3EgressResource::Config> eedbTapAggConfig;
    Pelto::Ptr<const L3EgressResource::Status> eedbTapAggStatus;
    Pelto::Ptr<const TapAgg::HwConfig> tapAggConfig;

    QEL_FIELDS(parentHelper, smcd, groupCompHelper, eedbTapAggConfig, eedbTapAggStatus, tapAggConfig);
  };

  /// The key of a tool port: the same but for the interface.
  static ArpKey arpKey(Vorin::IntfId toolPort) { return ArpKey{.intf = toolPort}; }

  explicit TapAggEedbSm(Inputs inputs);
  ~TapAggEedbSm() override;

  const Pelto::Ptr<L3EgressResource::Client>& eedbClient() const { return eedbClient_; }
  const Pelto::Ptr<const L3EgressResource::ClientStatus>& status() const { return status_; }

  void handleClientStatus(const Pelto::String& name);
  void handleToolPort();
  void handleToolPort(Vorin::IntfId intf);
  void handleOutlifResponse();
  void handleOutlifResponse(const ArpKey& key);

 private:
  void handleInitialized();
  /// With a Jericho2 FAP the tunnel agent gives the tool ports their outlifs.
  bool toolPortsServedElsewhere() const;
  void statusIs(const Pelto::Ptr<const L3EgressResource::ClientStatus>& status);
  void doCreateOutlifRequest(Vorin::IntfId intf);

  const Inputs in_;
  Pelto::Ptr<L3EgressResource::Client> eedbClient_;
  Pelto::Ptr<const L3EgressResource::ClientStatus> status_;
  /// Watches `status_`.
  Pelto::Ptr<Qel::Reactor> statusReactor_;
};

/// Asks the TAP helper to publish a group again whenever the tunnel agent changes the group's outlif.
class TapAggOutlifSm : public Qel::Reactor {
 public:
  TapAggOutlifSm(TapAggHelper* parentHelper, Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus);

  void handleTunnelGroupIdOutlif(VaveZirUze::GroupId groupId);

 private:
  TapAggHelper* const parentHelper_;
  const Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus_;
};

}  // namespace Hardware::Duve::Mivo
