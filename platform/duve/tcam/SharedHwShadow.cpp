/*
 * Keeps one DMA area for each TCAM and key bank in use and copies entry images into it. Both
 * writers go through `store`, which gets its target from `getDmaAddress`, which in turn has `area`
 * allocate and zero the memory if it is new. Callers that need a bus address for a transfer use
 * the same arithmetic, so they point at exactly what was stored.
 */
#include "platform/duve/tcam/SharedHwShadow.h"

#include "platform/duve/Dmamem.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve {
namespace {

using VazaVivo::entriesPerBank;

constexpr U32 keyBankBytes = entriesPerBank * entryBytes(TcamMemory::key);
constexpr U32 actionBankBytes = entriesPerBank * entryBytes(TcamMemory::action);
constexpr U32 areaBytes = keyBankBytes + actionBanksPerBank * actionBankBytes;

}  // namespace

SharedHwShadow::SharedHwShadow(Pelto::Ptr<const SharedVeldraInfo> sharedVeldraInfo)
    : sharedVeldraInfo_(std::move(sharedVeldraInfo)), dmaMemory_(DmaMemory::ofProcess()) {}

SharedHwShadow::~SharedHwShadow() {
  for (const auto& [bank, area] : areas_) {
    dmaMemory_->free(area.name);
  }
}

void SharedHwShadow::bankHwIs(SystemTcamId tcamId, U16 bank, U32 offset, const WideTcamEntry& wide,
                              const NarrowTcamEntry*) {
  store({tcamId, TcamMemory::key, bank, offset}, &wide, 1);
}

void SharedHwShadow::actionBankHwIs(SystemTcamId tcamId, U16 actionBank, U32 offset, const U32* words, U32 count) {
  store({tcamId, TcamMemory::action, actionBank, offset}, words, count);
}

void SharedHwShadow::clearBank(SystemTcamId tcamId, U16 bank) {
  // A bank without an area needs no work, since `area` zeroes it on first use.
  if (const auto found = areas_.find({tcamId, bank}); found != areas_.end()) {
    std::ranges::fill(dmaMemory_->at(found->second.busAddress, areaBytes), 0);
  }
}

U64 SharedHwShadow::getDmaAddress(const Location& location) {
  QEL_ASSERT(location.offset < entriesPerBank);
  const U32 inBank = location.offset * entryBytes(location.memory);
  if (location.memory == TcamMemory::key) {
    return area(location.tcamId, location.bank).busAddress + inBank;
  }
  // Action bank 5, for instance, lies in the area of key bank 2, behind the keys and one action
  // bank: 5 / 2 = 2 and 5 % 2 = 1.
  return area(location.tcamId, location.bank / actionBanksPerBank).busAddress + keyBankBytes +
         location.bank % actionBanksPerBank * actionBankBytes + inBank;
}

const SharedHwShadow::Area& SharedHwShadow::area(SystemTcamId tcamId, U16 bank) {
  QEL_ASSERT(bank < VazaVivo::banksPerTcam);
  Area& area = areas_[{tcamId, bank}];
  if (area.busAddress == 0) {
    area.name = Qel::format("TcamShadow-{}-{}", tcamId, bank);
    area.busAddress = dmaMemory_->alloc(area.name, areaBytes);
    QEL_ASSERT(area.busAddress != 0, "no DMA memory for " << area.name);
    // Comes after the address is set, because `clearBank` finds the area through the map and fills
    // at that address.
    clearBank(tcamId, bank);
  }
  return area;
}

void SharedHwShadow::store(const Location& first, const void* entries, U32 count) {
  const U64 busAddress = getDmaAddress(first);
  // `getDmaAddress` has already checked the offset, so the subtraction cannot wrap.
  QEL_ASSERT(count <= entriesPerBank - first.offset);
  const U32 size = count * entryBytes(first.memory);
  std::copy_n(static_cast<const U8*>(entries), size, dmaMemory_->at(busAddress, size).begin());
}

}  // namespace Hardware::Duve
