#pragma once

#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/L2L3.h"

namespace Hardware::SflowAccel {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
};

struct Mapping : Qel::Entity {
  QEL_ENTITY(Mapping);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Runnability : Qel::Entity {
  QEL_ENTITY(Runnability);
};

/// Why a configured collector is or is not served by the accelerator.
enum CollecterStateReason : U8 {
  collecterStateActive = 0,
  /// Known, but not handed to the hardware: pending or withdrawn.
  collecterStateInactive = 1,
  /// The VRF sends no datagrams, or lacks a source address or a VLAN of the collector's family.
  collecterStateVrfNotReady = 2,
  collecterStateUdpPortLimitExceeded = 3,
  /// An IPv4 collector while the agent address is IPv6, or while there is none.
  collecterStateAddressFamilyNotInUse = 4,
};

/// The state of each configured collector of one VRF.
struct SflowAccelCollectorStatus : Qel::Entity {
  QEL_ENTITY(SflowAccelCollectorStatus);
  QEL_MAP(Vorin::IpAndPort, CollecterStateReason, ip4Collectors);
  QEL_MAP(Vorin::IpAndPort, CollecterStateReason, ip6Collectors);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ATTR(bool, running);
  QEL_ENTITIES(L3::VrfName, SflowAccelCollectorStatus, collectorStatus);
};

struct Capabilities : Qel::Entity {
  QEL_ENTITY(Capabilities);
};

}  // namespace Hardware::SflowAccel
