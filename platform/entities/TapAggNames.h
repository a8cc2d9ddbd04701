#pragma once

#include <string_view>

#include "platform/framework/Types.h"

// The names of the groups that policies steer to. They are not escaped.
//
//                  a class                 one of its action sets
//   policy map     grpmap%POLICY%CLASS     graset%POLICY%CLASS%SET
//   traffic policy grivrel%POLICY%CLASS    grasetTP%POLICY%CLASS%SET

namespace TapAgg {

enum class PolicyFeatureType : U8 { unknown = 0, policyMap = 1, trafficPolicy = 2 };

/// The prefix of a class's name. An unknown feature type is fatal.
std::string_view getGroupPrefix(PolicyFeatureType featureType);

Pelto::String pmapGroupName(PolicyFeatureType featureType, std::string_view policy, std::string_view className);
Pelto::String actionSetGroupName(PolicyFeatureType featureType, std::string_view policy, std::string_view className,
                                 std::string_view actionSet);

bool isPolicyClass(std::string_view name);
bool isActionSetGroupName(std::string_view name);

/// The kind of policy that a class's name stands for; a policy map for any other name.
PolicyFeatureType featureTypeOf(std::string_view name);

/// What follows the prefix of that kind, which is not checked, up to the next "%".
Pelto::String pmapName(PolicyFeatureType featureType, std::string_view name);

/// What stands between the first and the last "%"; what follows the only one; or the whole of a name without any.
Pelto::String enclosedPolicyName(std::string_view name);

/// What follows the last "%": the name of the class, or of the action set.
Pelto::String lastName(std::string_view name);

/// The name of the class that an action set belongs to. A class's name gives itself, any other the empty name.
Pelto::String getPmapCmapName(std::string_view name);

}  // namespace TapAgg
