/*
 * Decodes the valid entries of a chip's TCAMs into one sorted list. `TcamView::read` asks the
 * service for the owner of each bank and hands the bank to a `BankReader`, which checks and
 * decodes the key first and the action only for an entry that is valid. The database's layout
 * decides how many banks an entry spans and how its bits are split up. Nothing is kept between
 * reads.
 */
#include "sim/TcamView.h"

#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/framework/Codec.h"
#include "sim/Chips.h"
#include "sim/TcamService.h"

namespace Sim {
namespace {

using namespace Hardware::Duve;
using namespace VazaVivo;

struct ValidEntry {
  Database database = dbNone;
  U16 bank = 0;
  U32 offset = 0;
  U16 core = 0;
  /// The qualifiers that the entry compares: their values, and under `mask` which of their bits count.
  std::map<TcamQualifier, U64> qualifier;
  std::map<TcamQualifier, U64> mask;
  ZavaRurera::TcamHwAction::Fields action;

  QEL_FIELDS(database, bank, offset, core, qualifier, mask, action);
};

struct ValidEntries {
  std::vector<ValidEntry> entry;

  QEL_FIELDS(entry);
};

/// Reads one bank, or the pair that begins with it. A bank without a layout shows only where its valid entries are.
struct BankReader {
  U8 width() const { return dbInfo ? banksPerEntry(dbInfo->keySize()) : 1; }

  ChipStore::Location location(TcamMemory memory, U16 inBank, U32 offset) const {
    return ChipStore::Location::table(tcamSchanAddress(core, memory, inBank, offset));
  }

  template <class Image>
  Image read(TcamMemory memory, U16 inBank, U32 offset) const {
    std::array<U8, sizeof(Image)> bytes;
    std::ranges::copy(chip.read(location(memory, inBank, offset), bytes.size()), bytes.begin());
    return std::bit_cast<Image>(bytes);
  }

  void appendValidEntries(Database owner, std::vector<ValidEntry>& entries) const {
    const ChipStore::Location first = location(TcamMemory::key, bank, 0);
    // A pair is found through its first bank alone; `decodeKey` then looks up the other half at
    // the same offset.
    for (const auto& [at, image] : chip.entries(first, entriesPerBank)) {
      ValidEntry entry{.database = owner, .bank = bank, .offset = at.schanAddr - first.schanAddr, .core = core};
      if (decodeKey(entry)) {
        decodeAction(entry);
        entries.push_back(std::move(entry));
      }
    }
  }

  /// Answers whether the entry is valid in each of its banks.
  bool decodeKey(ValidEntry& entry) const {
    Raw512 key;
    Raw512 mask;
    for (U16 half = 0; half < width(); ++half) {
      const auto image = read<WideTcamEntry>(TcamMemory::key, bank + half, entry.offset);
      if (!image.valid()) {
        return false;
      }
      // The second bank's bytes go right behind the first's, because the layout's key offsets
      // count across the whole pair.
      std::ranges::copy(image.key(), key.data() + half * keyBytesPerBank);
      std::ranges::copy(image.mask(), mask.data() + half * keyBytesPerBank);
    }
    if (dbInfo) {
      for (const auto& [qualifier, info] : dbInfo->qualifier) {
        // An all-zero mask means that the entry does not compare this qualifier, so it is left
        // out. A compared value of 0 still shows, as the mask decides and not the key.
        if (const U64 compared = mask.bits(info->keyOffset(), info->numberOfCopyBits())) {
          entry.qualifier[qualifier] = key.bits(info->keyOffset(), info->numberOfCopyBits());
          entry.mask[qualifier] = compared;
        }
      }
    }
    return true;
  }

  void decodeAction(ValidEntry& entry) const {
    if (dbInfo) {
      TcamActionWords words{};
      // Words beyond those that the key size uses stay zero.
      for (U16 word = 0; word < actionBanksPerEntry(dbInfo->keySize()); ++word) {
        words[word] = read<U32>(TcamMemory::action, firstActionBank(bank) + word, entry.offset);
      }
      entry.action = ZavaRurera::TcamHwAction::decode(*dbInfo, words);
    }
  }

  const ChipStore& chip;
  U16 core;
  U16 bank;
  Pelto::Ptr<const TcamDbInfo> dbInfo;
};

}  // namespace

Qel::Value TcamView::read(const Pelto::String& fapName) {
  const ChipStore& chip = chips_.named(fapName);
  const FapId fap = duveStatus_->fapId(fapName);
  ValidEntries valid;
  for (U16 core = 0; core < duveStatus_->numCores(fap); ++core) {
    const auto owners = service_.bankOwners(getSystemTcamId(fap, LocalCoreId(core)));
    for (U16 bank = 0; bank < banksPerTcam;) {
      const BankReader reader{chip, core, bank, service_.dbInfo(fap, owners[bank])};
      reader.appendValidEntries(owners[bank], valid.entry);
      // A pair at bank 4 moves on to bank 6. A bank without a layout moves on by one.
      bank += reader.width();
    }
  }
  // Entries were gathered core by core, so they are put in the order of bank, offset and core
  // here.
  std::ranges::sort(valid.entry, {},
                    [](const ValidEntry& entry) { return std::tie(entry.bank, entry.offset, entry.core); });
  return Qel::encode(valid);
}

void TcamView::checkExpectation(const Pelto::String& fapName, const Qel::Value& expected) {
  // Called for its check of the FAP's name; the result is not used. The decoding at the end
  // likewise serves to reject what does not fit.
  chips_.named(fapName);
  refuseVacuous(Qel::findVacuous<ValidEntries>(expected, false));
  Qel::decode<ValidEntries>(expected);
}

Qel::Value TcamView::keysAsRead(const Pelto::String&, Qel::Value expected) {
  return Qel::keysAsRead<ValidEntries>(std::move(expected));
}

}  // namespace Sim
