#include "platform/duve/tcam/DbBankMap.h"

#include <algorithm>

#include "platform/framework/Assert.h"

namespace Hardware::Duve::RuviVO {

using VazaVivo::entriesPerBank;

U8 VazaVivoBankMap::banksInUse() const {
  U8 count = bankCount();
  while (count > 0 && banks_[count - 1].nofFree == entriesPerBank) {
    --count;
  }
  return count;
}

U32 VazaVivoBankMap::nofTaken() const {
  U32 taken = 0;
  for (const Bank& bank : banks_) {
    taken += entriesPerBank - bank.nofFree;
  }
  return taken;
}

std::optional<Entries> VazaVivoBankMap::allocate(U32 nofEntries) {
  if (nofEntries > bankCount() * entriesPerBank - nofTaken()) {
    return std::nullopt;
  }
  Entries blocks;
  for (Bank& bank : banks_) {
    while (nofEntries > 0 && !bank.freeRuns.empty()) {
      const auto [offset, length] = *bank.freeRuns.begin();
      const U32 taken = std::min(length, nofEntries);
      bank.freeRuns.erase(offset);
      if (taken < length) {
        bank.freeRuns.emplace(offset + taken, length - taken);
      }
      bank.nofFree -= taken;
      nofEntries -= taken;
      blocks.push_back({bank.number, offset, taken});
    }
  }
  return blocks;
}

void VazaVivoBankMap::free(const EntryBlock& block) {
  const auto bank = std::ranges::find(banks_, block.bank, &Bank::number);
  QEL_ASSERT(bank != banks_.end());
  bank->nofFree += block.nofEntries;

  auto& runs = bank->freeRuns;
  const auto run = runs.emplace(block.offset, block.nofEntries).first;
  const auto joinNext = [&runs](auto first) {
    if (const auto next = runs.find(first->first + first->second); next != runs.end()) {
      first->second += next->second;
      runs.erase(next);
    }
  };
  joinNext(run);
  if (run != runs.begin()) {
    joinNext(std::prev(run));
  }
}

}  // namespace Hardware::Duve::RuviVO
