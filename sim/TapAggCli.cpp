/*
 * Answers edits of the TAP aggregation and traffic policy settings by filling in the fields that
 * go with them. The constructor sets up the watches, and the handlers keep their entities through
 * captured pointers, not members. Each handler writes a field other than those it watches, so its
 * own write is not an edit that it answers.
 */
#include "sim/TapAggCli.h"

#include "platform/entities/NoxTcam.h"
#include "platform/entities/TrafficPolicy.h"
#include "platform/framework/Dir.h"
#include "platform/framework/ReactorPerEntry.h"
#include "sim/Switch.h"

namespace Sim {

TapAggCli::TapAggCli(Switch& sw) {
  const auto config = sw.entity<TapAgg::CliConfig>("tapagg/cliconfig");
  // Four watches share this handler, so the version counts edits of all those settings together.
  const auto raiseVersion = [config] { config->modeVersionIs(config->modeVersion() + 1); };
  watch(config->mode, raiseVersion);
  watch(config->tcamProfile, raiseVersion);
  watch(config->sliceProfileConfig, raiseVersion);
  watch(sw.entity<NoxTcam::TcamProfileInputDir>("hardware/tcam/profiles/input/cli")->sliceProfileConfig, raiseVersion);

  const auto groupConfigs = sw.entity<Qel::Dir>("tapagg/pmapgroupconfig");
  for (const auto& [name, featureType] :
       {std::pair(TapAgg::pmapGroupConfigName, TapAgg::PolicyFeatureType::policyMap),
        std::pair(TapAgg::ivrelGroupConfigName, TapAgg::PolicyFeatureType::trafficPolicy)}) {
    const auto groupConfig = groupConfigs->entityIs<TapAgg::PmapGroupConfig>(name);
    groupConfig->featureTypeIs(featureType);
    kickOnEdit(groupConfig);
  }

  // Both sorts of policy are kept in the same type of collection, so one method completes them and
  // only the kind differs.
  completePolicies(sw.entity<TapAgg::PmapConfig>("tapagg/pmapconfig")->pmapType(),
                   PolicyMap::PolicyKind::tapAggPolicyMap);
  completePolicies(sw.entity<TrafficPolicy::TrafficPolicyConfig>("trafficPolicies/input/cli")->pmapType(),
                   PolicyMap::PolicyKind::trafficPolicy);
}

// A class's nexthop groups are read only when its `kickTime` changes, which the writer does after every edit of them.
void TapAggCli::kickOnEdit(const Pelto::Ptr<TapAgg::PmapGroupConfig>& groupConfig) {
  const auto kick = [groupConfig](const Pelto::String& pmapCmapName) {
    // The handler is given just a name, whose entry may no longer exist, as after a deletion; then
    // there is nothing to kick.
    if (const auto entry = groupConfig->tapAggInternalNexthopGroupMap(pmapCmapName)) {
      entry->kickTimeIs(entry->kickTime() + 1);
    }
  };
  watchEntries(groupConfig->tapAggInternalNexthopGroupMap, kick, &TapAgg::TapAggInternalNexthopGroupMap::nexthopGroup);
}

void TapAggCli::completePolicies(const Pelto::Ptr<PolicyMap::PolicyMapTypeConfig>& policies,
                                 PolicyMap::PolicyKind kind) {
  const auto complete = [policies, kind](const Pelto::String& name) {
    const auto policy = policies->pmap(name);
    if (!policy) {
      return;
    }
    // One call does one of the two: a policy without a current revision gets its kind, and one
    // that has a revision gets its name written into that revision.
    if (policy->currCfg()) {
      policy->currCfg()->entityNameIs(name);
    } else {
      policy->kindIs(kind);
    }
  };
  watchEntries(policies->pmap, complete, &PolicyMap::PolicyMapConfig::currCfg);
}

}  // namespace Sim
