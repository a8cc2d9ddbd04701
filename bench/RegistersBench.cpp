#include <cstring>

#include "DuveMivo/registers/Cgm.h"
#include "DuveMivo/registers/Mdb.h"
#include "bench/Bench.h"

namespace {

using namespace Hardware;

/// The same bits as `SnifActionTable::destination`, by hand, with an offset and a width that the compiler cannot see.
void registerShiftAndMask(Bench::State& state) {
  U8 image[12] = {};
  struct {
    U8* buf;
    U32 offset;
    U32 width;
  } field{image, 1, 21};
  U32 value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&field);
    U32 word = 0;
    std::memcpy(&word, field.buf + field.offset / 32 * 4, sizeof word);
    const U32 mask = ((1U << field.width) - 1) << field.offset % 32;
    word = (word & ~mask) | ((++value & 0xfffff) << field.offset % 32 & mask);
    std::memcpy(field.buf + field.offset / 32 * 4, &word, sizeof word);
    benchmark::ClobberMemory();
    std::memcpy(&word, field.buf + field.offset / 32 * 4, sizeof word);
    benchmark::DoNotOptimize(word >> field.offset % 32 & ((1U << field.width) - 1));
  }
}

void registerNamedField(Bench::State& state) {
  SnifActionTable::WithStorage entry(BCM88850_A0);
  U32 value = 0;
  const Bench::CountAllocations allocations(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&entry);
    entry.destinationIs(++value & 0xfffff);
    benchmark::ClobberMemory();
    benchmark::DoNotOptimize(entry.destination());
  }
}
const Bench::Side sides[] = {{"registerShiftAndMask", registerShiftAndMask},
                             {"registerNamedField", registerNamedField}};

/// All that a command asks of an accessor, through the general paths too. It is here for its count of allocations.
void registerWholeEntry(benchmark::State& state) {
  U8 image[24] = {};
  const Pelto::String name = "sflowInputInterface";
  const Bench::CountAllocations allocations(state);
  for (auto _ : state) {
    EsemSnmpSrcDb entry(BCM88690_B0, image, 4 * EsemSnmpSrcDb::width(BCM88690_B0, 0));
    U32 address = 0, accType = 0, block = 0;
    entry.getSchanAddress(address, accType, block, 0);
    entry.systemPortIs(256);
    entry.stringFieldIs(name, 7);
    entry.setField64(37, 0x120);
    entry.hitsMask();
    entry.entryIs(entry.entry());
    benchmark::DoNotOptimize(entry.getAllFields());
  }
}
BENCHMARK(registerWholeEntry);

// Found 2.0 to 2.3, timed in turns, as the build places the two loops; an accessor that cost twice as much comes out
// at 4.
const Bench::Ratio namedField("A named field's set and get, over a hand-written shift and mask", "registerNamedField",
                              "registerShiftAndMask", 3);

}  // namespace
