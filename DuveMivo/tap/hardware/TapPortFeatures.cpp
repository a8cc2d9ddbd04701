#include "DuveMivo/chip/TapPortInfo.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Simulation.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggValues.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/TimestampKeyframe.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"

// What each change of a tap port, a tool port or a destination rewrites.

QEL_TRACE_FACILITY("TapAggResourceMgr");

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::InternalRecircIntfId;
using Vorin::IntfId;

/// The MAC drops frames with these receive conditions, except on an active tap port.
constexpr U32 nonTapPortRsvBits = 0x20840;
/// The MAC drops frames with a bad check sequence.
constexpr U32 fcsErrorRsvBit = 0x10;
/// The largest frame that the MAC takes, and the size when nothing is truncated.
constexpr U32 maxRxSize = 16360;
/// The MAC counts the check sequence, which truncation does not keep.
constexpr U32 fcsBytes = 4;

}  // namespace

void TapAggResourceMgrSm::handleTapPort(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleTapPort intf {}", intf);
  if (!initialized_) {
    TRACE(8, "TapAggResourceMgrSm::handleTapPort not yet initialized");
    return;
  }
  writePortSettings(intf);
  programTcamTapPort(intf);
}

void TapAggResourceMgrSm::writePortSettings(IntfId intf) {
  const AradNifPortId* nifPort = in_.duveStatus->nifPortId.find(intf);
  restoreOldPlace(intf);
  if (!validPortOnManagedFapType(intf)) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    return;
  }
  const bool isActive = isActiveTapPort(intf);
  TRACE(8, "Intf {} is Tap Port: {}", intf, isActive);
  Pelto::Ptr<TapPortInfo>& info = hwTapPortInfo_[intf];
  if (!info) {
    info = tapPortInfoFactory(in_.duveStatus, in_.mivoStatus, intf);
  }
  const PortMap portMap = in_.fapPortData->intfToPortMap(intf);
  info->nifPort = nifPort ? *nifPort : TapPortInfo::noNifPort;
  info->clmac = isClmacBlock(in_.duveStatus, intf);
  info->fapId = portMap.fapId;
  info->fapPortId = portMap.fapPortId.value();
  info->coreId = in_.fapPortData->intfToLocalCoreId(intf);
  info->updateMacRsvMask(nonTapPortRsvBits, !isActive);
  handleFcsError(intf, true, isActive);
  handleTapTruncation(intf);
  handleTapVxlanStrip(intf);
}

// A port of a switch that does not run TAP aggregation keeps none of its settings: a tap port's entry counts only
// while it runs.
bool TapAggResourceMgrSm::isActiveTapPort(IntfId intf) const {
  return tapAggEnabled_ && in_.mivoStatus->tapPortHas(intf);
}

// An agent before this one may have left a tap port's truncation and stripping where a port that is no tap port sits
// now: at the old place of a tap port that moved while no agent ran, or at a tap port unconfigured then, or at any tap
// port once TAP aggregation is off. Nothing says where it wrote; so every other port is given the defaults at its
// place once, as a tap port is when it stops being one, and again when it moves or when it held a tap port's settings.
// The places of ports that have gone are given back first.
void TapAggResourceMgrSm::givePortsDefaults() {
  for (auto next = hwTapPortInfo_.begin(); next != hwTapPortInfo_.end();) {
    const IntfId intf = (next++)->first;
    if (!isActiveTapPort(intf) && !validPortOnManagedFapType(intf)) {
      restoreOldPlace(intf);
    }
  }
  for (const auto& [intf, portMap] : in_.fapPortData->intfToPortMap) {
    if (isActiveTapPort(intf) || InternalRecircIntfId::isInternalRecircIntfId(intf) ||
        !validPortOnManagedFapType(intf)) {
      continue;
    }
    // The settings of a port that is no active tap port always hold the bits that only an active one clears.
    const auto info = hwTapPortInfo(intf);
    if (!info || info->fapId != portMap.fapId || FapPortId(info->fapPortId) != portMap.fapPortId ||
        (info->macRsvMask & nonTapPortRsvBits) != nonTapPortRsvBits) {
      writePortSettings(intf);
    }
  }
}

