#pragma once

#include <map>
#include <ranges>
#include <span>
#include <vector>

#include "platform/duve/Catalogue.h"

namespace Sim {

/// The tables, registers and exact-match databases of one chip. It is sparse: what was never written reads as zero.
class ChipStore {
 public:
  using Image = std::vector<U8>;

  /// The entries of a table lie at consecutive addresses, which is how locations are ordered.
  struct Location {
    static Location table(const AsicUtils::SchanAddress& at) { return {true, at.dstBlk, at.accType, at.schanAddr}; }
    /// Nothing for an entry that the chip does not have.
    static std::optional<Location> of(const AsicUtils::AccessorClass& accessorClass, Hardware::ChipType chipType,
                                      const AsicUtils::Position& position);

    auto operator<=>(const Location&) const = default;

    bool isTable = true;
    U32 dstBlk = 0;
    U32 accType = 0;
    U32 schanAddr = 0;
  };

  struct ExactMatchKey {
    auto operator<=>(const ExactMatchKey&) const = default;

    /// The name of the entry's layout. Layouts share a physical table, and their tags keep their keys apart.
    Pelto::String layout;
    U32 physicalTable = 0;
    U64 key = 0;
  };

  explicit ChipStore(Hardware::ChipType chipType) : chipType_(chipType) {}

  Hardware::ChipType chipType() const { return chipType_; }

  /// The entry's first `size` bytes.
  Image read(const Location& location, std::size_t size) const;
  /// Replaces the whole entry; an empty image clears it.
  void write(const Location& location, std::span<const U8> image);
  /// Replaces the bits that are set in `mask`. Those beyond the end of `image` become zero.
  void writeMasked(const Location& location, std::span<const U8> image, std::span<const U8> mask);

  /// The entries that are not zero among the `count` from `first` on, as pairs of location and image.
  auto entries(const Location& first, U32 count) const {
    return std::ranges::subrange(entries_.lower_bound(first), entries_.lower_bound(after(first, count)));
  }
  void clear(const Location& first, U32 count);
  /// How many entries, of tables and of exact-match databases, are not zero.
  std::size_t entryCount() const { return entries_.size() + exactMatch_.size(); }

  std::map<ExactMatchKey, Image>& exactMatch() { return exactMatch_; }
  const std::map<ExactMatchKey, Image>& exactMatch() const { return exactMatch_; }
  /// Every table and register entry that is not zero.
  const std::map<Location, Image>& entries() const { return entries_; }

 private:
  static Location after(Location location, U32 count) {
    location.schanAddr += count;
    return location;
  }

  Hardware::ChipType chipType_;
  std::map<Location, Image> entries_;
  std::map<ExactMatchKey, Image> exactMatch_;
};

}  // namespace Sim
