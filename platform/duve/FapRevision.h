#pragma once

#include <vector>

#include "platform/duve/ChipType.h"
#include "platform/framework/Format.h"

namespace Hardware::Duve {

/// A family of chips. The numbers rise with the generations.
enum FapType : U8 {
  fapTypeUnknown = 0,
  fapTypeBeforeJericho = 1,
  fapTypeJericho = 2,
  fapTypeJericho2 = 3,
  fapTypeJericho3 = 4,
};

/// Chips of one major revision share their table layouts: 6 to 10 are Jericho2; 11, 12 and 14 Jericho3.
using FapRevMajor = U8;
inline constexpr FapRevMajor revMajorBcm88800 = 7;
inline constexpr FapRevMajor revMajorBcm88480 = 10;

/// A chip type beyond the last generation is fatal.
FapType chipTypeToFapType(ChipType chipType);

/// What a FAP is. The default is the zero revision, of no chip.
class FapRevision {
 public:
  FapRevision() = default;
  explicit FapRevision(ChipType chipType);

  FapRevMajor revMajor() const { return revMajor_; }
  ChipType chipType() const { return chipType_; }
  FapType fapType() const { return chipTypeToFapType(chipType_); }
  U8 numCores() const;
  /// The generation of the chip's software development kit. Every chip here runs the sixth.
  U8 sdkVersion() const { return 6; }

  auto operator<=>(const FapRevision&) const = default;

 private:
  FapRevMajor revMajor_ = 0;
  ChipType chipType_ = chipTypeUnknown;

 public:
  QEL_FIELDS(revMajor_, chipType_);
};

/// One revision of every chip that the platform knows, in the order of the chip types.
std::vector<FapRevision> knownFapRevisions();

}  // namespace Hardware::Duve
