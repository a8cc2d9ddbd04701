/*
 * Chooses a port's egress PRP context profile from its forward-code profile or its MVGRE tagging,
 * and has hwValue() turn that choice into the number for the FAP's revision.
 */
#include "DuveMivo/common/EgressPortProfileTypes.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(FwdCodePortProfileList);

using PrpItem = Jericho2EgressPortPrpProfile::Item;

U16 FwdCodePortProfileList::fwdCodePortProfileToPrpCtxPortProfileHwValue(const FapRevision& revision,
                                                                         FwdCodePortProfile::Item item) {
  const auto value = static_cast<U32>(item);
  QEL_ASSERT_AS(value <= static_cast<U32>(FwdCodePortProfile::Item::raw_), "Unhandled port profile ", value);
  // Value 0 alone keeps PrpItem::normal; each other value up to raw_ shares PrpItem::raw.
  return Jericho2EgressPortPrpProfile::hwValue(revision, value == 0 ? PrpItem::normal : PrpItem::raw);
}

U16 FwdCodePortProfileList::mvGreTagModeToPrpCtxPortProfileHwValue(const FapRevision& revision,
                                                                   Bridging::Input::MvGreVlanTaggingMode mode) {
  QEL_ASSERT_AS(mode != Bridging::Input::mvGreNone, "mvGreTagMode != Bridging::Input::mvGreNone()",
                " only returns PrpCtxPortProfile for non-default MVGRE tag mode");
  QEL_ASSERT_AS(mode <= 4, "Unhandle MVGRE tag mode: ", U32{mode});
  // Modes 3 and 4 stand for two tags; the lower ones that pass both checks give mvGreOneTag, so 2
  // does too.
  return Jericho2EgressPortPrpProfile::hwValue(revision, mode <= 2 ? PrpItem::mvGreOneTag : PrpItem::mvGreTwoTags);
}

}  // namespace Hardware::Duve::Mivo
