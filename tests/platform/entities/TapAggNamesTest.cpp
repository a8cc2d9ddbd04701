/*
 * Checks how the composite names of TAP aggregation policies are taken apart at their percent
 * signs. One table runs each name through three functions, including names with missing parts or a
 * prefix cut short.
 */
#include <gtest/gtest.h>

#include "platform/entities/TapAggNames.h"

namespace TapAgg {
namespace {

TEST(TapAggNames, TakesNamesApart) {
  struct Case {
    const char* name;
    bool isClass;
    const char* classOfIt;
    const char* enclosed;
  };
  // For a set the prefix changes with its kind, graset to grpmap and grasetTP to grivrel, and the
  // last part is dropped. A name without separators encloses itself.
  for (const Case& test : {
           Case{"grpmap%P%C", true, "grpmap%P%C", "P"},
           Case{"grivrel%P%C", true, "grivrel%P%C", "P"},
           Case{"graset%P%C%A", false, "grpmap%P%C", "P%C"},
           Case{"grasetTP%P%C%A", false, "grivrel%P%C", "P%C"},
           Case{"graset", false, "grpmap", "graset"},
           Case{"graset%P", false, "grpmap", "P"},
           Case{"grpma", false, "", "grpma"},
           Case{"Ethernet1", false, "", "Ethernet1"},
       }) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(isPolicyClass(test.name), test.isClass);
    EXPECT_EQ(getPmapCmapName(test.name), test.classOfIt);
    EXPECT_EQ(enclosedPolicyName(test.name), test.enclosed);
  }
  EXPECT_EQ(pmapName(PolicyFeatureType::policyMap, "grpmap%P1%C1"), "P1");
  EXPECT_EQ(pmapName(PolicyFeatureType::trafficPolicy, "grivrel%P1"), "P1");
  // Shorter than the prefix, so the result is empty.
  EXPECT_EQ(pmapName(PolicyFeatureType::trafficPolicy, "gri"), "");
}

TEST(TapAggNamesDeathTest, AnUnknownKindOfPolicyIsFatal) {
  EXPECT_DEATH(pmapGroupName(PolicyFeatureType{3}, "P", "C"), "Unsupported PolicyFeatureType: 3");
}

}  // namespace
}  // namespace TapAgg
