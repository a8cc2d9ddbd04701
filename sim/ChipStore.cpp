/*
 * Keeps the table and register entries of a chip in an ordered map that holds no image made up of
 * zeros only. `write` upholds that rule by erasing such entries, `writeMasked` goes through `read`
 * and `write` to share it, and `read` fills in the zeros again.
 */
#include "sim/ChipStore.h"

#include <algorithm>

namespace Sim {

std::optional<ChipStore::Location> ChipStore::Location::of(const AsicUtils::AccessorClass& accessorClass,
                                                           Hardware::ChipType chipType,
                                                           const AsicUtils::Position& position) {
  const auto address = accessorClass.address(chipType, position);
  if (!address) {
    return std::nullopt;
  }
  return Location{accessorClass.isTable(), address->dstBlk, address->accType, address->schanAddr};
}

// Always returns exactly `size` bytes: a longer image is cut, and a shorter or absent one is
// filled up with zeros.
ChipStore::Image ChipStore::read(const Location& location, std::size_t size) const {
  const auto found = entries_.find(location);
  Image image = found == entries_.end() ? Image() : found->second;
  image.resize(size);
  return image;
}

void ChipStore::write(const Location& location, std::span<const U8> image) {
  // Also true of an empty image. `entries` and `entryCount` rely on zero entries being absent.
  if (std::ranges::all_of(image, [](U8 byte) { return byte == 0; })) {
    entries_.erase(location);
  } else {
    entries_[location].assign(image.begin(), image.end());
  }
}

void ChipStore::writeMasked(const Location& location, std::span<const U8> image, std::span<const U8> mask) {
  const auto found = entries_.find(location);
  // Long enough for the stored bytes beyond the mask to survive.
  Image merged = read(location, std::max(mask.size(), found == entries_.end() ? 0 : found->second.size()));
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // Stored 0xF0, image 0x0F and mask 0x3C give 0xC0 | 0x0C = 0xCC.
    merged[i] = static_cast<U8>((merged[i] & ~mask[i]) | (i < image.size() ? image[i] & mask[i] : 0));
  }
  write(location, merged);
}

void ChipStore::clear(const Location& first, U32 count) {
  const auto doomed = entries(first, count);
  entries_.erase(doomed.begin(), doomed.end());
}

}  // namespace Sim
