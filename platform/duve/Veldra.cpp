#include "platform/duve/Veldra.h"

#include "platform/framework/Assert.h"

namespace Veldra {

void VeldraChunk::checkRange(U64 offset, U64 length) const {
  QEL_ASSERT(offset <= size() && length <= size() - offset, length << " bytes at " << offset << " of " << size());
}

void VeldraChunk::write(U64 offset, const void* bytes, U64 length) {
  checkRange(offset, length);
  std::copy_n(static_cast<const U8*>(bytes), length, bytes_.data() + offset);
}

void VeldraChunk::read(U64 offset, void* bytes, U64 length) const {
  checkRange(offset, length);
  std::copy_n(bytes_.data() + offset, length, static_cast<U8*>(bytes));
}

Pelto::Ptr<VeldraChunk> VeldraManagerBase::createChunk(const Pelto::String& chunkName, U64 size, ChunkMode,
                                                       DmamemMode) {
  return chunks_[chunkName] = std::make_shared<VeldraChunk>(size);
}

Pelto::Ptr<VeldraChunk> VeldraManagerBase::chunk(const Pelto::String& chunkName) const {
  const auto entry = chunks_.find(chunkName);
  return entry == chunks_.end() ? nullptr : entry->second;
}

}  // namespace Veldra

namespace Hardware::Duve {

Veldra::DmamemMode getVeldraDmamemMode(const Status& status) {
  return status.fapId.empty() ? Veldra::DmamemMode::none : Veldra::DmamemMode::dmamem;
}

}  // namespace Hardware::Duve
