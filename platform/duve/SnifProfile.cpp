#include "platform/duve/SnifProfile.h"

#include "platform/framework/Assert.h"

namespace Hardware::Duve {

U32 snoopMirrorProbability100(FapType fapType) {
  QEL_ASSERT_AS(fapType >= fapTypeBeforeJericho && fapType <= fapTypeJericho3, "false",
                "Unhandled FapType: " << fapType);
  return fapType == fapTypeBeforeJericho ? 0xFFFF : 0xFFFFFF;
}

}  // namespace Hardware::Duve
