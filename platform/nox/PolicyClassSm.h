#pragma once

#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/TapPortSmHelper.h"

namespace Nox::NoxTapAgg {

/// Watches the policies of one kind, their bindings and where their classes steer to, and reports each class of a bound
/// policy as a source. A report may repeat the one before it.
class PolicyClassSm : public Qel::Reactor {
 public:
  /// Takes the name of the source and its key; none if it is no source any more.
  using Report = std::function<void(const Pelto::String&, const std::optional<ComponentKey>&)>;

  /// Reports the classes that are there before it returns.
  PolicyClassSm(TapAgg::PolicyFeatureType featureType, Pelto::Ptr<const TapPortSmHelper> helper,
                Pelto::Ptr<const PolicyMap::IntfConfig> bindings, Report report);
  ~PolicyClassSm() override;

 private:
  class PolicySm;

  void handleBinding(Vorin::IntfId intf, const Pelto::String* oldPolicy);
  void handleSteering(const Pelto::String& groupName);
  void reportPolicy(const Pelto::String& policy);
  void reportClass(const Pelto::String& policy, const Pelto::String& className);

  const TapAgg::PolicyFeatureType featureType_;
  const Pelto::Ptr<const TapPortSmHelper> helper_;
  const Pelto::Ptr<const PolicyMap::IntfConfig> bindings_;
  const Report report_;
  /// How many interfaces each bound policy has.
  std::map<Pelto::String, U32> bindingCount_;
  Qel::ReactorPerEntry<Pelto::String, PolicyMap::PolicyMapConfig, PolicySm> policies_{*this};
};

}  // namespace Nox::NoxTapAgg
