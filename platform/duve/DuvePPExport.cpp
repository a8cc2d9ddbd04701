#include "platform/duve/DuvePPExport.h"

#include "platform/framework/Assert.h"

namespace DuvePPExport {

namespace {

/// Every chip of the Jericho2 family keeps bit b at index b. Bit 46 exists on the chips with the wider reject masks
/// alone, and bit 8 not on BCM88800_A0. Jericho3 exports no drop reasons this way.
bool exists(Hardware::ChipType chipType, U8 bit) {
  switch (chipType) {
    case Hardware::BCM88690_B0:
    case Hardware::BCM88480_A0:
    case Hardware::BCM88480_B0: return bit <= 45;
    case Hardware::BCM88800_A0: return bit <= 45 && bit != 8;
    case Hardware::BCM88850_A0:
    case Hardware::BCM88859_A2: return bit <= 46;
    default: return false;
  }
}

}  // namespace

bool stat_drop_reasons_drop_reason_index_exists(Hardware::ChipType chipType,
                                                stat_drop_reasons_drop_reason_index_drop_reason_bit bit) {
  return exists(chipType, bit);
}

U32 stat_drop_reasons_drop_reason_index_index(Hardware::ChipType chipType,
                                              stat_drop_reasons_drop_reason_index_drop_reason_bit bit) {
  QEL_ASSERT(exists(chipType, bit), "drop reason " << U32{bit} << " does not exist on " << chipType);
  return bit;
}

}  // namespace DuvePPExport
