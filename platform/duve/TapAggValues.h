#pragma once

#include "platform/duve/FapRevision.h"

// The chip values that TAP aggregation programs: VLAN tag formats and their LLVP profiles, protocol codes, and the
// egress port profiles. Every chip of a family has the same values unless a table says otherwise.

namespace TapAgg {
struct CliConfig;
struct HwStatus;
}  // namespace TapAgg

namespace Hardware::Duve {

/// In bytes: the command line's size, or else the hardware's.
U32 getTapAggGlobalTruncationSize(const TapAgg::CliConfig& cliConfig, const TapAgg::HwStatus& hwStatus);

/// The VLAN tags of a frame, as the pipelines tell them apart.
enum class VlanTagFormat : U8 {
  untagged = 0,
  singleTagged = 1,
  doubleTagged = 2,
  tripleTagged = 3,
  quadTagged = 4,
  /// A VN or BR tag, followed by VLAN tags.
  vnBrTagged = 30,
  /// An L2Ts tag, followed by VLAN tags.
  l2TsTagged = 31,
  /// A special tag alone.
  specialTagOnly = 32,
};

/// The tag-structure value of a format, which fits five bits. Fatal for a format that the pipeline does not know.
U8 egressHwVlanTagFormat(FapType fapType, VlanTagFormat format);
U8 ingressHwVlanTagFormat(FapType fapType, VlanTagFormat format);

/// An egress LLVP profile: the number of the entries of the egress LLVP table that a tool port uses.
enum class TapAggLlvpProfileType : U8 {
  plain = 0,
  stripOne = 1,
  stripTwo = 2,
  identity = 3,
  identityStripOne = 4,
  identityStripTwo = 5,
};

inline constexpr TapAggLlvpProfileType allTapAggLlvpProfileTypes[] = {
    TapAggLlvpProfileType::plain,    TapAggLlvpProfileType::stripOne,         TapAggLlvpProfileType::stripTwo,
    TapAggLlvpProfileType::identity, TapAggLlvpProfileType::identityStripOne, TapAggLlvpProfileType::identityStripTwo,
};

/// What egress does to the VLAN tags of a tool port's frames.
struct TapAggLlvpProfile {
  /// 0 or 2: the identity tags.
  U8 tagsToAdd = 0;
  /// 0 to 2.
  U8 tagsToStrip = 0;
  /// No profile of a tool port sets it.
  U8 reserved = 0;

  void llvpProfileIs(TapAggLlvpProfileType type);
  /// Fatal for fields that no profile has.
  TapAggLlvpProfileType llvpProfile() const;

  QEL_FIELDS(tagsToAdd, tagsToStrip, reserved);
  bool operator==(const TapAggLlvpProfile&) const = default;
};

/// A frame of `incomingTags` VLAN tags on a port of that profile.
struct TapAggIncomingTagFormat {
  TapAggIncomingTagFormat(TapAggLlvpProfile profile, U8 incomingTags);

  /// The tags that the frame leaves with.
  VlanTagFormat incomingTagFormat() const;

  TapAggLlvpProfile profile;
  U8 incomingTags;
};

/// The chip's code of the tags that a frame arrives with: an outer and an inner TPID index, each 0 for none, and a
/// priority-tag bit.
struct EthernetTagFormatJericho2 {
  static constexpr U8 count = 128;

  U8 numVlanTags() const { return U8{(value & 0x7) != 0} + U8{(value >> 3 & 0x7) != 0}; }

  U8 value = 0;
};

/// The VLAN classification profile that TAP aggregation gives its ports.
using VlanClassificationProfile = U8;

/// The entry of the ingress LLR LLVP table for a profile, the TPID index of a special tag, whether the frame is
/// priority-tagged, and the number of VLAN tags behind the special tag.
U16 ingressLlvpIndex(VlanClassificationProfile profile, U8 tpidIndex, bool priorityTagged, U8 vlanTags);

/// The protocol codes of the egress protocol map: an entry is the namespace of the next protocol, with the current
/// protocol in its low five bits.
struct Jericho2CurrentProtocolType {
  enum Item : U8 { ethernet = 0, ipv4 = 2, ipv6 = 3, mpls = 6, gre = 18 };
  static U8 hwValue(const FapRevision& revision, Item item);
};

struct Jericho2NextProtocolNamespace {
  enum Item : U8 { ethertype = 0, ipProtocol = 1 };
  static U8 hwValue(const FapRevision& revision, Item item);
};

/// The termination-context profiles of an egress port.
struct Jericho2EgressPortTermProfile {
  enum Item : U8 { mplsPop = 1, vnBrTagStrip = 2, vnTagStrip = 3, brTagStrip = 4, timestamp = 5, none = 6 };

  /// One chip cannot strip both tags.
  static bool exists(const FapRevision& revision, Item item);
  static U8 hwValue(const FapRevision& revision, Item item);
};

/// The ESEM access commands of an egress port.
enum Jericho2EsemCmds : U8 {
  esemCmdEncryption = 6,
  esemCmdMvGreTwoTags = 17,
  esemCmdMvGreOneTag = 18,
};

/// How egress chooses the forward code of a port's frames.
struct FwdCodePortProfile {
  enum class Item : U8 { normal_ = 0, tunnel_ = 1, recycle_ = 2, raw_ = 3 };
  static U8 hwValue(const FapRevision& revision, Item item);
};

struct Jericho2EgressPortPrpProfile {
  enum class Item : U8 { normal = 0, raw = 1, mvGreOneTag = 2, mvGreTwoTags = 3 };
  static U8 hwValue(const FapRevision& revision, Item item);
};

}  // namespace Hardware::Duve
