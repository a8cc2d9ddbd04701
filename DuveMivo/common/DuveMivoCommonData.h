#pragma once

#include "platform/duve/CommonSmData.h"

namespace Bridging {
struct HwCapabilities;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;
class SnoopProfileAllocator;
struct TapAggHelperStatus;
struct TapAggTunnelStatus;

/// The context that nearly every component is handed. Its base carries the port and LAG maps, which the platform keeps
/// current. The pointers are set before the first component that reads them exists, and then keep their objects.
class DuveMivoCommonData : public CsdHelper::DuveCommonSmData {
 public:
  DuveMivoCommonData(Pelto::String name, Pelto::Ptr<Status> duveSystemStatus,
                     Pelto::Ptr<const Bridging::HwCapabilities> hwCapabilities);
  ~DuveMivoCommonData() override;

  const Pelto::Ptr<Status>& duveSystemStatus() const { return duveSystemStatus_; }
  const Pelto::Ptr<const Bridging::HwCapabilities>& hwCapabilities() const { return hwCapabilities_; }

  /// Stays empty: a component that needs the LAG status is given it directly.
  QEL_ATTR(Pelto::Ptr<const DuveLag::Status>, duveLagStatus);
  /// The agent restarted while an earlier restart was in progress, so TAP aggregation is being rebuilt from nothing.
  QEL_ATTR(bool, hitfulRestart);
  /// Set just before the multicast state machine is created; the components before that must do without.
  QEL_ATTR(Pelto::Ptr<const TapAggHelperStatus>, helperStatus);
  QEL_ATTR(Pelto::Ptr<MivoStatus>, status);
  QEL_ATTR(Pelto::Ptr<SnoopProfileAllocator>, snoopProfileAlloc);
  QEL_ATTR(Pelto::Ptr<const TapAggTunnelStatus>, tunnelStatus);

 private:
  const Pelto::Ptr<Status> duveSystemStatus_;
  const Pelto::Ptr<const Bridging::HwCapabilities> hwCapabilities_;
};

}  // namespace Hardware::Duve::Mivo