void TapAggResourceMgrSm::restoreOldPlace(IntfId intf) {
  const auto info = hwTapPortInfo(intf);
  const PortMap portMap = in_.fapPortData->intfToPortMap(intf);
  if (!info || (info->fapId == portMap.fapId && FapPortId(info->fapPortId) == portMap.fapPortId)) {
    return;
  }
  // A FAP that has left takes its MACs with it.
  if (!tapPortAt(info->fapId, FapPortId(info->fapPortId)) &&
      in_.fapRevMajorList->has(in_.duveStatus->fapRevision(info->fapId))) {
    TRACE(5, "TapAggResourceMgrSm::restoreOldPlace {} left FAP {} port {}", intf, info->fapId, info->fapPortId);
    const auto old = tapPortInfoFactory(in_.duveStatus, in_.mivoStatus, intf);
    old->nifPort = info->nifPort;
    old->clmac = info->clmac;
    old->fapId = info->fapId;
    old->fapPortId = info->fapPortId;
    old->coreId = info->coreId;
    // A MAC that no port has any more is cleared, as a start, which writes the MACs of ports alone, leaves it; the
    // port that has it now is no tap port, and gets the defaults.
    if (!macPortHeld(info->fapId, info->nifPort)) {
      old->macRsvMask = 0;
      old->rxMaxSize = 0;
    }
    old->writeRsvMask(in_.writeCmdRingConfig);
    old->writeRxMaxSize(in_.writeCmdRingConfig);
    old->writePtcProfile(in_.writeCmdRingConfig, tapAggEnabled_);
  }
  // The mask starts again from the defaults at the new place.
  hwTapPortInfo_.erase(intf);
}

bool TapAggResourceMgrSm::macPortHeld(FapId fap, AradNifPortId nifPort) const {
  for (const auto& [intf, held] : in_.duveStatus->nifPortId) {
    if (held == nifPort && in_.fapPortData->intfToPortMap(intf).fapId == fap) {
      return true;
    }
  }
  return false;
}

void TapAggResourceMgrSm::handleFcsError(IntfId intf, bool isTapPort, bool isActive) {
  TRACE(8, "TapAggResourceMgrSm::handleFcsError");
  if (InternalRecircIntfId::isInternalRecircIntfId(intf)) {
    return;
  }
  if (!validPortOnManagedFapType(intf)) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    return;
  }
  TapAgg::TapAggFcsMode mode = in_.tapAggCliConfig->fcsErrorMode();
  if (mode == TapAgg::TapAggFcsMode::unset && in_.tapAggHwStatus) {
    mode = in_.tapAggHwStatus->fcsErrorMode();
  }
  const bool discardPacket = !isActive || (in_.tapAggCliConfig->fcsMode() == TapAgg::TapAggFcsMode::unset &&
                                           mode == TapAgg::TapAggFcsMode::discard);
  TRACE(8,
        "TapAggResourceMgrSm::handleFcsError intf: {} isTapPort: {} isActive: {} fcsErrorMode: {} fcsMode: {} "
        "discardPacket: {}",
        intf, isTapPort, isActive, mode, in_.tapAggCliConfig->fcsMode(), discardPacket);
  if (!isTapPort) {
    return;
  }
  const auto info = hwTapPortInfo(intf);
  if (!info) {
    TRACE(8, "{} not initialized as a tap Port", intf);
    return;
  }
  info->updateMacRsvMask(fcsErrorRsvBit, discardPacket);
  info->writeRsvMask(in_.writeCmdRingConfig);
}

void TapAggResourceMgrSm::handleFcsErrorMode() {
  if (!initialized_ || !tapAggEnabled_) {
    return;
  }
  for (const IntfId intf : in_.mivoStatus->tapPort.keys()) {
    handleFcsError(intf, true, true);
  }
}

