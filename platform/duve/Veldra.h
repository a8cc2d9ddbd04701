#pragma once

#include <span>

#include "platform/entities/DuveStatus.h"
#include "platform/entities/VeldraAudit.h"

namespace Vantry {
class EntityManager;
class MountGroup;
}  // namespace Vantry

namespace Veldra {

/// Only the first chunk mode is in use.
using ChunkMode = U8;
enum class DmamemMode : U8 { none, dmamem };

/// A block of shared memory, zero at first. It lives as long as somebody holds it.
class VeldraChunk : public Pelto::Node {
 public:
  explicit VeldraChunk(U64 size) : bytes_(static_cast<std::size_t>(size)) {}

  U64 size() const { return bytes_.size(); }
  std::span<const U8> bytes() const { return bytes_; }

  /// Reaching beyond the chunk is fatal.
  void write(U64 offset, const void* bytes, U64 length);
  void read(U64 offset, void* bytes, U64 length) const;

 private:
  void checkRange(U64 offset, U64 length) const;

  std::vector<U8> bytes_;
};

/// Hands out named chunks.
class VeldraManagerBase : public Qel::Entity {
 public:
  using Entity::Entity;

  /// It takes the name over from any earlier chunk.
  Pelto::Ptr<VeldraChunk> createChunk(const Pelto::String& chunkName, U64 size, ChunkMode mode, DmamemMode dmamemMode);
  /// Withdraws the name; the tables that lie in the chunk can go on using it.
  void freeChunk(const Pelto::String& chunkName) { chunks_.erase(chunkName); }
  /// Null if no chunk has that name.
  Pelto::Ptr<VeldraChunk> chunk(const Pelto::String& chunkName) const;

 private:
  std::map<Pelto::String, Pelto::Ptr<VeldraChunk>> chunks_;
};

/// An agent's shared-table and audit manager. The simulated switch runs no audits, so it needs no entity of its own.
class VeldraManager : public VeldraManagerBase {
 public:
  VeldraManager(Pelto::String name, U16 cellId) : VeldraManagerBase(std::move(name)), cellId_(cellId) {}

  U16 cellId() const { return cellId_; }

  void mountObjects(Vantry::MountGroup&) {}
  void initialize(const Vantry::EntityManager&) {}

 private:
  U16 cellId_;
};

}  // namespace Veldra

namespace Hardware::Duve {

/// What an agent's shared tables are made from.
struct SharedVeldraInfo : Pelto::Node {
  SharedVeldraInfo(Pelto::Ptr<Veldra::VeldraManagerBase> manager, Pelto::Ptr<Veldra::AuditRequest> auditRequest,
                   Pelto::Ptr<const Status> status)
      : veldra(std::move(manager)), veldraSharedAuditRequest(std::move(auditRequest)), duveStatus(std::move(status)) {}

  const Pelto::Ptr<Veldra::VeldraManagerBase> veldra;
  const Pelto::Ptr<Veldra::AuditRequest> veldraSharedAuditRequest;
  const Pelto::Ptr<const Status> duveStatus;
};

/// Chunks lie in DMA memory wherever there is a chip to read them.
Veldra::DmamemMode getVeldraDmamemMode(const Status& status);

}  // namespace Hardware::Duve
