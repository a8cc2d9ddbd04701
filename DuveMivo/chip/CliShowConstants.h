#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

/// The agent commands that lead to a read-back.
struct CliRequestType {
  static constexpr const char* showMirroringCmd = "mirroring";
  static constexpr const char* showSflowCmd = "sflow";
  static constexpr const char* showMirroringEgressTableCmd = "mirroring egress table";
};

/// Where a per-core table lies whose first core has its region at one place and whose other cores follow one another
/// at another.
struct SplitPlace {
  U32 firstCore;
  U32 otherCores;
};

/// The layout of a read-back's DMA buffer: one region for each table, as large as the widest chip needs it. Entries lie
/// packed at the width that they have on the chip that is read, and a per-core table's cores one after another.
///
/// The sniff tables were once read on the first core alone: that core keeps its region of old, and the other cores
/// have theirs after the end of the first layout, with the tables that came later.
struct CliShowConstants {
  static constexpr U8 maxCores = 4;
  static constexpr U8 schanWordSize = 4;
  static constexpr U8 schanDoubleWordSize = 8;

  static constexpr U32 ihpLlMirrorProfileOffset = 0;
  static constexpr U32 ihpLlMirrorProfileCount = 256;
  static constexpr U32 ihpLlMirrorProfileEntrySize = schanWordSize;
  static constexpr U32 ihpLlMirrorProfileCoreSize = ihpLlMirrorProfileCount * ihpLlMirrorProfileEntrySize;
  static constexpr U32 ihpLlMirrorProfileSize = maxCores * ihpLlMirrorProfileCoreSize;

  static constexpr U32 txLlMirrorProfileOffset = ihpLlMirrorProfileOffset + ihpLlMirrorProfileSize;
  static constexpr U32 txLlMirrorProfileCount = 256;
  static constexpr U32 txLlMirrorProfileCoreSize = txLlMirrorProfileCount * 10 * schanWordSize;
  static constexpr U32 txLlMirrorProfileSize = maxCores * txLlMirrorProfileCoreSize;

  static constexpr U32 ihbSnifActProfileOffset = txLlMirrorProfileOffset + txLlMirrorProfileSize;
  static constexpr U32 ihbSnifActProfileCount = 32;
  static constexpr U32 ihbSnifActProfileSize = ihbSnifActProfileCount * schanWordSize;

  static constexpr U32 snifActionTableOffset = ihbSnifActProfileOffset + ihbSnifActProfileSize;
  static constexpr U32 snifActionTableCount = 32;
  static constexpr U32 snifActionTableSize = snifActionTableCount * 3 * schanWordSize;

  static constexpr U32 itppSniffSysHeaderInfoOffset = snifActionTableOffset + snifActionTableSize;
  static constexpr U32 itppSniffSysHeaderInfoCount = 32;
  static constexpr U32 itppSniffSysHeaderInfoSize = itppSniffSysHeaderInfoCount * 17 * schanWordSize;

  static constexpr U32 firstLayoutEnd = itppSniffSysHeaderInfoOffset + itppSniffSysHeaderInfoSize;
  static_assert(firstLayoutEnd == 47'744);
  static constexpr U32 otherCores = maxCores - 1;

  static constexpr U32 ihbSnifActProfileOtherCoresOffset = firstLayoutEnd;
  static constexpr U32 snifActionTableOtherCoresOffset =
      ihbSnifActProfileOtherCoresOffset + otherCores * ihbSnifActProfileSize;
  static constexpr U32 itppSniffSysHeaderInfoOtherCoresOffset =
      snifActionTableOtherCoresOffset + otherCores * snifActionTableSize;
  static constexpr SplitPlace ihbSnifActProfilePlace{ihbSnifActProfileOffset, ihbSnifActProfileOtherCoresOffset};
  static constexpr SplitPlace snifActionTablePlace{snifActionTableOffset, snifActionTableOtherCoresOffset};
  static constexpr SplitPlace itppSniffSysHeaderInfoPlace{itppSniffSysHeaderInfoOffset,
                                                          itppSniffSysHeaderInfoOtherCoresOffset};

  /// The statistics code of each FAP port.
  static constexpr U32 ippePinfoLlrOffset =
      itppSniffSysHeaderInfoOtherCoresOffset + otherCores * itppSniffSysHeaderInfoSize;
  static constexpr U32 ippePinfoLlrCount = 256;
  static constexpr U32 ippePinfoLlrCoreSize = ippePinfoLlrCount * 3 * schanWordSize;
  static constexpr U32 ippePinfoLlrSize = maxCores * ippePinfoLlrCoreSize;

  /// The sniff profile of each mirror code: the whole table, as a TX profile's slot can name any code.
  static constexpr U32 ippdMirrorCodeToCmdOffset = ippePinfoLlrOffset + ippePinfoLlrSize;
  static constexpr U32 ippdMirrorCodeToCmdCount = 512;
  static constexpr U32 ippdMirrorCodeToCmdCoreSize = ippdMirrorCodeToCmdCount * schanWordSize;
  static constexpr U32 ippdMirrorCodeToCmdSize = maxCores * ippdMirrorCodeToCmdCoreSize;

  static constexpr U32 readBufSize = ippdMirrorCodeToCmdOffset + ippdMirrorCodeToCmdSize;
  static_assert(readBufSize == 76'288);
};

/// Where the entries of one table and core lie in the buffer.
struct ReadRegion {
  template <class Table>
  static ReadRegion of(U32 chipType, U32 tableOffset, U32 count, U8 core = 0) {
    const U32 entryBytes = U32{Table::width(chipType, 0)} * CliShowConstants::schanWordSize;
    return {tableOffset + core * count * entryBytes, entryBytes, count};
  }

  template <class Table>
  static ReadRegion of(U32 chipType, SplitPlace place, U32 count, U8 core) {
    return core == 0 ? of<Table>(chipType, place.firstCore, count)
                     : of<Table>(chipType, place.otherCores, count, static_cast<U8>(core - 1));
  }

  U32 offset;
  U32 entryBytes;
  U32 count;
};

}  // namespace Hardware::Duve::Mivo
