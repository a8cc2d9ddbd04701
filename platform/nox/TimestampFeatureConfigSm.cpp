/*
 * Publishes a feature's enabled state to the directory, on request and by default when
 * initialisation changes.
 */
#include "platform/nox/TimestampFeatureConfigSm.h"

#include "platform/entities/PtpTimeSync.h"

namespace PtpTimeSync {

TimestampFeatureConfigSmBase::TimestampFeatureConfigSmBase(Pelto::Ptr<Qel::Dir> featureConfigDir)
    : featureConfigDir_(std::move(featureConfigDir)) {}

void TimestampFeatureConfigSmBase::initializedIs(bool initialized) {
  // The new value is stored before the handler runs, so the handler sees it; repeating a value
  // does nothing.
  if (std::exchange(initialized_, initialized) != initialized) {
    handleInitialized();
  }
}

void TimestampFeatureConfigSmBase::evaluateFeatureConfig() {
  if (featureConfigDir_) {
    featureConfigDir_->entityIs<TimestampFeatureConfig>(featureName())->enabledIs(isFeatureEnabled());
  }
}

}  // namespace PtpTimeSync
