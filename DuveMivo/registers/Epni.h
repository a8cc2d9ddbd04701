#pragma once

// The egress interface to the network ports.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// The mirror channel of each queue pair.
class MirrQpToChannelMap : public MetaInfo::Table<MirrQpToChannelMap> {
  DATA_SHEET(MirrQpToChannelMap, .chips = jericho2, .entries = {{c690 | c85x | c480, 512}, {c800, 1024}}, .route = epni,
    .address = 0x50000);
  FIELDS(
    FIELD(channel, CHANNEL, {jericho2, 0, 8}));
};

// clang-format on

}  // namespace Hardware
