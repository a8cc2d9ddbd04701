#include "platform/duve/Dmamem.h"

#include <cstdlib>

#include "platform/framework/Assert.h"
#include "platform/framework/Process.h"

namespace Hardware::Duve {
namespace {

constexpr U64 pageSize = 4096;
constexpr U8 leftOvers = 0xA5;

}  // namespace

DmaMemory::DmaMemory() {
  if (const char* name = std::getenv("AGENT_PROCESS_NAME")) {
    agentName_ = name;
  }
}

Pelto::Ptr<DmaMemory> DmaMemory::ofProcess() { return AgentBase::Process::current().instance<DmaMemory>(); }

U64 DmaMemory::alloc(const Pelto::String& name, U32 size) {
  const U64 busAddress = nextBusAddress_;
  if (!busAddresses_.emplace(name, busAddress).second) {
    return 0;
  }
  areas_[busAddress].bytes.assign(size, leftOvers);
  nextBusAddress_ += (size / pageSize + 1) * pageSize;
  return busAddress;
}

DmaMemory::Area* DmaMemory::find(const Pelto::String& name) {
  const auto found = busAddresses_.find(name);
  return found == busAddresses_.end() ? nullptr : &areas_.at(found->second);
}

U8* DmaMemory::map(const Pelto::String& name) {
  Area* area = find(name);
  if (!area) {
    return nullptr;
  }
  ++area->mappings;
  return area->bytes.data();
}

void DmaMemory::unmap(const Pelto::String& name, const void* address, U32 size) {
  Area* area = find(name);
  QEL_ASSERT(area && area->mappings > 0 && area->bytes.data() == address && area->bytes.size() == size,
             "no such mapping of " << name);
  --area->mappings;
}

void DmaMemory::free(const Pelto::String& name) {
  const Area* area = find(name);
  QEL_ASSERT(area && area->mappings == 0, name << " is unknown or still mapped");
  areas_.erase(busAddresses_.extract(name).mapped());
}

std::span<U8> DmaMemory::at(U64 busAddress, U64 size) {
  const auto above = areas_.upper_bound(busAddress);
  if (above == areas_.begin()) {
    return {};
  }
  auto& [start, area] = *std::prev(above);
  const U64 offset = busAddress - start;
  if (offset > area.bytes.size() || size > area.bytes.size() - offset) {
    return {};
  }
  return std::span(area.bytes).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::vector<Pelto::String> DmaMemory::names() const {
  std::vector<Pelto::String> result;
  for (const auto& [name, busAddress] : busAddresses_) {
    result.push_back(name);
  }
  return result;
}

// The simulated chips share one bus, and no area outlives its process.
U64 dmamemAlloc(const Pelto::Ptr<const Status>&, const Pelto::String& name, U32 size, bool) {
  return DmaMemory::ofProcess()->alloc(name, size);
}

}  // namespace Hardware::Duve

using Hardware::Duve::DmaMemory;

void* dmamem_map(const Pelto::String& name, int, U32, U32) { return DmaMemory::ofProcess()->map(name); }

void dmamem_unmap(const Pelto::String& name, void* address, U32 size) {
  DmaMemory::ofProcess()->unmap(name, address, size);
}

void dmamem_free(const Pelto::String& name) { DmaMemory::ofProcess()->free(name); }
