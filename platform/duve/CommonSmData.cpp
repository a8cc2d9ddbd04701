#include "platform/duve/CommonSmData.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::CsdHelper {

QEL_DEFINE(DuveCommonSmData);

}  // namespace Hardware::Duve::CsdHelper
