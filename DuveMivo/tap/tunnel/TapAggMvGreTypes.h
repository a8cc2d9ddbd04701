#pragma once

#include "platform/entities/Bridging.h"
#include "platform/framework/Entity.h"

// The MvGre VLAN mappings as ESEM entries. A mapping of a switch's port goes to the source table, keyed by switch id
// (as the system port) and port id (as the in-LIF); a mapping of a policy goes to the destination table, keyed by the
// policy id (as the destination). Either gives the VLAN as its interface.

namespace Hardware::Duve::Mivo {

/// Which map an entry comes from.
enum MvGreEsemKeyType : U8 { switchIdPortIdVlan = 3, policyIdVlan = 4 };

Pelto::String enumName(MvGreEsemKeyType type);

/// One ESEM entry of MvGre. Its first id carries the key type again in bits 16 to 20, which keeps the two kinds apart
/// wherever only the number is compared; the chip sees the 16-bit ids alone.
struct MvGreEsemKey {
  MvGreEsemKeyType type = switchIdPortIdVlan;
  /// The switch id or the policy id, with the type above it.
  U32 switchIdOrPolicyIdValue = 0;
  /// 0 for a policy.
  U16 portIdValue = 0;

  static MvGreEsemKey esemKeyForSwitchIdPortIdMap(U16 switchId, U16 portId);
  static MvGreEsemKey esemKeyForPolicyIdMap(U16 policyId);

  /// Each is 0 for the other kind of key.
  U16 switchId() const { return type == switchIdPortIdVlan ? idBits() : 0; }
  U16 policyId() const { return type == policyIdVlan ? idBits() : 0; }
  U16 portId() const { return type == switchIdPortIdVlan ? portIdValue : 0; }

  QEL_FIELDS(type, switchIdOrPolicyIdValue, portIdValue);
  auto operator<=>(const MvGreEsemKey&) const = default;

 private:
  static constexpr U32 idMask = 0xFFFF;
  static constexpr int typeShift = 16;

  U16 idBits() const { return static_cast<U16>(switchIdOrPolicyIdValue & idMask); }
};

/// The result of an entry: the VLAN.
struct MvGreEsemValue {
  U64 value = 0;

  static MvGreEsemValue esemValueFromVlanId(Bridging::VlanIdOrNone vlan) { return {vlan.value()}; }
  U16 vlanId() const { return static_cast<U16>(value & vlanMask); }

  QEL_FIELDS(value);
  bool operator==(const MvGreEsemValue&) const = default;

 private:
  static constexpr U64 vlanMask = 0xFFF;
};

/// Every MvGre ESEM entry that the chips should hold. It never holds a VLAN of 0: that deletes the entry.
struct MvGreEsemEntries : Qel::Entity {
  QEL_ENTITY(MvGreEsemEntries);
  QEL_MAP(MvGreEsemKey, MvGreEsemValue, mvGreEsem);
};

Pelto::Ptr<MvGreEsemEntries> mvGreEsemEntriesFactory();

}  // namespace Hardware::Duve::Mivo
