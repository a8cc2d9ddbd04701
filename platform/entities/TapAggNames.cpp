/*
 * Builds and takes apart the flat names that stand for a policy class or for one of its action
 * sets. The prefix tells the kind and a percent sign separates the parts: grpmap%p1%c1 is class c1
 * of policy map p1, and grasetTP%p1%c1%s1 is action set s1 in a traffic policy's class.
 */
#include "platform/entities/TapAggNames.h"

#include <algorithm>

#include "platform/framework/Assert.h"

namespace TapAgg {
namespace {

constexpr char separator = '%';
constexpr std::string_view policyMapPrefix = "grpmap";
constexpr std::string_view trafficPolicyPrefix = "grivrel";
constexpr std::string_view actionSetPrefix = "graset";
constexpr std::string_view trafficPolicyActionSetPrefix = "grasetTP";

bool isKnown(PolicyFeatureType featureType) {
  return featureType == PolicyFeatureType::policyMap || featureType == PolicyFeatureType::trafficPolicy;
}

/// All of `name` from `position` on; nothing if it is shorter.
std::string_view from(std::string_view name, std::size_t position) {
  // substr throws when the position lies past the end, hence the clamp.
  return name.substr(std::min(position, name.size()));
}

}  // namespace

std::string_view getGroupPrefix(PolicyFeatureType featureType) {
  QEL_ASSERT(isKnown(featureType), "Unsupported PolicyFeatureType: " << featureType);
  return featureType == PolicyFeatureType::trafficPolicy ? trafficPolicyPrefix : policyMapPrefix;
}

Pelto::String pmapGroupName(PolicyFeatureType featureType, std::string_view policy, std::string_view className) {
  return Qel::format("{}%{}%{}", getGroupPrefix(featureType), policy, className);
}

Pelto::String actionSetGroupName(PolicyFeatureType featureType, std::string_view policy, std::string_view className,
                                 std::string_view actionSet) {
  const auto prefix = featureType == PolicyFeatureType::trafficPolicy ? trafficPolicyActionSetPrefix : actionSetPrefix;
  return Qel::format("{}%{}%{}%{}", prefix, policy, className, actionSet);
}

bool isPolicyClass(std::string_view name) {
  return name.starts_with(policyMapPrefix) || name.starts_with(trafficPolicyPrefix);
}

// Holds for both kinds of policy, since grasetTP begins with graset too.
bool isActionSetGroupName(std::string_view name) { return name.starts_with(actionSetPrefix); }

PolicyFeatureType featureTypeOf(std::string_view name) {
  return name.starts_with(trafficPolicyPrefix) ? PolicyFeatureType::trafficPolicy : PolicyFeatureType::policyMap;
}

Pelto::String pmapName(PolicyFeatureType featureType, std::string_view name) {
  QEL_ASSERT_AS(isKnown(featureType), "0 && \"Unsupported PolicyFeatureType\"");
  // Skips the prefix and its separator: grpmap%p1%c1 is read from position 7, which leaves p1%c1
  // and then p1.
  const auto rest = from(name, getGroupPrefix(featureType).size() + 1);
  return Pelto::String(rest.substr(0, rest.find(separator)));
}

// Drops the first and the last part: graset%p1%c1%s1 gives p1%c1, and grpmap%p1%c1 gives p1. A
// name without a separator comes back whole.
Pelto::String enclosedPolicyName(std::string_view name) {
  const std::size_t first = name.find(separator);
  const auto rest = first == name.npos ? name : name.substr(first + 1);
  return Pelto::String(rest.substr(0, rest.rfind(separator)));
}

Pelto::String lastName(std::string_view name) {
  const std::size_t last = name.rfind(separator);
  return Pelto::String(last == name.npos ? name : name.substr(last + 1));
}

// Leads from an action set to its class: grasetTP%p1%c1%s1 becomes grivrel%p1%c1. A class name
// comes back unchanged, and a name of neither sort gives an empty string.
Pelto::String getPmapCmapName(std::string_view name) {
  if (isPolicyClass(name)) {
    return Pelto::String(name);
  }
  if (!isActionSetGroupName(name)) {
    return {};
  }
  const std::size_t first = name.find(separator);
  // The whole first part is compared, because a test for graset at the start would match both
  // kinds.
  const auto prefix = name.substr(0, first) == trafficPolicyActionSetPrefix ? trafficPolicyPrefix : policyMapPrefix;
  return Qel::format("{}{}", prefix, from(name.substr(0, name.rfind(separator)), first));
}

}  // namespace TapAgg
