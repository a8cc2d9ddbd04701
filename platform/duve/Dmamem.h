#pragma once

#include <map>
#include <span>
#include <vector>

#include "platform/framework/Types.h"

namespace Hardware::Duve {

struct Status;

/// The named areas of one process that devices can reach. They go when the process does.
class DmaMemory {
 public:
  DmaMemory();
  static Pelto::Ptr<DmaMemory> ofProcess();

  /// Whose areas these are: `AGENT_PROCESS_NAME`, read once.
  const std::optional<Pelto::String>& agentName() const { return agentName_; }

  /// The area's bus address; 0 if the name is taken. Its content is arbitrary.
  U64 alloc(const Pelto::String& name, U32 size);
  /// Null for an unknown name.
  U8* map(const Pelto::String& name);
  void unmap(const Pelto::String& name, const void* address, U32 size);
  /// The area must not be mapped.
  void free(const Pelto::String& name);

  /// What a device reaches at a bus address; empty unless all of it lies in one area.
  std::span<U8> at(U64 busAddress, U64 size);

  std::vector<Pelto::String> names() const;

 private:
  struct Area {
    std::vector<U8> bytes;
    U32 mappings = 0;
  };

  Area* find(const Pelto::String& name);

  std::optional<Pelto::String> agentName_;
  std::map<U64, Area> areas_;
  std::map<Pelto::String, U64> busAddresses_;
  /// Above 32 bits and never used twice, so that a cut or stale address reaches nothing.
  U64 nextBusAddress_ = U64{1} << 36;
};

/// The bus address of a new area that every chip of the system can reach; 0 on failure.
U64 dmamemAlloc(const Pelto::Ptr<const Status>& duveStatus, const Pelto::String& name, U32 size, bool persistent);

}  // namespace Hardware::Duve

/// The whole area's address in this process; null on failure.
void* dmamem_map(const Pelto::String& name, int writable, U32 offset, U32 flags);
void dmamem_unmap(const Pelto::String& name, void* address, U32 size);
void dmamem_free(const Pelto::String& name);
