#pragma once

#include "platform/duve/FapRevision.h"
#include "platform/framework/Bounded.h"

// The profiles by which a chip copies packets, and the few other profile numbers that the chip layer hands out.

namespace Hardware::Duve {

/// The three kinds of copy, each with 32 profiles of its own.
enum SnifType : U8 { snifTypeSnoop_ = 0, snifTypeMirror_ = 1, snifTypeSample_ = 2, snifTypeNone_ = 3 };

/// A profile from 1 to `Max`, or 0 for none. A larger number throws `Qel::RangeException`.
template <class Self, U8 Max>
class ProfileNumber : public Qel::Bounded<U8, 0, Max> {
  using Base = Qel::Bounded<U8, 0, Max>;

 public:
  static constexpr U8 null = 0;

  constexpr ProfileNumber() = default;
  template <std::integral T>
  constexpr explicit ProfileNumber(T value)
      : Base(Base::inRange(value)
                 ? value
                 : throw Qel::RangeException(Qel::format("Hardware::Duve::{0}::value < Hardware::Duve::{0}::null or > "
                                                         "Hardware::Duve::{0}::max not allowed",
                                                         Self::typeName))) {}
};

struct SnifProfile : ProfileNumber<SnifProfile, 31> {
  static constexpr const char* typeName = "SnifProfile";
  using ProfileNumber::ProfileNumber;
};

/// The profile by which the egress PMF asks for a mirror copy.
struct EpmfMirrorProfile : ProfileNumber<EpmfMirrorProfile, 3> {
  static constexpr const char* typeName = "EpmfMirrorProfile";
  using ProfileNumber::ProfileNumber;

  /// Every chip that mirrors from the egress PMF has all of them; older ones take no share and set no limit.
  static constexpr U8 maxForFapRevMajor(FapRevMajor) { return max; }
};

/// The sampling probability that copies every packet. Fatal for an unknown type.
U32 snoopMirrorProbability100(FapType fapType);

/// The profiles of the link-layer stage that a port can be given.
struct Jericho2LlrPtcCsProfile {
  enum Item : U8 { standard = 0, vxlanStrip = 1 };

  static bool exists(const FapRevision& fapRev, Item) { return fapRev.fapType() == fapTypeJericho2; }
  static U8 hwValue(const FapRevision&, Item item) { return item == vxlanStrip ? 3 : 0; }
};

}  // namespace Hardware::Duve
