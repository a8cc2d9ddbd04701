#include "platform/duve/TapAggValues.h"

#include "platform/entities/TapAgg.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Bounded.h"

namespace Hardware::Duve {
namespace {

struct TagCounts {
  U8 tagsToAdd;
  U8 tagsToStrip;
};

constexpr TagCounts tagCountsOf(TapAggLlvpProfileType type) {
  switch (type) {
    case TapAggLlvpProfileType::plain: return {0, 0};
    case TapAggLlvpProfileType::stripOne: return {0, 1};
    case TapAggLlvpProfileType::stripTwo: return {0, 2};
    case TapAggLlvpProfileType::identity: return {2, 0};
    case TapAggLlvpProfileType::identityStripOne: return {2, 1};
    case TapAggLlvpProfileType::identityStripTwo: return {2, 2};
  }
  return {0, 0};
}

/// Both pipelines code the formats alike: the number of tags in steps of four, the special tags at the top.
U8 hwVlanTagFormat(FapType fapType, VlanTagFormat format) {
  QEL_ASSERT(fapType == fapTypeJericho2 || fapType == fapTypeJericho3, "Unhandled fapType " << fapType);
  switch (format) {
    case VlanTagFormat::untagged: return 0;
    case VlanTagFormat::singleTagged: return 4;
    case VlanTagFormat::doubleTagged: return 8;
    case VlanTagFormat::tripleTagged: return 12;
    case VlanTagFormat::quadTagged: return 16;
    case VlanTagFormat::vnBrTagged: return 28;
    case VlanTagFormat::l2TsTagged: return 29;
    case VlanTagFormat::specialTagOnly: return 30;
  }
  Qel::assertionFailed("Unhandled VlanTagFormat", Qel::valueToString(static_cast<U32>(format)));
}

}  // namespace

U32 getTapAggGlobalTruncationSize(const TapAgg::CliConfig& cliConfig, const TapAgg::HwStatus& hwStatus) {
  return cliConfig.truncationSize() != 0 ? cliConfig.truncationSize() : hwStatus.truncationSize();
}

U8 egressHwVlanTagFormat(FapType fapType, VlanTagFormat format) { return hwVlanTagFormat(fapType, format); }
U8 ingressHwVlanTagFormat(FapType fapType, VlanTagFormat format) { return hwVlanTagFormat(fapType, format); }

void TapAggLlvpProfile::llvpProfileIs(TapAggLlvpProfileType type) {
  const TagCounts counts = tagCountsOf(type);
  tagsToAdd = counts.tagsToAdd;
  tagsToStrip = counts.tagsToStrip;
  reserved = 0;
}

TapAggLlvpProfileType TapAggLlvpProfile::llvpProfile() const {
  for (const TapAggLlvpProfileType type : allTapAggLlvpProfileTypes) {
    const TagCounts counts = tagCountsOf(type);
    if (counts.tagsToAdd == tagsToAdd && counts.tagsToStrip == tagsToStrip && reserved == 0) {
      return type;
    }
  }
  Qel::assertionFailed("No LLVP profile", Qel::format("adds {} and strips {} tags", tagsToAdd, tagsToStrip));
}

TapAggIncomingTagFormat::TapAggIncomingTagFormat(TapAggLlvpProfile profile_, U8 incomingTags_)
    : profile(profile_), incomingTags(incomingTags_) {
  if (incomingTags > 2) {
    throw Qel::RangeException("Hardware::Duve::TapAggIncomingTagFormat::incomingTags < 0 or > 2 not allowed");
  }
}

VlanTagFormat TapAggIncomingTagFormat::incomingTagFormat() const {
  const U8 kept = incomingTags - std::min(incomingTags, profile.tagsToStrip);
  return static_cast<VlanTagFormat>(kept + profile.tagsToAdd);
}

U16 ingressLlvpIndex(VlanClassificationProfile profile, U8 tpidIndex, bool priorityTagged, U8 vlanTags) {
  QEL_ASSERT(profile < 8 && tpidIndex < 8 && vlanTags < 8);
  return static_cast<U16>(profile << 7 | U32{priorityTagged} << 6 | tpidIndex << 3 | vlanTags);
}

U8 Jericho2CurrentProtocolType::hwValue(const FapRevision&, Item item) { return static_cast<U8>(item); }

U8 Jericho2NextProtocolNamespace::hwValue(const FapRevision&, Item item) {
  return static_cast<U8>((static_cast<U8>(item) + 1) << 5);
}

bool Jericho2EgressPortTermProfile::exists(const FapRevision& revision, Item item) {
  return item != vnBrTagStrip || revision.revMajor() != revMajorBcm88480;
}

U8 Jericho2EgressPortTermProfile::hwValue(const FapRevision&, Item item) { return item == none ? 0 : item; }

U8 FwdCodePortProfile::hwValue(const FapRevision&, Item item) { return static_cast<U8>(item); }

U8 Jericho2EgressPortPrpProfile::hwValue(const FapRevision&, Item item) { return static_cast<U8>(item); }

}  // namespace Hardware::Duve
