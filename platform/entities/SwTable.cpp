/*
 * Converts entry images to and from hexadecimal text and keeps an owner's masks and entries. A
 * FAP's mask comes before its entries, since it fixes how many bytes are copied from each image.
 */
#include "platform/entities/SwTable.h"

#include "platform/duve/Bits.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"

namespace Hardware {

QEL_DEFINE(SwTable);

std::optional<SwTableImage> SwTableImage::parse(std::string_view text) {
  constexpr std::size_t digitsPerWord = 8;
  // Two characters are not counted as digits; the floor of 3 keeps the unsigned subtraction from
  // wrapping on short text.
  const std::size_t digits = std::max<std::size_t>(text.size(), 3) - 2;
  // Rounds up to whole 32-bit words: 9 digits take 2 words, so 8 bytes.
  SwTableImage image{std::vector<U8>((digits + digitsPerWord - 1) / digitsPerWord * sizeof(U32))};
  return Detail::fromHex(text, image.bytes) ? std::optional(image) : std::nullopt;
}

Pelto::String SwTableImage::stringValue() const { return Detail::toHex(bytes); }

void SwTable::setupSwTableMask(Duve::FapId fapId, const U8* mask, U32 length) {
  entryMaskIs(fapId, {{mask, mask + length}});
}

void SwTable::addSwTableEntry(const U8* image, Duve::FapId fapId, U16 index, U8 arrayIndex, U8 instance) {
  const SwTableImage* mask = entryMask.find(fapId);
  QEL_ASSERT(mask, name() << " has no mask for FAP " << fapId);
  entryIs({fapId, index, arrayIndex, instance}, {{image, image + mask->bytes.size()}});
}

void SwTable::removeEntriesForFap(Duve::FapId fapId) {
  // The keys are copied out first, so that no deletion disturbs a walk over the map.
  for (const EntryKey& key : entryKeysForFap(fapId)) {
    entryDel(key);
  }
}

std::vector<EntryKey> SwTable::entryKeysForFap(Duve::FapId fapId) const {
  std::vector<EntryKey> keys;
  // The other key fields default to 0, so the walk starts at the FAP's lowest possible key.
  for (auto next = entry().lower_bound({fapId}); next != entry.end() && next->first.fapId == fapId; ++next) {
    keys.push_back(next->first);
  }
  return keys;
}

}  // namespace Hardware
