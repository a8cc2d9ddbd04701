#pragma once

#include "platform/framework/Types.h"

namespace SchanAccel {
struct HwShadow;
}
namespace Veldra {
class VeldraChunk;
}

namespace Hardware::Duve::Mivo {

/// Lays the tables of `hwShadow` out in `chunk`, where other processes find them, and tells each table its place. The
/// chunk gets a header with the offsets of the tables, and for each table a header, room for its data and guard words.
/// Tables that do not fit are fatal.
void createVeldraHwShadow(const SchanAccel::HwShadow& hwShadow, const Pelto::Ptr<Veldra::VeldraChunk>& chunk);

}  // namespace Hardware::Duve::Mivo
