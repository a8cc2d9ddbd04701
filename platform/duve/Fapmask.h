#pragma once

#include <array>
#include <vector>

#include "platform/duve/Ids.h"

namespace SchanAccel {

/// The accelerator knows fewer FAPs than the chip layer can number.
using FapId = Qel::Id<"SchanAccel::FapId", U8, 0, 128>;

/// A set of FAPs, written as their ids joined by commas. An id is taken as a `SchanAccel::FapId`: its null is never a
/// member, and a larger one throws `Qel::RangeException`. In a composite key, whose fields are joined by commas, it is
/// a value of 128 bits instead, in hexadecimal, FAP n its bit n: "0x5" for FAPs 0 and 2.
class Fapmask {
 public:
  /// The mask of one FAP.
  static Fapmask of(U32 fap);
  static Fapmask allFaps();

  void fapIdIs(U32 fap, bool member);
  bool has(U32 fap) const;
  bool empty() const { return *this == Fapmask(); }
  /// In ascending order.
  std::vector<Hardware::Duve::FapId> fapIds() const;
  /// Null in an empty mask.
  Hardware::Duve::FapId firstFapId() const;

  Fapmask& operator|=(const Fapmask& other);
  Fapmask& operator&=(const Fapmask& other);
  Fapmask& operator-=(const Fapmask& other);
  friend Fapmask operator|(Fapmask left, const Fapmask& right) { return left |= right; }
  friend Fapmask operator&(Fapmask left, const Fapmask& right) { return left &= right; }
  friend Fapmask operator-(Fapmask left, const Fapmask& right) { return left -= right; }
  auto operator<=>(const Fapmask&) const = default;

  /// Either form.
  static std::optional<Fapmask> parse(std::string_view text);
  Pelto::String stringValue() const;
  Pelto::String keyFieldText() const;

 private:
  static constexpr U32 wordBits = 64;

  std::array<U64, FapId::null / wordBits> words_{};
};

}  // namespace SchanAccel
