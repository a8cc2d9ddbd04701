#pragma once

#include <map>

#include "platform/duve/DestinationId.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/Fapmask.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// What the chip agents publish about the system as a whole.

namespace NoxTcam {

using TcamKeyVersion = U32;

}  // namespace NoxTcam

namespace Hardware::Duve {

inline constexpr const char* statusPath = "hardware/duve/system/status/duve";

enum class SlotState : U8 { initializing = 0, ready = 1 };

enum ChassisType : U8 {
  chassisTypeUnknown = 0,
  chassisTypeFixedSystem = 1,
  chassisTypeSwitchcard = 2,
  chassisTypeLinecard = 3,
};

/// A linecard slot that holds FAPs.
struct SlotInfo {
  /// It turns ready after the ports of its FAPs are published.
  SlotState state = SlotState::initializing;
  FapId firstFapId;
  U16 numFaps = 0;
  /// The slot's id, the key of `sliceId`: the number that its name ends in, 1 for Linecard1.
  Fru::SlotId slotId = 0;

  QEL_FIELDS(state, firstFapId, numFaps, slotId);
  bool operator==(const SlotInfo&) const = default;
};

/// The chips and their ports. An absent entry reads as null ids, the zero revision or an unknown type. The attributes
/// stand from the bottom up: the consistent copy takes new entries in this order, and drops entries in the reverse.
struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// The slice is the name that a slot goes by in TCAM profiles and TAP configuration.
  QEL_MAP(Fru::SlotId, Pelto::String, sliceId);
  QEL_ATTR(U32, replicateModeMaxMembers);
  QEL_ATTR(U32, ingressReplicationMaxMembers);

  QEL_MAP(FapId, FapType, fapType);
  QEL_MAP(FapId, U8, numCores);
  QEL_MAP(FapId, Pelto::String, fapName);
  QEL_MAP(FapId, Fru::SlotId, fapSlotId);
  QEL_MAP(FapId, FapRevision, fapRevision);
  QEL_MAP(FapId, U32, coreClockFreqKhz);
  QEL_MAP(FapRevision, SchanAccel::Fapmask, fapRevisionFapmask);
  /// The major revisions that are present.
  QEL_MAP(FapRevMajor, FapType, fapRevMajor);
  /// The system's mode.
  QEL_ATTR(FapType, oldestFapInSystem);
  /// How LAG destinations share their bits between the LAG id and the member id.
  QEL_ATTR(LagMode, lagMode);

  QEL_MAP(SystemPhyPortId, PortMap, portMap);
  QEL_MAP(SystemPhyPortId, CoreMap, coreMap);
  QEL_MAP(SystemPhyPortId, Vorin::IntfId, sppidToIntfId);
  QEL_MAP(PortMap, Vorin::IntfId, portMapToIntfId);
  QEL_MAP(RecircPort, SystemPhyPortId, recircPortToSystemPhyPortId);
  QEL_MAP(Vorin::IntfId, SystemTcamId, intfIdToSystemTcamId);
  QEL_MAP(Vorin::IntfId, AradNifPortId, nifPortId);
  QEL_MAP(Vorin::IntfId, AradNifSerdesId, primarySerdesId);

  /// These announce a port, a FAP (by name) and a slot (by slice).
  QEL_MAP(Vorin::IntfId, SystemPhyPortId, systemPhyPortId);
  QEL_MAP(Pelto::String, FapId, fapId);
  QEL_ATTR(ChassisType, chassisType);
  QEL_MAP(FapId, bool, forwardingEngineEncryption);
  QEL_MAP(Pelto::String, SlotInfo, slotInfo);
  /// Per FAP, the system port of the port that sends the datagrams its Eventor engine builds.
  QEL_MAP(FapId, SystemPhyPortId, eventorPort);

  /// Rises when a TCAM profile has changed.
  QEL_ATTR(NoxTcam::TcamKeyVersion, tcamKeyVersion);
  /// False while the rest is being changed.
  QEL_ATTR(bool, portMapValid);
  QEL_ATTR(U32, portMapVersionNumber);

  /// The order in which the FAPs came, which the consistent copy keeps for the chip commands and nobody publishes: a
  /// command made before a FAP came never reaches it, since what the FAP needs is written when it comes. A FAP that
  /// is not numbered here counts as there before any command.
  struct FapArrivals {
    /// The number of the latest arrival, 0 before the first.
    U64 last = 0;
    std::map<FapId, U64> ofFap;

    /// Whether the FAP under `fap` came after arrival `made`.
    bool cameAfter(FapId fap, U64 made) const {
      const auto found = ofFap.find(fap);
      return found != ofFap.end() && found->second > made;
    }
  };
  FapArrivals fapArrivals;
};

/// The chassis.
struct FruConfig : Qel::Entity {
  QEL_ENTITY(FruConfig);
  /// Both ends count; there is no linecard slot while the last is below the first.
  QEL_ATTR(Fru::SlotId, firstLinecardSlotId, 1);
  QEL_ATTR(Fru::SlotId, lastLinecardSlotId);
};

struct AgentRunnability : Qel::Entity {
  QEL_ENTITY(AgentRunnability);
  /// Keeps the agent active whatever is configured.
  QEL_ATTR(bool, runnable);
  QEL_ATTR(bool, hardwareReady);
};

struct SchanAccelStatus : Qel::Entity {
  QEL_ENTITY(SchanAccelStatus);
  QEL_ATTR(bool, configured);
  QEL_ATTR(bool, running);
};

struct SharedFwdPlaneStatus : Qel::Entity {
  QEL_ENTITY(SharedFwdPlaneStatus);
  /// Clear while another switching application owns mirroring.
  QEL_ATTR(bool, mirroringEnabled);
};

struct MdbStatus : Qel::Entity {
  QEL_ENTITY(MdbStatus);
};

}  // namespace Hardware::Duve
