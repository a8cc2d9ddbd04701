#pragma once

#include <optional>

#include "platform/duve/Catalogue.h"

namespace Hardware {

/// A MAC port's place in its CLPORT block (0 to 3), or -1.
int socBlkClportPortBlockIndex(int chipType, U32 port);
/// The number of a MAC port's CLPORT block, or -1.
int socBlkClportPortBlock(int chipType, U32 port);
/// The lowest number of a chip's CLPORT blocks, or -1.
int socBlkClportMinBlock(int chipType);

namespace MetaInfo {

/// The kind of block that holds a register once for each of its MAC ports.
enum class PortBlock : U8 { none, cdmac, clmac, clport };

/// Above the highest MAC port of any chip.
inline constexpr U16 macPortLimit = 148;

U16 portBlockCount(PortBlock kind, U32 chipType);
/// Where a port has its copy of the register at `base`; nothing for a port in no block of this kind.
std::optional<AsicUtils::SchanAddress> portAddress(PortBlock kind, U32 chipType, U32 port, U32 base);

}  // namespace MetaInfo
}  // namespace Hardware
