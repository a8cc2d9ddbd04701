#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

/// The agent commands that lead to a read-back.
struct CliRequestType {
  static constexpr const char* showMirroringCmd = "mirroring";
  static constexpr const char* showSflowCmd = "sflow";
  static constexpr const char* showMirroringEgressTableCmd = "mirroring egress table";
};

/// The layout of a read-back's DMA buffer: one region for each table, as large as the widest chip needs it. Entries lie
/// packed at the width that they have on the chip that is read, and a per-core table's cores one after another.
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

  static constexpr U32 readBufSize = itppSniffSysHeaderInfoOffset + itppSniffSysHeaderInfoSize;
  static_assert(readBufSize == 47'744);
};

/// Where the entries of one table and core lie in the buffer.
struct ReadRegion {
  template <class Table>
  static ReadRegion of(U32 chipType, U32 tableOffset, U32 count, U8 core = 0) {
    const U32 entryBytes = U32{Table::width(chipType, 0)} * CliShowConstants::schanWordSize;
    return {tableOffset + core * count * entryBytes, entryBytes, count};
  }

  U32 offset;
  U32 entryBytes;
  U32 count;
};

}  // namespace Hardware::Duve::Mivo
