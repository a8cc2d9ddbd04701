/*
 * Tests the revision first, so without a FAP of that revision the toggle is not read at all.
 */
#include "DuveMivo/common/FppMode.h"

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Toggles.h"

namespace Hardware::Duve::Mivo {

bool jericho3FppSflowAccel(const Status& duveStatus) {
  return duveStatus.fapRevMajorHas(fppRevMajor) &&
         VeskToggles::getToggleState("DuveToggles.json", "Jericho3FppSflowAccel");
}

}  // namespace Hardware::Duve::Mivo
