/*
 * Extends the generic TAP aggregation machine by turning changes of hardware status, LAGs and
 * configuration into calls on the helper. The constructor brings the generic machine up first,
 * then starts the nested reactors and the remaining watches. The handlers for the TCAM key version
 * and the FAP mask keep the last result and call the helper only when it differs. The queries on
 * groups and cleanup add tap tunnels to what the generic machine answers.
 */
#include "DuveMivo/tap/jericho/TapAggSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSmNested.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoTapAggSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

// The parameter is moved into the base and hides the accessor of the same name, hence the
// qualified `Nox::TapAggSm::inputs()`. A wrong type of common data or helper throws
// `std::bad_cast` here, as both casts are to references. `smcd_` must stay declared before
// `status_` and `hwDuveStatus_`, which are initialized through it.
TapAggSm::TapAggSm(Nox::TapAggSm::Inputs inputs, OwnInputs own)
    : Nox::TapAggSm(std::move(inputs)),
      own_(std::move(own)),
      smcd_(dynamic_cast<DuveMivoCommonData&>(*Nox::TapAggSm::inputs().smcd)),
      helper_(dynamic_cast<TapAggHelper&>(*helper())),
      status_(*smcd_.status()),
      hwDuveStatus_(*smcd_.duveSystemStatus()) {
  watch(own_.tapAggIntfConfig->intf,
        [this](IntfId intf) { handleIntfPmap(intf, TapAgg::PolicyFeatureType::policyMap); });
  watch(own_.tapAggIvrelIntfConfig->intf,
        [this](IntfId intf) { handleIntfPmap(intf, TapAgg::PolicyFeatureType::trafficPolicy); });

  // The generic machine hands the helper the configuration now, so that the reactors below find their groups.
  initializedIs(true);

  grantDir_.track(own_.recircPortClientGrantDir->client, NestedSm_GrantDir::hooks(*this));
  // Both families are null until here, so code that runs during `initializedIs(true)` must not
  // rely on them.
  pmap_ = std::make_shared<PolicyFamily>(*this, TapAgg::PolicyFeatureType::policyMap, own_.tapAggPmapTypeConfig);
  apmap_ =
      std::make_shared<PolicyFamily>(*this, TapAgg::PolicyFeatureType::trafficPolicy, own_.tapAggIvrelPmapTypeConfig);
  watch(smcd_.lagDestId, &TapAggSm::handleLagDestId);
  watch(hwDuveStatus_.tcamKeyVersion, &TapAggSm::handleTcamKeyVersion);
  watch(hwDuveStatus_.slotInfo, &TapAggSm::handleSlotInfo);
  handleTcamKeyVersion();
  handleRecircPortGrants();
  // Taken before the four watches below are set, so that their handler compares with the real
  // starting mask and not with an empty one.
  tapAggFapmask_ = getTapAggFapmask(hwDuveStatus_, *tapAggCliConfig());
  watch(tapAggCliConfig()->modeVersion, &TapAggSm::handleTapAggFapmask);
  watch(hwDuveStatus_.fapRevision, &TapAggSm::handleTapAggFapmask);
  watch(hwDuveStatus_.fapSlotId, &TapAggSm::handleTapAggFapmask);
  watch(hwDuveStatus_.sliceId, &TapAggSm::handleTapAggFapmask);
  tapTunnel_.track(status_.tapTunnel, QelTapTunnel::hooks(*this));
}

// Whatever the machine was granted goes with it.
TapAggSm::~TapAggSm() {
  // The reactors are members and still exist in the destructor's body; afterwards they could no
  // longer withdraw anything.
  for (const auto& dir : grantDir_.reactors()) {
    dir->withdrawAll();
  }
}

