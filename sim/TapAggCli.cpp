#include "sim/TapAggCli.h"

#include "platform/entities/NoxTcam.h"
#include "platform/entities/TrafficPolicy.h"
#include "platform/framework/Dir.h"
#include "platform/framework/ReactorPerEntry.h"
#include "sim/Switch.h"

namespace Sim {

TapAggCli::TapAggCli(Switch& sw) {
  const auto config = sw.entity<TapAgg::CliConfig>("tapagg/cliconfig");
  const auto raiseVersion = [config] { config->modeVersionIs(config->modeVersion() + 1); };
  watch(config->mode, raiseVersion);
  watch(config->tcamProfile, raiseVersion);
  watch(config->sliceProfileConfig, raiseVersion);
  watch(sw.entity<NoxTcam::TcamProfileInputDir>("hardware/tcam/profiles/input/cli")->sliceProfileConfig, raiseVersion);

  const auto groupConfigs = sw.entity<Qel::Dir>("tapagg/pmapgroupconfig");
  groupConfigs->entityIs<TapAgg::PmapGroupConfig>(TapAgg::pmapGroupConfigName)
      ->featureTypeIs(TapAgg::PolicyFeatureType::policyMap);
  groupConfigs->entityIs<TapAgg::PmapGroupConfig>(TapAgg::ivrelGroupConfigName)
      ->featureTypeIs(TapAgg::PolicyFeatureType::trafficPolicy);

  completePolicies(sw.entity<TapAgg::PmapConfig>("tapagg/pmapconfig")->pmapType(),
                   PolicyMap::PolicyKind::tapAggPolicyMap);
  completePolicies(sw.entity<TrafficPolicy::TrafficPolicyConfig>("trafficPolicies/input/cli")->pmapType(),
                   PolicyMap::PolicyKind::trafficPolicy);
}

void TapAggCli::completePolicies(const Pelto::Ptr<PolicyMap::PolicyMapTypeConfig>& policies,
                                 PolicyMap::PolicyKind kind) {
  const auto complete = [policies, kind](const Pelto::String& name) {
    const auto policy = policies->pmap(name);
    if (!policy) {
      return;
    }
    if (policy->currCfg()) {
      policy->currCfg()->entityNameIs(name);
    } else {
      policy->kindIs(kind);
    }
  };
  watchEntries(policies->pmap, complete, &PolicyMap::PolicyMapConfig::currCfg);
}

}  // namespace Sim
