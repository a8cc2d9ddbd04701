#pragma once

#include "platform/framework/Entity.h"

namespace Veldra {
class VeldraChunk;
}

namespace SchanAccel {

/// A chip table of which software keeps a copy.
class HwTableBase : public Qel::Entity {
 public:
  using Entity::Entity;

  /// The bytes that the copy takes in a hardware shadow.
  virtual U32 size() const { return 0; }
};

/// The copies of some chip tables, by name.
struct HwShadow : Qel::Entity {
  using Entity::Entity;

  void tableIs(const Pelto::Ptr<HwTableBase>& newTable) { table.is(newTable->name(), newTable); }

  Qel::Map<Pelto::String, Pelto::Ptr<HwTableBase>> table;
};

}  // namespace SchanAccel

namespace Hardware::Duve {

/// A table whose copy lies in a chunk of shared memory. It keeps the chunk's storage alive.
class HwTableBase : public SchanAccel::HwTableBase {
 public:
  using SchanAccel::HwTableBase::HwTableBase;

  QEL_ATTR(Pelto::Ptr<Veldra::VeldraChunk>, veldraChunk);
  QEL_ATTR(U32, veldraOffset);
};

}  // namespace Hardware::Duve