void TapAggResourceMgrSm::handleTapTruncation(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleTapTruncation intf {}", intf);
  if (InternalRecircIntfId::isInternalRecircIntfId(intf)) {
    return;
  }
  if (!validPortOnManagedFapType(intf)) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    return;
  }
  U16 size = maxRxSize;
  if (const auto tapPort = in_.mivoStatus->tapPort(intf); tapPort && tapAggEnabled_ && tapPort->truncate() != 0) {
    U32 truncate = tapPort->truncate();
    if (truncate == 1) {
      truncate = getTapAggGlobalTruncationSize(*in_.tapAggCliConfig, *in_.tapAggHwStatus);
    }
    // Sizes below four wrap round, and come out as the largest.
    size = static_cast<U16>(std::min<U32>(static_cast<U16>(truncate - fcsBytes), maxRxSize));
  }
  TRACE(8, "Setting {} MAC truncation size: {}", intf, size);
  const auto info = hwTapPortInfo(intf);
  if (!info) {
    TRACE(8, "{} not initialized as a tap Port", intf);
    return;
  }
  info->rxMaxSize = size;
  info->writeRxMaxSize(in_.writeCmdRingConfig);
}

void TapAggResourceMgrSm::handleTruncationSize() {
  TRACE(8, "TapAggResourceMgrSm::handleTruncationSize");
  if (!initialized_ || !tapAggEnabled_) {
    TRACE(8, "TapAgg not enabled");
    return;
  }
  for (const IntfId intf : in_.mivoStatus->tapPort.keys()) {
    handleTapTruncation(intf);
  }
}

void TapAggResourceMgrSm::handleTapVxlanStrip(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleTapVxlanStrip intf {}", intf);
  if (!validPortOnManagedFapType(intf)) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    return;
  }
  const auto info = hwTapPortInfo(intf);
  if (!info) {
    TRACE(8, "{} was never initialized as a tap Port", intf);
    return;
  }
  info->writePtcProfile(in_.writeCmdRingConfig, tapAggEnabled_);
}

void TapAggResourceMgrSm::handleToolPort(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleToolPort intf {}", intf);
  if (!initialized_) {
    TRACE(8, "TapAggResourceMgrSm::handleToolPort not yet initialized");
    return;
  }
  // With TAP aggregation off its tables are cleared, and a start writes nothing into them; a tool port's LAG member
  // that comes then must not bring its entries back.
  if (!tapAggEnabled_) {
    TRACE(8, "TapAggResourceMgrSm::handleToolPort TAP aggregation is off");
    return;
  }
  if (!validPortOnManagedFapType(intf)) {
    TRACE(8, "Intf {} invalid or not on managed Fap", intf);
    return;
  }
  const bool clear = !in_.mivoStatus->toolPortHas(intf);
  writeEgressPerPortTableLlvp(intf, clear);
  writeEgressPerPortTableTermCtx(intf, clear);
  writeEgressPerPortTableEmCmd(intf, clear);
}

void TapAggResourceMgrSm::handleToolPorts() {
  for (const IntfId intf : in_.mivoStatus->toolPort.keys()) {
    handleToolPort(intf);
  }
}

void TapAggResourceMgrSm::handleTimestampKeyframeConfig(const Pelto::String& profile) {
  TRACE(8, "TapAggResourceMgrSm::handleTimestampKeyframeConfig profile: {}", profile);
  const auto users = in_.timestampKeyframeStatus ? in_.timestampKeyframeStatus->profileIntfs(profile) : nullptr;
  if (!users) {
    return;
  }
  for (const IntfId intf : users->destinationIntf.keys()) {
    if (in_.mivoStatus->toolPortHas(intf)) {
      handleToolPort(intf);
    }
  }
}

