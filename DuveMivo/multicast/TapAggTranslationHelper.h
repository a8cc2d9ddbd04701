#pragma once

#include "platform/duve/DestinationId.h"
#include "platform/entities/VaveZirUze.h"

namespace Wyr::Cli {
struct Config;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct Destination;
class TapAggUtils;
struct TapAggHelperStatus;
class ToolGroup;

/// Publishes the forwarding of TAP tool groups in `MivoStatus`: each group's destination record, the binding of each
/// of its tap ports to the group's multicast groups, and where the copies of each snoop profile go. It keeps nothing of
/// its own and writes only differences.
class TapAggTranslationHelper : public Pelto::Node {
 public:
  TapAggTranslationHelper(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<const TapAggUtils> utils,
                          Pelto::Ptr<const Wyr::Cli::Config> wyrConfig);

  const Pelto::Ptr<DuveMivoCommonData>& smcd() const { return smcd_; }
  const Pelto::Ptr<const TapAggUtils>& utils() const { return utils_; }
  const Pelto::Ptr<const TapAggHelperStatus>& helperStatus() const;

  /// The group's destination, its port bindings and its snoop destinations. The version rises with a change once the
  /// group has an outlif.
  void writeOutDestinationProfile(const Pelto::Ptr<const ToolGroup>& tg);
  /// The binding and snoop destination of one tap port; whether something changed.
  bool writeOutDestination(Destination& dest, const ToolGroup& tg, Vorin::IntfId tapIntfId);
  /// The binding of the TAP tunnel that a group serves.
  bool writeOutDestinationForTapTunnel(Destination& dest, const ToolGroup& tg, SystemPhyPortId sppid);
  /// The binding of one tap port through the regular component alone.
  bool writeOutDestinationForRegular(Destination& dest, const ToolGroup& tg, const VaveZirUze::TapPortConfig& tapCfg);
  bool writeOutDestinationPortBindings(Destination& dest, SystemPhyPortId sppid, DestinationId destination,
                                       SnoopProfile snpProfile, Outlif outlif);
  bool writeOutDestMap(FapId fapId, SnoopProfile snpProfile, DestinationId destination);
  /// The release notification of the snoop-profile allocator: the profile's copies go nowhere now.
  void handleSnoopProfileReleased(FapId fapId, SnoopProfile snpProfile);

 private:
  const Pelto::Ptr<DuveMivoCommonData> smcd_;
  const Pelto::Ptr<const TapAggUtils> utils_;
  const Pelto::Ptr<const Wyr::Cli::Config> wyrConfig_;
};

}  // namespace Hardware::Duve::Mivo
