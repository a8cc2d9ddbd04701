/*
 * Has createVeldraHwShadow lay tables out in a 512-byte chunk and reads the raw words back, which
 * pins the byte layout itself. Tables must be added to the shadow before the layout is made, and
 * words() takes its offset in bytes but its count in 32-bit words.
 */
#include <gtest/gtest.h>

#include "DuveMivo/agent/HwShadowChunk.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/Veldra.h"

namespace Hardware::Duve::Mivo {
namespace {

struct Table : HwTableBase {
  Table(Pelto::String name, U32 size) : HwTableBase(std::move(name)), bytes(size) {}
  U32 size() const override { return bytes; }

  U32 bytes;
};

class HwShadowChunk : public testing::Test {
 protected:
  Pelto::Ptr<Table> add(const Pelto::String& name, U32 size) {
    const auto table = std::make_shared<Table>(name, size);
    shadow.tableIs(table);
    return table;
  }

  std::vector<U32> words(U64 offset, std::size_t count) const {
    std::vector<U32> result(count);
    chunk->read(offset, result.data(), count * sizeof(U32));
    return result;
  }

  SchanAccel::HwShadow shadow;
  Pelto::Ptr<Veldra::VeldraChunk> chunk = std::make_shared<Veldra::VeldraChunk>(512);
};

TEST_F(HwShadowChunk, TablesLieBackToBackBetweenHeadersAndGuards) {
  using Words = std::vector<U32>;
  const auto first = add("abcde", 100);
  const auto second = add(Pelto::String(31, 'z'), 104);
  createVeldraHwShadow(shadow, chunk);

  EXPECT_EQ(words(0, 6), (Words{0x1234ABCD, 512, 2, 192, 352, 0}));
  EXPECT_EQ(words(192, 12), (Words{0xEF5678AB, 0x64636261, 0x65, 0, 0, 0, 0, 0, 0, 104, 0, 0}));
  // The first table's data starts at 192 + 48 = 240 and its 100 bytes are rounded up to 104, so
  // its guard lies at 344 and the next header at 352.
  EXPECT_EQ(words(344, 3), (Words{0x12345678, 0x90ABCDEF, 0xEF5678AB}));
  EXPECT_EQ(words(384, 2), (Words{0x007A7A7A, 104}));
  EXPECT_EQ(words(504, 2), (Words{0x12345678, 0x90ABCDEF}));
  EXPECT_EQ(first->veldraOffset(), 240U);
  EXPECT_EQ(second->veldraOffset(), 400U);
  EXPECT_EQ(second->veldraChunk(), chunk);
}

TEST_F(HwShadowChunk, WhatDoesNotFitIsFatal) {
  // 265 is rounded up to 272, and 192 + 48 + 272 + 8 bytes of guard is 520; 264 would just fit.
  add("large", 265);
  EXPECT_DEATH(createVeldraHwShadow(shadow, chunk), "size <= veldraChunk");
  shadow.table.delAll();
  // The header keeps 32 bytes for the name, so 31 characters and the terminating zero are the
  // limit.
  add(Pelto::String(32, 'z'), 8);
  EXPECT_DEATH(createVeldraHwShadow(shadow, chunk), "thdr.tableName");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
