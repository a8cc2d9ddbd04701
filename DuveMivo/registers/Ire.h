#pragma once

// The ingress receive editor.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// The port termination context of each IRE context.
class IreCtxtMap : public MetaInfo::Table<IreCtxtMap> {
  DATA_SHEET(IreCtxtMap, .chips = allChips, .entries = {{c690 | c85x, 4096}, {c800 | c480, 6144}, {jericho3, 256}},
    .route = ire, .address = {{c690, 0x10000}, {c85x, 0x1000}, {c800 | c480, 0x2000}, {jericho3, 0}});
  FIELDS(
    FIELD(portTerminationContext, PORT_TERMINATION_CONTEXT, {c690 | c85x, 8, 8}, {c800, 9, 10}, {c480, 8, 10}));
};

/// Where the contexts of each IRE interface begin.
class IreIntfConfig : public MetaInfo::Register<IreIntfConfig> {
  DATA_SHEET(IreIntfConfig, .chips = jericho2, .words = 3, .route = ire,
    .address = {{c690, 0x601}, {c800, 0x133}, {c85x, 0x112}, {c480, 0x110}});
  FIELDS(
    FIELD(interfaceEgqPri0BaseAddr, INTERFACE_EGQ_PRI_0_BASE_ADDR, {c690 | c85x, 0, 12}, {c800 | c480, 0, 13})
    FIELD(interfaceEgqPri1BaseAddr, INTERFACE_EGQ_PRI_1_BASE_ADDR, {c690 | c85x, 12, 12}, {c800 | c480, 13, 13})
    FIELD(interfaceEgqPri2BaseAddr, INTERFACE_EGQ_PRI_2_BASE_ADDR, {c690 | c85x, 24, 12}, {c800 | c480, 26, 13})
    FIELD(interfaceEgqPri3BaseAddr, INTERFACE_EGQ_PRI_3_BASE_ADDR, {c690 | c85x, 36, 12}, {c800 | c480, 39, 13})
    FIELD(interfaceCpuBaseAddr,     INTERFACE_CPU_BASE_ADDR,       {c690 | c85x, 48, 12}, {c800 | c480, 52, 13})
    FIELD(interfaceSatBaseAddr,     INTERFACE_SAT_BASE_ADDR,       {c690 | c85x, 60, 12}, {c800 | c480, 65, 13}));
};

// clang-format on

}  // namespace Hardware
