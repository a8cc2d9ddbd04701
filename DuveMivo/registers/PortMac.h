#pragma once

// The MACs of the network ports. These registers are addressed by MAC port number, not by instance.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// The receive status conditions on which a CDMAC port drops a frame.
class CdmacRsvMask : public MetaInfo::Register<CdmacRsvMask> {
  DATA_SHEET(CdmacRsvMask, .chips = jericho2, .perPort = PortBlock::cdmac, .address = 0x4012000,
    .spareIdentifier = true);
  FIELDS(
    FIELD(mask, MASK, {jericho2, 0, 19}));
};

/// The longest frame that a CDMAC port receives.
class CdmacRxMaxSize : public MetaInfo::Register<CdmacRxMaxSize> {
  DATA_SHEET(CdmacRxMaxSize, .chips = jericho2, .perPort = PortBlock::cdmac,
    .address = {{c690 | c800, 0x4011100}, {c85x | c480, 0x4011200}}, .spareIdentifier = true);
  FIELDS(
    FIELD(rxMaxSize, RX_MAX_SIZE, {jericho2, 0, 14}));
};

/// The receive status conditions on which a CLMAC port drops a frame.
class ClportMacRsvMask : public MetaInfo::Register<ClportMacRsvMask> {
  DATA_SHEET(ClportMacRsvMask, .chips = c800 | c480 | jericho3, .perPort = PortBlock::clport,
    .address = {{c800 | c480, 0x20800}, {jericho3, 0x82000}}, .spareIdentifier = true);
  FIELDS(
    FIELD(mask, MASK, {c800 | c480 | jericho3, 0, 31}));
};

/// The longest frame that a CLMAC port receives.
class ClmacRxMaxSize : public MetaInfo::Register<ClmacRxMaxSize> {
  DATA_SHEET(ClmacRxMaxSize, .chips = c800 | c480 | jericho3, .words = 2, .perPort = PortBlock::clmac,
    .address = {{c800 | c480, 0x60700}, {jericho3, 0x181c00}}, .spareIdentifier = true);
  FIELDS(
    FIELD(rxMaxSize, RX_MAX_SIZE, {c800 | c480 | jericho3, 0, 14}));
};

// clang-format on

}  // namespace Hardware
