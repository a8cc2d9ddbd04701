#pragma once

#include <map>

#include "platform/duve/Ids.h"
#include "platform/duve/SnifProfile.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve::Mivo {

/// The class of VLAN by which a port's mirror profile is chosen: a mirror-internal VLAN, any other tag, or none.
class VidIndex {
 public:
  using Rep = U8;
  static constexpr U8 min = 0;
  static constexpr U8 max = 7;
  static constexpr U8 null = 8;
  static constexpr U8 numMirrorInternalVids = 6;
  static constexpr U8 taggedIndex = 6;
  static constexpr U8 untaggedIndex = 7;

  VidIndex() = default;
  /// These three throw `Qel::RangeException` for an index above `max`.
  explicit VidIndex(U32 value) { valueIs(value); }
  void valueInc(U8 step) { valueIs(static_cast<U8>(value_ + step)); }
  void valueIs(U32 value) {
    if (value > max) {
      throw Qel::RangeException(
          "Hardware::Duve::Mivo::VidIndex::value < Hardware::Duve::Mivo::VidIndex::min or > "
          "Hardware::Duve::Mivo::VidIndex::max not allowed");
    }
    value_ = static_cast<U8>(value);
  }

  U8 value() const { return value_; }
  auto operator<=>(const VidIndex&) const = default;

 private:
  U8 value_ = min;
};

/// A port's mirror profiles in one direction, and where the port sits.
template <class Direction>
struct PortMirrorInfo {
  explicit PortMirrorInfo(Vorin::IntfId intf = {}) : intfId(intf) {}

  /// Profile 0 for an index that has none.
  SnifProfile profileOf(VidIndex vid) const {
    const auto found = mirrorProfile.find(vid);
    return found == mirrorProfile.end() ? SnifProfile() : found->second;
  }
  void mirrorProfileIs(VidIndex vid, SnifProfile profile) { mirrorProfile[vid] = profile; }
  SnifProfile mirrorProfileDel(VidIndex vid) {
    const auto removed = mirrorProfile.extract(vid);
    return removed ? removed.mapped() : SnifProfile();
  }
  void mirrorProfileDelAll() { mirrorProfile.clear(); }

  explicit operator bool() const { return *this != PortMirrorInfo(); }
  bool operator==(const PortMirrorInfo&) const = default;

  Vorin::IntfId intfId;
  std::map<VidIndex, SnifProfile> mirrorProfile;
  /// The FAP port id.
  U32 localPortId = 0;
  FapId fapId;
  LocalCoreId localCoreId{0};

  QEL_FIELDS(intfId, mirrorProfile, localPortId, fapId, localCoreId);
};

using RxPortMirrorInfo = PortMirrorInfo<struct RxDirection>;
using TxPortMirrorInfo = PortMirrorInfo<struct TxDirection>;

}  // namespace Hardware::Duve::Mivo
