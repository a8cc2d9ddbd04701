#pragma once

#include "platform/framework/Id.h"

// The identifiers of the chip layer. Each `Qel::Id` is null by default.

namespace Fru {

using SlotId = U16;

}  // namespace Fru

namespace Duve {

/// The hardware LAG numbers form separate pools.
enum class LagPartition : U8 { partitionUndefined_ = 0, partitionPortChannel_ = 1, partitionInternal_ = 2 };

}  // namespace Duve

namespace Hardware::Duve {

using ::Duve::LagPartition;

/// A packet processor of the system.
using FapId = Qel::Id<"Hardware::Duve::FapId", U16, 0, 2048>;
/// A port's number on its FAP.
using FapPortId = Qel::Id<"Hardware::Duve::FapPortId", U32, 0, 256>;
using LocalCoreId = Qel::Id<"Hardware::Duve::LocalCoreId", U16, 0, 6>;
/// A port's number in the whole system.
using SystemPhyPortId = Qel::Id<"Hardware::Duve::SystemPhyPortId", U16, 2, 32767>;
/// A TCAM's number in the whole system.
using SystemTcamId = Qel::Id<"Hardware::Duve::SystemTcamId", U16, 0, 0xFFFF>;
/// The index of a port's MAC registers.
using AradNifPortId = U32;
using AradNifSerdesId = U32;

using LagNumber = Qel::Id<"Hardware::Duve::LagNumber", U16, 0, 2048>;
/// A member's index in its LAG.
using LagMemberId = U16;
using MulticastId = Qel::Id<"Hardware::Duve::MulticastId", U32, 0, 0xFFFF>;
/// An egress encapsulation.
using Outlif = Qel::Id<"Hardware::Duve::Outlif", U32, 0, 0xFFFFFFFF>;

using SnoopProfile = U8;
inline constexpr SnoopProfile noSnoop = 0;

/// The cores that a chip command addresses: 0 to 3 name one.
using CoreInfo = U8;
inline constexpr CoreInfo allCores = 4;

constexpr CoreInfo localCoreIdToCoreInfo(LocalCoreId core) { return static_cast<CoreInfo>(core.value()); }
constexpr LocalCoreId coreInfoToLocalCoreId(CoreInfo coreInfo) {
  return coreInfo < allCores ? LocalCoreId(coreInfo) : LocalCoreId();
}

/// Where a port sits.
struct PortMap {
  FapId fapId;
  FapPortId fapPortId;
  LocalCoreId core;

  bool valid() const { return fapId.valid() && fapPortId.valid(); }

  QEL_FIELDS(fapId, fapPortId, core);
  auto operator<=>(const PortMap&) const = default;
};

/// The core that serves a port.
struct CoreMap {
  FapId fapId;
  LocalCoreId core;

  bool valid() const { return fapId.valid() && core.valid(); }

  QEL_FIELDS(fapId, core);
  auto operator<=>(const CoreMap&) const = default;
};

/// A port that sends packets back into its FAP.
struct RecircPort {
  FapId fapId;
  FapPortId fapPortId;
  LocalCoreId core;

  /// FAP port 0 is the CPU's.
  bool valid() const { return fapId.valid() && fapPortId.valid() && fapPortId != 0U; }

  QEL_FIELDS(fapId, fapPortId, core);
  auto operator<=>(const RecircPort&) const = default;
};

/// A hardware LAG.
struct LagId {
  LagPartition partition = LagPartition::partitionUndefined_;
  LagNumber lagNumber;

  bool valid() const { return partition != LagPartition::partitionUndefined_ && lagNumber.valid(); }
  Pelto::String stringValue() const { return Qel::valueToString(lagNumber); }

  QEL_FIELDS(partition, lagNumber);
  auto operator<=>(const LagId&) const = default;
};

}  // namespace Hardware::Duve