// Only ports on managed FAPs have the per-port layout that the command is written into. While TAP aggregation is off
// no port is a tool port; the configuration pass that turns it on writes the command.
void TapAggResourceMgrSm::handleForwardingEngineEncryption(FapId fap) {
  TRACE(8, "TapAggResourceMgrSm::handleForwardingEngineEncryption forwardingEngineEncryption: {} for FapId: {}",
        in_.duveStatus->forwardingEngineEncryption(fap), fap);
  if (!tapAggEnabled_) {
    return;
  }
  for (const IntfId intf : in_.mivoStatus->toolPort.keys()) {
    if (in_.fapPortData->intfIdToFap(intf) == fap && validPortOnManagedFapType(intf)) {
      writeEgressPerPortTableEmCmd(intf, false);
    }
  }
}

void TapAggResourceMgrSm::handleSession(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleSession session {}", intf);
  if (!initialized_) {
    return;
  }
  const auto session = in_.mivoStatus->session.get(intf);
  if (session && in_.mivoStatus->destinationHas(session->groupId)) {
    programTcamTapPort(intf);
  }
}

void TapAggResourceMgrSm::handleDestination(VaveZirUze::GroupId groupId) {
  TRACE(8, "TapAggResourceMgrSm::handleDestination groupId {}", groupId);
  const auto record = in_.mivoStatus->destination(groupId);
  if (!record) {
    return;
  }
  bool qualifies = false;
  for (const Pelto::String& name : record->groupNameSet) {
    TRACE(8, "TapAggResourceMgrSm::handleDestination group {}", name);
    if (inSimulation() || TapAggDuvoHelper::isIntfName(name)) {
      qualifies = true;
      break;
    }
  }
  if (!qualifies) {
    return;
  }
  TRACE(8, "TapAggResourceMgrSm::handleDestination group {}", groupId);
  if (!initialized_) {
    TRACE(8, "TapAggResourceMgrSm::handleDestination not yet initialized");
    return;
  }
  for (const SystemPhyPortId source : record->source.keys()) {
    programTcamTapPort(in_.duveStatus->sppidToIntfId(source));
  }
}

// Without the feature a port keeps the nexthop-group destination that it was written with (`nexthopGroupsWritten_`),
// unless the agent before published it (`inheritedNexthopGroups_`).
void TapAggResourceMgrSm::handleTapNexthopGroupDestination(const Pelto::String& name) {
  if (!initialized_ || !TapAggDuvoHelper::isIntfName(name)) {
    return;
  }
  if (!VeskToggles::getToggleState("Duve.json", "TapAggNexthopGroupDF") &&
      nexthopGroupsWritten_.contains(*IntfId::parse(name)) && !inheritedNexthopGroups_.contains(name)) {
    return;
  }
  TRACE(8, "TapAggResourceMgrSm::handleTapNexthopGroupDestination interface {}", name);
  programTcamTapPort(*IntfId::parse(name));
}

void TapAggResourceMgrSm::handleComponentSource(const Pelto::String& name) {
  TRACE(8, "TapAggResourceMgrSm::handleComponentSource {}", name);
  if (!TapAggDuvoHelper::isIntfName(name)) {
    return;
  }
  if (!TapAggDuvoHelper::isLagIntfName(name)) {
    programTcamTapPort(*IntfId::parse(name));
    return;
  }
  for (const auto& [member, flag] : in_.duvoHelper->getSourceIntfs(name).intf) {
    programTcamTapPort(member);
  }
}

// A member sends to its LAG's group. A tap port that joins or leaves a LAG changes group, while no record that lists
// it as a source need change: the one it leaves no longer names it, and its own may not have changed at all.
void TapAggResourceMgrSm::handleLagMembership(IntfId intf) {
  TRACE(8, "TapAggResourceMgrSm::handleLagMembership intf {} lag {}", intf, in_.smcd->portToLag(intf));
  if (initialized_ && in_.mivoStatus->tapPortHas(intf)) {
    programTcamTapPort(intf);
  }
}

}  // namespace Hardware::Duve::Mivo
