#pragma once

#include "platform/duve/TapAggValues.h"
#include "platform/entities/Bridging.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve::Mivo {

/// The egress forward-code profile of the ports that need one other than `normal_`: the mirror destinations write it,
/// and every port that it does not list is `normal_`.
struct FwdCodePortProfileList : Qel::Entity {
  QEL_ENTITY(FwdCodePortProfileList);
  QEL_MAP(Vorin::IntfId, FwdCodePortProfile::Item, intf);

  /// The PRP context profile that goes with a forward-code profile, or with a tool port's MvGre tagging. `normal_` and
  /// `mvGreNone` have none of their own and are refused, as are values beyond the last.
  static U16 fwdCodePortProfileToPrpCtxPortProfileHwValue(const FapRevision& revision, FwdCodePortProfile::Item item);
  static U16 mvGreTagModeToPrpCtxPortProfileHwValue(const FapRevision& revision,
                                                    Bridging::Input::MvGreVlanTaggingMode mode);
};

inline Pelto::Ptr<FwdCodePortProfileList> fwdCodePortProfileListFactory() {
  return std::make_shared<FwdCodePortProfileList>();
}

}  // namespace Hardware::Duve::Mivo
