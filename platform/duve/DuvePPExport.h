#pragma once

#include "platform/duve/ChipType.h"

/// The statistics-export layer: the drop reasons that the chips count, and where each chip keeps them.
namespace DuvePPExport {

/// A drop reason, by its number; a chip counts it at an index of its own.
enum stat_drop_reasons_drop_reason_index_drop_reason_bit : U8 {};

/// Whether the chip counts the drop reason.
bool stat_drop_reasons_drop_reason_index_exists(Hardware::ChipType chipType,
                                                stat_drop_reasons_drop_reason_index_drop_reason_bit bit);
/// The chip's index of a drop reason that it counts.
U32 stat_drop_reasons_drop_reason_index_index(Hardware::ChipType chipType,
                                              stat_drop_reasons_drop_reason_index_drop_reason_bit bit);

}  // namespace DuvePPExport
