/*
 * Answers what a chip is from two tables: one gives its major revision and cores, the other its
 * family by ranges of chip numbers.
 */
#include "platform/duve/FapRevision.h"

#include "platform/framework/Assert.h"

namespace Hardware::Duve {
namespace {

struct ChipFacts {
  ChipType chipType = chipTypeUnknown;
  FapRevMajor revMajor = 0;
  U8 numCores = 0;
};

constexpr ChipFacts chips[] = {
    {chipTypeJericho, 3, 2}, {BCM88690_B0, 6, 2},  {BCM88800_A0, 7, 1},  {BCM88850_A0, 8, 2},  {BCM88859_A2, 9, 1},
    {BCM88480_A0, 10, 1},    {BCM88480_B0, 10, 1}, {BCM88860_A0, 11, 4}, {BCM88890_A0, 11, 4}, {BCM88870_A0, 14, 4},
};

ChipFacts factsOf(ChipType chipType) {
  for (const ChipFacts& facts : chips) {
    if (facts.chipType == chipType) {
      return facts;
    }
  }
  // A chip without a row gets revision 0 and no cores, so its `FapRevision` still carries the chip
  // type.
  return {};
}

}  // namespace

FapType chipTypeToFapType(ChipType chipType) {
  // The bounds must ascend, as the first one not below the chip type wins: 12 passes 0, 3 and 8
  // and stops at 16, Jericho2. A 26 passes them all and fails the assertion.
  constexpr std::pair<U8, FapType> lastChipOfFamily[] = {
      {0, fapTypeUnknown}, {3, fapTypeBeforeJericho}, {8, fapTypeJericho}, {16, fapTypeJericho2}, {25, fapTypeJericho3},
  };
  for (const auto& [last, family] : lastChipOfFamily) {
    if (chipType <= last) {
      return family;
    }
  }
  Qel::assertionFailed("false", Qel::format("Unhandled chipType {}", chipType));
}

FapRevision::FapRevision(ChipType chipType) : revMajor_(factsOf(chipType).revMajor), chipType_(chipType) {}

U8 FapRevision::numCores() const { return factsOf(chipType_).numCores; }

std::vector<FapRevision> knownFapRevisions() {
  std::vector<FapRevision> revisions;
  for (const ChipFacts& facts : chips) {
    revisions.emplace_back(facts.chipType);
  }
  return revisions;
}

}  // namespace Hardware::Duve
