#pragma once

#include <set>

#include "platform/entities/SflowAccel.h"
#include "platform/framework/Reactor.h"

namespace Sflow {
struct Config;
}  // namespace Sflow

namespace Hardware::Duve::Mivo {

/// Lists the sFlow features that are configured but that the accelerator cannot carry out, and tells the operator
/// once of each, for as long as it stays configured. It decides nothing for the data path.
///
/// Watches the feature switches of the sFlow configuration; reads the accelerator's capabilities when they change.
/// Writes `inactiveFeature` of the acceleration status.
class SflowAccelInactiveFeatureSm : public Qel::Reactor {
 public:
  SflowAccelInactiveFeatureSm(Pelto::Ptr<const Sflow::Config> sflowConfig,
                              Pelto::Ptr<SflowAccel::Status> sflowAccelStatus,
                              Pelto::Ptr<const SflowAccel::Capabilities> sflowAccelCapabilities);

 private:
  void handleSflowFeature();
  bool configured(SflowAccel::SflowFeature feature) const;

  const Pelto::Ptr<const Sflow::Config> sflowConfig_;
  const Pelto::Ptr<SflowAccel::Status> sflowAccelStatus_;
  const Pelto::Ptr<const SflowAccel::Capabilities> sflowAccelCapabilities_;
  /// The reporter's own acceleration configuration, which nobody writes: the features judged from it keep its
  /// defaults.
  const Pelto::Ptr<const SflowAccel::Config> sflowAccelConfig_;
  /// The features told of, and configured ever since.
  std::set<SflowAccel::SflowFeature> featureAlreadyLogged_;
};

}  // namespace Hardware::Duve::Mivo
