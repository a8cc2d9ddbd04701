#include "DuveMivo/registers/PortBlocks.h"

#include "DuveMivo/registers/Chips.h"

namespace Hardware {
namespace MetaInfo {
namespace {

/// Blocks that serve consecutive ports and have consecutive numbers.
struct BlockRun {
  ChipSet chips;
  U32 firstPort;
  U32 blocks;
  U32 firstBlock;
};

struct Place {
  U32 block;
  U32 index;
};

constexpr U32 portsPerCdmac = 8;
constexpr BlockRun cdmacRuns[] = {{c690, 0, 6, 67},  {c690, 48, 6, 112}, {c800, 0, 4, 67},
                                  {c850, 0, 18, 95}, {c859, 0, 9, 95},   {c480, 0, 2, 67}};
constexpr PerChip<U16> cdmacInstances = {{c690, 24}, {c800, 8}, {c850, 18}, {c859, 9}, {c480, 2}};

/// These chips split a CDMAC block into two MACs of four ports, each with an address range of its own.
constexpr ChipSet splitCdmac = c690 | c800;
constexpr U32 portsPerSplitMac = 4;
constexpr U32 splitMacStride = 0x4000000;

constexpr U32 portsPerClport = 4;
constexpr BlockRun clportRuns[] = {
    {c800, 32, 24, 71}, {c480, 16, 9, 71}, {c860 | c890, 144, 1, 0x750}, {c870, 128, 1, 0x750}};

std::optional<Place> placeOf(std::span<const BlockRun> runs, U32 portsPerBlock, U32 chipType, U32 port) {
  for (const BlockRun& run : runs) {
    const U32 nth = port - run.firstPort;
    if (run.chips.has(chipType) && port >= run.firstPort && nth < run.blocks * portsPerBlock) {
      return Place{run.firstBlock + nth / portsPerBlock, nth % portsPerBlock};
    }
  }
  return std::nullopt;
}

std::optional<Place> clportPlace(U32 chipType, U32 port) { return placeOf(clportRuns, portsPerClport, chipType, port); }

const BlockRun* clportRun(U32 chipType) {
  for (const BlockRun& run : clportRuns) {
    if (run.chips.has(chipType)) {
      return &run;
    }
  }
  return nullptr;
}

/// On Jericho2 a block's number keeps its low four bits for the access type.
int blockNumber(U32 chipType, U32 dstBlk) { return static_cast<int>(jericho2.has(chipType) ? dstBlk << 4 : dstBlk); }

}  // namespace

U16 portBlockCount(PortBlock kind, U32 chipType) {
  return kind == PortBlock::cdmac ? cdmacInstances[slotOf(chipType)] : static_cast<U16>(clportRun(chipType)->blocks);
}

std::optional<AsicUtils::SchanAddress> portAddress(PortBlock kind, U32 chipType, U32 port, U32 base) {
  const bool cdmac = kind == PortBlock::cdmac;
  const auto place = cdmac ? placeOf(cdmacRuns, portsPerCdmac, chipType, port) : clportPlace(chipType, port);
  if (!place) {
    return std::nullopt;
  }
  U32 offset = place->index;
  if (cdmac && splitCdmac.has(chipType)) {
    offset = place->index / portsPerSplitMac * splitMacStride + place->index % portsPerSplitMac;
  } else if (jericho3.has(chipType)) {
    offset = 0;  // The ports of the one block share the register.
  }
  return AsicUtils::SchanAddress{.schanAddr = base + offset, .accType = 0, .dstBlk = place->block};
}

}  // namespace MetaInfo

int socBlkClportPortBlockIndex(int chipType, U32 port) {
  const auto place = MetaInfo::clportPlace(chipType, port);
  return place ? static_cast<int>(place->index) : -1;
}

int socBlkClportPortBlock(int chipType, U32 port) {
  const auto place = MetaInfo::clportPlace(chipType, port);
  return place ? MetaInfo::blockNumber(chipType, place->block) : -1;
}

int socBlkClportMinBlock(int chipType) {
  const auto* run = MetaInfo::clportRun(chipType);
  return run ? MetaInfo::blockNumber(chipType, run->firstBlock) : -1;
}

}  // namespace Hardware
