#pragma once

#include "platform/framework/Bounded.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Bridging {

/// The VLAN tags that tell a tool where a packet was tapped. Both zero means none.
struct IdentityTuple {
  U16 outer = 0;
  U16 inner = 0;

  QEL_FIELDS(outer, inner);
  auto operator<=>(const IdentityTuple&) const = default;
};

/// A VLAN id, where 0 stands for none.
struct VlanIdOrNone : Qel::Bounded<U16, 0, 4095> {
  using Bounded::Bounded;
};

/// The VLAN tags to remove.
enum Dot1qStrip : U8 { stripNone = 0, stripOuter = 1, stripInner = 2, stripBoth = 3 };

/// A switchport's mode, and the VLAN of its untagged frames.
struct SwitchportModeAndNativeVlan {
  /// Mode 6 carries the native VLAN's frames as the interface's own.
  U8 switchportMode = 0;
  U16 nativeVlan = 0;

  QEL_FIELDS(switchportMode, nativeVlan);
  auto operator<=>(const SwitchportModeAndNativeVlan&) const = default;
};

struct SwitchIntfConfig : Qel::Entity {
  QEL_ENTITY(SwitchIntfConfig);
  QEL_ATTR(SwitchportModeAndNativeVlan, switchportModeAndNativeVlan);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(Vorin::IntfId, SwitchIntfConfig, switchIntfConfig);
};

struct HwCapabilities : Qel::Entity {
  QEL_ENTITY(HwCapabilities);
};

struct HostTableFlushRequestDir : Qel::Entity {
  QEL_ENTITY(HostTableFlushRequestDir);
};

struct HostTableFlushReplyDir : Qel::Entity {
  QEL_ENTITY(HostTableFlushReplyDir);
};

}  // namespace Bridging

namespace Bridging::Input {

/// Bytes to cut from the front of a tapped packet. The default removes nothing.
struct TapHeaderRemove {
  /// The chip counts in pairs of bytes, so an odd size is out of range too.
  struct Size : Qel::Bounded<U8, 0, 62> {
    constexpr Size() = default;
    Size(U32 bytes) : Bounded(bytes) {
      if (bytes % 2 != 0) {
        throw Qel::RangeException(Qel::format("{} is not an even number of bytes", bytes));
      }
    }
  };

  static constexpr U8 maxSize() { return Size::max; }

  Size size;
  bool preserveEth = false;

  QEL_FIELDS(size, preserveEth);
  auto operator<=>(const TapHeaderRemove&) const = default;
};

/// How a tool port shows the identity tag.
enum ToolIdentityMode : U8 { identityNone = 0, identityDot1q = 1, identityQinq = 2 };

/// Which MvGre identifiers a tool port turns into VLAN tags: none, or one of the modes 1 to 4.
enum MvGreVlanTaggingMode : U8 { mvGreNone = 0 };
constexpr bool enumTakesAnyNumber(MvGreVlanTaggingMode) { return true; }

}  // namespace Bridging::Input
