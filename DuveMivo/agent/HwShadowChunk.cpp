/*
 * Lays out a chunk of memory for the hardware shadow tables and tells each table where its data
 * lies in it. The chunk holds one header with the offset of every table, then for each table a
 * header, its data area and two guard words. All offsets are planned and the total is checked
 * before the first write. The data areas themselves are not written here.
 */
#include "DuveMivo/agent/HwShadowChunk.h"

#include <array>
#include <bit>

#include "platform/duve/HwShadow.h"
#include "platform/duve/Veldra.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {
namespace {

static_assert(std::endian::native == std::endian::little, "the chunk's integers are little-endian");

constexpr U32 MAX_NUM_TABLES = 45;
constexpr U32 completeMagic = 0x1234ABCD;

struct ChunkHeader {
  /// 0 while the layout is being written.
  U32 magic = 0;
  U32 totalSize = 0;
  U32 numTables = 0;
  std::array<U32, MAX_NUM_TABLES> tableOffset{};
};
static_assert(sizeof(ChunkHeader) == 192);

struct TableHeader {
  U32 magic = 0xEF5678AB;
  std::array<char, 32> tableName{};
  U32 dataSize = 0;
  std::array<U32, 2> reserved{};
};
static_assert(sizeof(TableHeader) == 48);

constexpr std::array<U32, 2> guardWords{0x12345678, 0x90ABCDEF};
constexpr U32 blockOverhead = sizeof(TableHeader) + sizeof(guardWords);

/// Rounded up, so that every table's data begins at a multiple of 8.
U32 dataSizeOf(const SchanAccel::HwTableBase& table) { return (table.size() + 7) / 8 * 8; }

template <class T>
void write(Veldra::VeldraChunk& chunk, U32 offset, const T& record) {
  // Copies the record's bytes as they lie in memory, so the asserted struct sizes and byte order
  // are the chunk's format.
  chunk.write(offset, &record, sizeof(record));
}

ChunkHeader planLayout(const SchanAccel::HwShadow& hwShadow) {
  // Checked ahead of the loop, which indexes tableOffset without a bound of its own.
  QEL_ASSERT_AS(hwShadow.table.size() <= MAX_NUM_TABLES, "localHwShadowHdr.numTables <= MAX_NUM_TABLES");
  ChunkHeader header{.totalSize = sizeof(ChunkHeader)};
  TRACE(0, "header size {}", sizeof(ChunkHeader));
  for (const auto& [name, table] : hwShadow.table) {
    TRACE(0, "Table: {}", name);
    TRACE(0, "table {} i {} size {} rounded {} total {}", name, header.numTables, table->size(), dataSizeOf(*table),
          table->size() + blockOverhead);
    header.tableOffset[header.numTables++] = header.totalSize;
    // A first table of 13 bytes starts at 192; 16 bytes of data and 56 of overhead put the next at
    // 264. Their data begins at 240 and 312.
    header.totalSize += dataSizeOf(*table) + blockOverhead;
  }
  return header;
}

void placeTable(HwTableBase& table, const Pelto::Ptr<Veldra::VeldraChunk>& chunk, U32 offset) {
  TableHeader header{.dataSize = dataSizeOf(table)};
  // Strictly less, so that even a name of 31 characters leaves a zero byte at its end.
  QEL_ASSERT_AS(table.name().size() < header.tableName.size(), "sizeof( thdr.tableName ) > tblIter->name().bytes()");
  table.name().copy(header.tableName.data(), header.tableName.size());

  const U32 dataOffset = offset + U32{sizeof(TableHeader)};
  write(*chunk, offset, header);
  write(*chunk, dataOffset + header.dataSize, guardWords);
  table.veldraChunkIs(chunk);
  table.veldraOffsetIs(dataOffset);
  TRACE(0, "Allocated HwShadow for {}: veldraOffset {} table size {} total size {}", table.name(), dataOffset,
        header.dataSize, header.dataSize + blockOverhead);
}

}  // namespace

void createVeldraHwShadow(const SchanAccel::HwShadow& hwShadow, const Pelto::Ptr<Veldra::VeldraChunk>& chunk) {
  ChunkHeader header = planLayout(hwShadow);
  TRACE(0, "Veldra created :{:#x} size: {}", reinterpret_cast<std::uintptr_t>(chunk.get()), header.totalSize);
  TRACE(0, "veldra local memory size: {} used: {}", chunk->size(), header.totalSize);
  QEL_ASSERT_AS(header.totalSize <= chunk->size(), "size <= veldraChunk()->size()");

  write(*chunk, 0, header);
  // Offsets pair with tables by position alone: both loops must walk the same unchanged table
  // collection.
  auto offset = header.tableOffset.begin();
  for (const auto& [name, table] : hwShadow.table) {
    placeTable(dynamic_cast<HwTableBase&>(*table), chunk, *offset++);
  }
  // Set only after every table is placed; if the cast above throws, the magic stays 0.
  header.magic = completeMagic;
  write(*chunk, 0, header);
}

}  // namespace Hardware::Duve::Mivo
