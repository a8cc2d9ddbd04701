#pragma once

#include "platform/duve/Ids.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// The maps of interfaces that the sFlow machines hand to each other, and the values that egress sFlow keys by.

namespace Hardware::Duve::Mivo {

/// The recirculation port of egress sFlow on one core of one FAP.
struct RecircPortKey {
  FapId fapId;
  U16 core = 0;

  QEL_FIELDS(fapId, core);
  explicit operator bool() const { return *this != RecircPortKey(); }
  auto operator<=>(const RecircPortKey&) const = default;
};

/// The mirror profiles of egress sFlow.
struct SflowConstants {
  static constexpr U8 egressSflowMirrorProfile = 0;
  static constexpr U8 egressSflowMirrorProfileJ3 = 7;

  bool operator==(const SflowConstants&) const = default;
};

enum EgressSflowType : U8 {
  /// The port itself is sampled on egress.
  egressSflowPerPort = 0,
  /// Sub-interfaces of the port are.
  egressSflowPerSubIntf = 1,
};

/// Traces name the kind.
const char* enumName(EgressSflowType type);

struct EgressSflowTypeConfig : Qel::Entity {
  QEL_ENTITY(EgressSflowTypeConfig);
  QEL_MAP(Vorin::IntfId, EgressSflowType, sflowType);
};

/// The interfaces that belong to the entry's own one.
struct IntfToIntfSetEntry : Qel::Entity {
  QEL_ENTITY(IntfToIntfSetEntry);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Vorin::IntfId, intf);
};

/// An interface to the set of its member or child interfaces. An entry without members does not stay.
struct IntfToIntfSet : Qel::Entity {
  QEL_ENTITY(IntfToIntfSet);
  QEL_ENTITIES(Vorin::IntfId, IntfToIntfSetEntry, intfMembers);

  /// Adds `member` under `intf`, making the entry.
  void memberIs(Vorin::IntfId intf, Vorin::IntfId member) { intfMembersIs(intf)->intfIs(member); }
  /// Takes `member` out, and the entry with its last member.
  void memberDel(Vorin::IntfId intf, Vorin::IntfId member);
  bool memberHas(Vorin::IntfId intf, Vorin::IntfId member) const {
    const auto entry = intfMembers(intf);
    return entry && entry->intfHas(member);
  }
};

/// A LAG to those of its sampled sub-interfaces that the accelerator serves.
struct SflowAccelLagIntfMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelLagIntfMapping);
  QEL_ENTITIES(Vorin::IntfId, Sflow::IntfSet, lagIntfToSubIntf);
};

/// The statistics codes of sampled ports, by interface, that the PinfoLlr state machine merges. Absent means none.
struct PinfoLlrConfig : Qel::Entity {
  QEL_ENTITY(PinfoLlrConfig);
  QEL_MAP(Vorin::IntfId, U16, statCode);
};

/// A LAG and a LAG's sub-interface have the kind of a port channel.
inline bool onPortChannel(Vorin::IntfId intf) { return intf.kind() == Vorin::IntfId::Kind::portChannel; }

}  // namespace Hardware::Duve::Mivo
