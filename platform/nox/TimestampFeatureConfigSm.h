#pragma once

#include "platform/framework/Dir.h"
#include "platform/framework/Reactor.h"

namespace PtpTimeSync {

/// Keeps one feature's entry in the timestamping service's directory. A subclass names the feature and tells whether
/// it is enabled; every evaluation publishes both. Until it is initialised the feature counts as disabled.
class TimestampFeatureConfigSmBase : public Qel::Reactor {
 public:
  explicit TimestampFeatureConfigSmBase(Pelto::Ptr<Qel::Dir> featureConfigDir);

  bool initialized() const { return initialized_; }
  /// A change is handled at once.
  void initializedIs(bool initialized);

  /// Publishes the feature under its name, as enabled or not.
  void evaluateFeatureConfig();

 protected:
  virtual Pelto::String featureName() const = 0;
  virtual bool isFeatureEnabled() const = 0;
  virtual void handleInitialized() { evaluateFeatureConfig(); }

 private:
  const Pelto::Ptr<Qel::Dir> featureConfigDir_;
  bool initialized_ = false;
};

}  // namespace PtpTimeSync
