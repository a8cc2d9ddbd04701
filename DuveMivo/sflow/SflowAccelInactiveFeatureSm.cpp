/*
 * Rebuilds the list of configured but unsupported features from scratch, once at construction and
 * again at each change of a watched switch. For each feature value, configured() tells whether it
 * is wanted and the capabilities tell whether it can be done; the set of logged features keeps the
 * rebuilds from repeating a message.
 */
#include "DuveMivo/sflow/SflowAccelInactiveFeatureSm.h"

#include "DuveMivo/common/Messages.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("SflowAccelSm");

namespace Hardware::Duve::Mivo {

using namespace SflowAccel;

namespace {

/// The switch of the sFlow configuration that enables each feature it holds.
const std::map<SflowFeature, Qel::Attr<bool> Sflow::Config::*>& featureSwitches() {
  static const std::map<SflowFeature, Qel::Attr<bool> Sflow::Config::*> switches{
      {sflowFeatureExtendedSwitch, &Sflow::Config::extensionSwitch},
      {sflowFeatureExtendedRouter, &Sflow::Config::extensionRouter},
      {sflowFeatureExtendedGateway, &Sflow::Config::extensionBgp},
      {sflowFeatureExtendedMpls, &Sflow::Config::extensionMpls},
      {sflowFeatureExtendedTunnelIpv4Egress, &Sflow::Config::extensionTunnelIpv4Egress},
      {sflowFeatureExtendedTunnelIpv4Ingress, &Sflow::Config::extensionTunnelIpv4Ingress},
      {sflowFeatureExtendedVniEgress, &Sflow::Config::extensionVniEgress},
      {sflowFeatureExtendedVniIngress, &Sflow::Config::extensionVniIngress},
      {sflowFeatureInputSubinterface, &Sflow::Config::inputSubintf},
      {sflowFeatureSampleRateByInterface, &Sflow::Config::sampleRateByInterface},
      {sflowFeatureInterfaceCounters, &Sflow::Config::interfaceCounters},
  };
  return switches;
}

}  // namespace

SflowAccelInactiveFeatureSm::SflowAccelInactiveFeatureSm(
    Pelto::Ptr<const Sflow::Config> sflowConfig, Pelto::Ptr<SflowAccel::Status> sflowAccelStatus,
    Pelto::Ptr<const SflowAccel::Capabilities> sflowAccelCapabilities)
    : sflowConfig_(std::move(sflowConfig)),
      sflowAccelStatus_(std::move(sflowAccelStatus)),
      sflowAccelCapabilities_(std::move(sflowAccelCapabilities)),
      sflowAccelConfig_(std::make_shared<SflowAccel::Config>("")) {
  // Without an sFlow configuration nothing is watched, and configured() answers false for each
  // feature that has a switch.
  if (sflowConfig_) {
    for (const auto& [feature, enabled] : featureSwitches()) {
      watch((*sflowConfig_).*enabled, &SflowAccelInactiveFeatureSm::handleSflowFeature);
    }
  }
  handleSflowFeature();
}

bool SflowAccelInactiveFeatureSm::configured(SflowFeature feature) const {
  switch (feature) {
    case sflowFeatureDropSampling: return sflowAccelConfig_->dropSampling() == 1;
    case sflowFeatureLongHeader: return false;
    case sflowFeatureOutputPortChannel: return sflowAccelConfig_->outputPortChannel();
    // at() throws for a feature missing from the map, so a new enum value needs a switch there or
    // a case of its own above.
    default: return sflowConfig_ && ((*sflowConfig_).*featureSwitches().at(feature))();
  }
}

void SflowAccelInactiveFeatureSm::handleSflowFeature() {
  TRACE(0, "handleSflowFeature");
  // Emptied first, so that a feature no longer configured drops off the list.
  sflowAccelStatus_->inactiveFeatureDelAll();
  for (U8 value = 0; value < sflowFeatureCount; ++value) {
    const auto feature = static_cast<SflowFeature>(value);
    if (!configured(feature)) {
      // Forgetting the feature lets it be logged anew: switched on, off and on again it is logged
      // twice, while changes of other switches in between add no message.
      featureAlreadyLogged_.erase(feature);
      continue;
    }
    if (sflowAccelCapabilities_->advancedCapabilities(feature)) {
      continue;
    }
    sflowAccelStatus_->inactiveFeatureIs(feature);
    if (featureAlreadyLogged_.insert(feature).second) {
      Qel::log(SFLOW_HARDWARE_UNSUPPORTED_FEATURE, FeatureMessageHelper::featureDescription(feature));
    }
  }
}

}  // namespace Hardware::Duve::Mivo