void TapAggSm::handleInitialized() {
  TRACE(0, "TapAggSm::handleInitialized");
  // The helper receives this machine before it is asked about the TCAM or the generic
  // initialization goes on.
  helper_.handleInitialized(this);
  // The starting value against which `handleTcamKeyVersion` later detects a change.
  profileSupportsSingleDest_ = helper_.utils()->tcamSupportsSinglePortDest();
  Nox::TapAggSm::handleInitialized();
  for (const IntfId intf : own_.tapAggIntfConfig->intf.keys()) {
    handleIntfPmap(intf, TapAgg::PolicyFeatureType::policyMap);
  }
  for (const IntfId intf : own_.tapAggIvrelIntfConfig->intf.keys()) {
    handleIntfPmap(intf, TapAgg::PolicyFeatureType::trafficPolicy);
  }
}

bool TapAggSm::groupInUse(U32 groupId) const {
  TRACE(6, "TapAggSm::groupInUse groupId: {}", groupId);
  const VaveZirUze::GroupId id(groupId);
  // A group held by a tap tunnel counts as used even if the generic machine has no use for it.
  return helper_.inputs().helperStatus->tapTunnelGroupIdHas(id) || Nox::TapAggSm::groupInUse(groupId);
}

bool TapAggSm::readyForHwCleanup() const {
  TRACE(6, "TapAggSm::readyForHwCleanup");
  // A single initialized tunnel is enough to hold back the cleanup; without one, the generic
  // machine decides.
  for (const auto& tunnel : tapTunnel_.reactors()) {
    if (tunnel->initialized()) {
      TRACE(8, "TapAggSm::readyForHwCleanup found an initialized tap tunnel.");
      return false;
    }
  }
  return Nox::TapAggSm::readyForHwCleanup();
}

// A released group leaves its components to be collected, and their multicast requests to be withdrawn.
void TapAggSm::handleGroupsReleased() { helper_.collectReleasedComponents(); }

void TapAggSm::handleLagDestId(IntfId lag) {
  const LagDestId destination = smcd_.lagDestId(lag);
  TRACE(5, "TapAggSm::handleLagDestId  valid:{} isHwLag:{} lagNumber:{} sysPort:{}", destination.valid,
        destination.isHwLag, destination.lagNumber, destination.sysPort);
  // Only the LAG's id is passed on; the destination read above serves the trace.
  helper_.handleLagDestIdChange(lag);
}

void TapAggSm::handlePortMapVersion() {
  TRACE(5, "TapAggSm::handlePortMapVersion");
  helper_.handlePortMapVersion();
}

void TapAggSm::handleSlotInfo(const Pelto::String& sliceName) {
  TRACE(5, "TapAggSm::handleSlotInfo sliceName: {}", sliceName);
  // The name acts as a filter there, so a change in one slot doesn't rewrite the profiles of other
  // slices.
  helper_.handleTcamProfile(sliceName);
}

void TapAggSm::handleTcamKeyVersion() {
  // Without this FAP type, the flag keeps the value it got at initialization.
  if (!isFapTypeSupported(hwDuveStatus_, fapTypeJericho2)) {
    return;
  }
  TRACE(5, "TapAggSm::handleTcamKeyVersion");
  const bool supports = helper_.utils()->tcamSupportsSinglePortDest();
  // A new key version often need not alter this answer: true followed by true leaves the tool
  // ports alone, while false followed by true updates them once.
  if (supports != profileSupportsSingleDest_) {
    helper_.updateToolPortFromPortMapChange();
    profileSupportsSingleDest_ = supports;
  }
}

// The mode, the slots' profiles and the FAPs that are there decide which FAPs run TAP aggregation, and so where the tap
// ports' recirculation ports must be.
void TapAggSm::handleTapAggFapmask() {
  const SchanAccel::Fapmask fapmask = getTapAggFapmask(hwDuveStatus_, *tapAggCliConfig());
  // Several watches lead here, and one event may fire more than one of them; a repeated mask ends
  // at this test.
  if (fapmask == tapAggFapmask_) {
    return;
  }
  TRACE(5, "TapAggSm::handleTapAggFapmask fapmask: {}", fapmask);
  // Stored before the helper runs, so a nested call with the same mask returns early.
  tapAggFapmask_ = fapmask;
  helper_.handleTapAggFapmask();
}

}  // namespace Hardware::Duve::Mivo
