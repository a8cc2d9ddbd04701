/*
 * Publishes a tool group into the shared MivoStatus as a destination record, a list of port
 * bindings keyed by system port, and a map per FAP from snoop profile to destination.
 * writeOutDestinationProfile drives the work: it notes the bindings that exist, has the writers
 * below put in the wanted ones, removes the leftovers, and then brings the record up to date. The
 * bool results of the writers feed its decision to raise the record's version. Snoop entries go in
 * through writeOutDestMap and come out through handleSnoopProfileReleased. Ports come from
 * TapAggUtils, multicast groups from the tool group's components.
 */
#include "DuveMivo/multicast/TapAggTranslationHelper.h"

#include <set>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggTranslationHelper");

namespace Hardware::Duve::Mivo {
namespace {

DestinationId multicastDestination(MulticastId group) {
  return DestinationId(DestinationId::idTypeMulticast, group.value());
}

// A missing component gives a multicast destination built from a default MulticastId, not a
// failure. writeOutDestination relies on this for a group that has an egress-truncation component
// but no compTypeNotEgressTruncation one: the port is still bound.
DestinationId multicastDestinationOf(const Pelto::Ptr<ToolGroupComponent>& comp) {
  return multicastDestination(comp ? comp->mcastGroupId() : MulticastId());
}

bool startsWith(const Pelto::String& name, std::string_view prefix) { return name.starts_with(prefix); }

}  // namespace

TapAggTranslationHelper::TapAggTranslationHelper(Pelto::Ptr<DuveMivoCommonData> smcd,
                                                 Pelto::Ptr<const TapAggUtils> utils,
                                                 Pelto::Ptr<const Wyr::Cli::Config> wyrConfig)
    : smcd_(std::move(smcd)), utils_(std::move(utils)), wyrConfig_(std::move(wyrConfig)) {}

const Pelto::Ptr<const TapAggHelperStatus>& TapAggTranslationHelper::helperStatus() const {
  return smcd_->helperStatus();
}

// Answers whether an entry was written. With noSnoop it returns before snoopDestinationMapIs, so
// no map is made for a FAP that has no profile to hold.
bool TapAggTranslationHelper::writeOutDestMap(FapId fapId, SnoopProfile snpProfile, DestinationId destination) {
  if (snpProfile == noSnoop) {
    return false;
  }
  TRACE(9, "TapAggTranslationHelper::writeOutDestMap fapId: {} snoopProfile: {} destination: {}", fapId, snpProfile,
        destination);
  const Pelto::Ptr<SnoopDestinationMap> map = smcd_->status()->snoopDestinationMapIs(fapId);
  // An entry that already points to the same destination is left alone, so writing the same state
  // twice changes nothing in the status.
  if (const DestinationInfo* info = map->destinationInfo.find(snpProfile); info && info->destination == destination) {
    return false;
  }
  // A changed entry is a new record.
  map->destinationInfoDel(snpProfile);
  map->destinationInfoIs(snpProfile, DestinationInfo{destination});
  return true;
}

void TapAggTranslationHelper::handleSnoopProfileReleased(FapId fapId, SnoopProfile snpProfile) {
  TRACE(9, "TapAggTranslationHelper::handleSnoopProfileReleased fapId: {} snoopProfile: {}", fapId, snpProfile);
  MivoStatus& status = *smcd_->status();
  // Looks the map up without creating it, so a release for a FAP that has none leaves the status
  // as it was.
  const Pelto::Ptr<SnoopDestinationMap> map = status.snoopDestinationMap(fapId);
  if (!map) {
    return;
  }
  map->destinationInfoDel(snpProfile);
  // A map goes with its last entry. With profiles 3 and 4 in it, releasing 3 keeps the map and
  // releasing 4 then deletes it; the next writeOutDestMap for this FAP asks for it anew.
  if (map->destinationInfo.empty()) {
    status.snoopDestinationMapDel(fapId);
  }
}

// Binds one system port in the group's list. The result does not say whether a record was written
// but whether the group's traffic goes a way it did not go before; callers use it to decide about
// the version.
bool TapAggTranslationHelper::writeOutDestinationPortBindings(Destination& dest, SystemPhyPortId sppid,
                                                              DestinationId destination, SnoopProfile snpProfile,
                                                              Outlif outlif) {
  TRACE(9, "writeOutDestinationPortBindings( dest: {}, sppid: {}, dest: {}: snoopProfile: {}", dest.groupName(), sppid,
        destination, snpProfile);
  MivoStatus& status = *smcd_->status();
  const Pelto::Ptr<PortBindingList> list = status.portBindingListIs(dest.groupId());
  const PortBinding wanted{destination, snpProfile, outlif};
  bool changed = true;
  // A port that is already bound differently counts as a change without a look at the other ports.
  // The search below is for a port that is new to the list.
  if (const PortBinding* existing = list->portBinding.find(sppid)) {
    if (*existing == wanted) {
      return false;
    }
  } else {
    // A new binding changes nothing if another already sends the same way: with a snoop profile, on the same FAP.
    const FapId fap = smcd_->duveSystemStatus()->portMap(sppid).fapId;
    // Example: port 7 is bound to destination D with profile 3. Adding port 9 with the same D and
    // profile answers false if both ports are on one FAP, and true if 9 is on another, since a
    // snoop profile's destination is kept per FAP. With noSnoop the FAP plays no part.
    for (const auto& [other, binding] : list->portBinding) {
      if (binding.destination == destination && binding.snoopProfile == snpProfile &&
          (snpProfile == noSnoop || smcd_->duveSystemStatus()->portMap(other).fapId == fap)) {
        changed = false;
        break;
      }
    }
  }
  // Reached also when changed is false: the new port still gets its own record. Deleting first
  // makes an altered binding a new entry instead of an update in place.
  list->portBindingDel(sppid);
  list->portBindingIs(sppid, wanted);
  return changed;
}

// The group must have an egress-truncation or a regular component, which the caller checks
// beforehand. If it has the former, truncated copies go through the snoop profile, and the port
// itself is bound to the compTypeNotEgressTruncation multicast group. Otherwise the regular
// component's group carries everything and no profile is used.
bool TapAggTranslationHelper::writeOutDestination(Destination& dest, const ToolGroup& tg, Vorin::IntfId tapIntfId) {
  TRACE(7, "TapAggTranslationHelper::writeOutDestination tapIntfId: {}", tapIntfId);
  const Pelto::Ptr<ToolGroupComponent> compEgTr = tg.component(compTypeEgressTruncation);
  const Pelto::Ptr<ToolGroupComponent> compReg = tg.component(compTypeRegular);
  QEL_ASSERT(compEgTr || compReg);
  const FapId fap = utils_->fapIdForIntf(tapIntfId);
  const SystemPhyPortId sppid = utils_->sppidForIntf(tapIntfId);

  DestinationId portDestination;
  SnoopProfile snoopProfile = noSnoop;
  bool snoopChanged = false;
  McastComponentId reported;
  if (compEgTr) {
    // The reference is looked up for the tap port's own FAP, so two tap ports of one group on
    // different FAPs can end up with different profiles.
    const Pelto::Ptr<SnoopRefCount> snpRef = compEgTr->snoopRefCount(fap);
    if (snpRef) {
      snoopProfile = snpRef->snoopProfile();
    }
    // A port whose FAP the component does not truncate on is bound without a snoop profile.
    snoopChanged = writeOutDestMap(
        fap, snoopProfile, DestinationId(DestinationId::idTypeSnoopMulticast, compEgTr->mcastGroupId().value()));
    portDestination = multicastDestinationOf(tg.component(compTypeNotEgressTruncation));
    reported = compEgTr->componentId();
  } else {
    portDestination = multicastDestinationOf(compReg);
    reported = compReg->componentId();
  }
  TRACE(9,
        "writeOutDestination Writing port binding for egress truncated traffic and non-egress truncated traffic for "
        "tap port {} (sppid {})  dest {}",
        tapIntfId, sppid, portDestination);
  TRACE(9, " using component {}", reported);

  // The outlif is looked up by group id, so the tap ports of a group share it. Until the group has
  // an entry, the binding carries a default Outlif.
  const GroupIdOutlifMap* outlif = smcd_->tunnelStatus()->groupIdOutlifMap.find(tg.groupId());
  const bool bindingChanged =
      writeOutDestinationPortBindings(dest, sppid, portDestination, snoopProfile, outlif ? outlif->outlif : Outlif());
  // Both writes have run by now and only their results are joined. Putting the calls themselves
  // into this expression would skip the binding whenever the snoop destination had changed.
  return snoopChanged || bindingChanged;
}

// Needs the regular component, even if the group has an egress-truncation one. The caller passes
// the system port, because a tunnel interface is given a default one instead of a lookup.
bool TapAggTranslationHelper::writeOutDestinationForTapTunnel(Destination& dest, const ToolGroup& tg,
                                                              SystemPhyPortId sppid) {
  TRACE(4, "TapAggTranslationHelper::writeOutDestinationForTapTunnel group: {}", tg.name());
  const Pelto::Ptr<ToolGroupComponent> compReg = tg.component(compTypeRegular);
  if (!compReg) {
    return false;
  }
  TRACE(9,
        "writeOutDestinationForTapTunnel Writing port binding for tool group that is used for a tap tunnel. Group {} "
        "(sppid {}) using component {}",
        tg.name(), sppid, compReg->componentId());
  const GroupIdOutlifMap* outlif = smcd_->tunnelStatus()->groupIdOutlifMap.find(tg.groupId());
  return writeOutDestinationPortBindings(dest, sppid, multicastDestinationOf(compReg), noSnoop,
                                         outlif ? outlif->outlif : Outlif(0));
}

// Takes the regular component even where an egress-truncation one exists, so the binding carries
// noSnoop and no snoop destination is written.
bool TapAggTranslationHelper::writeOutDestinationForRegular(Destination& dest, const ToolGroup& tg,
                                                            const VaveZirUze::TapPortConfig& tapCfg) {
  const Pelto::Ptr<ToolGroupComponent> compReg = tg.component(compTypeRegular);
  if (!compReg) {
    return false;
  }
  const SystemPhyPortId sppid = utils_->sppidForIntf(tapCfg.intfId());
  TRACE(7, "TapAggTranslationHelper::writeOutDestinationForRegular tapIntfId: {}", tapCfg.intfId());
  TRACE(9,
        "writeOutDestinationForRegular Writing port binding for egress truncated traffic and non-egress truncated "
        "traffic for tap port {} (sppid {})  using component {}",
        tapCfg.intfId(), sppid, compReg->componentId());
  const GroupIdOutlifMap* outlif = smcd_->tunnelStatus()->groupIdOutlifMap.find(tg.groupId());
  writeOutDestinationPortBindings(dest, sppid, multicastDestinationOf(compReg), noSnoop,
                                  outlif ? outlif->outlif : Outlif());
  return true;
}

// Can be repeated at will: it compares the wanted state with the published one. The order matters,
// because stale bindings can be told apart only after the wanted ones are written, and the version
// is decided after all of that.
void TapAggTranslationHelper::writeOutDestinationProfile(const Pelto::Ptr<const ToolGroup>& tg) {
  QEL_ASSERT(tg);
  TRACE(5, "TapAggTranslationHelper::writeOutDestinationProfile for group {}(groupId={})", tg->name(), tg->groupId());
  MivoStatus& status = *smcd_->status();
  bool changed = false;
  // The name is set only when the record is created; a later run does not touch it.
  Pelto::Ptr<Destination> destination = status.destination(tg->groupId());
  if (!destination) {
    destination = status.destinationIs(tg->groupId());
    QEL_ASSERT(destination);
    destination->groupNameIs(tg->name());
    changed = true;
  }

  // Starts as the set of bound ports and loses each one that is still wanted. With 7 and 9 bound
  // and 9 and 12 wanted, 9 is struck out, 12 is added and 7 remains to be deleted. It is a copy of
  // the keys, as the list itself changes during the loop.
  std::set<SystemPhyPortId> stale;
  if (const Pelto::Ptr<PortBindingList> bindings = status.portBindingList(tg->groupId())) {
    for (const SystemPhyPortId& sppid : bindings->portBinding.keys()) {
      stale.insert(sppid);
    }
  }
  const bool policyGroup = startsWith(tg->name(), "grpmap") || startsWith(tg->name(), "graset");
  const Pelto::Ptr<IntfIdList> tapPorts = utils_->getTapPortsForGroup(*tg);
  const bool hasComponent = tg->component(compTypeEgressTruncation) || tg->component(compTypeRegular);
  for (const auto& [intf, flag] : tapPorts->intf) {
    // The ports of a policy group can come from the policy's interface bindings, which may name an
    // interface that has no tap port entry. Such a port is skipped, and an earlier binding of it
    // stays in the stale set.
    if (policyGroup && !status.tapPort(intf)) {
      TRACE(3, "Could not find configuration for interface {}, skipping it.", intf);
      continue;
    }
    const SystemPhyPortId sppid = utils_->sppidForIntf(intf);
    // Without a system port there is no key to bind under.
    if (!sppid.valid()) {
      continue;
    }
    if (!hasComponent) {
      // Nothing carries the group's traffic yet: the port keeps no binding.
      continue;
    }
    if (writeOutDestination(*destination, *tg, intf)) {
      changed = true;
    }
    // Struck out whether or not the write changed anything; otherwise an unchanged binding would
    // be deleted below.
    stale.erase(sppid);
  }

  const bool tunnel = utils_->isForTapTunnel(*tg);
  if (tunnel) {
    // The interface may be the tunnel itself or one of its tap members. Only a member is looked
    // up; the tunnel is bound under a default SystemPhyPortId.
    const Vorin::IntfId tunnelIntf = smcd_->helperStatus()->tapTunnelGroupId(tg->groupId());
    const SystemPhyPortId sppid =
        Vorin::TunnelIntfId::isTunnelIntfId(tunnelIntf) ? SystemPhyPortId() : utils_->sppidForIntf(tunnelIntf);
    if (writeOutDestinationForTapTunnel(*destination, *tg, sppid)) {
      changed = true;
    }
    stale.erase(sppid);
  }

  // Fetched again, because the writers above may have created the list since the first look.
  if (const Pelto::Ptr<PortBindingList> bindings = status.portBindingList(tg->groupId())) {
    for (const SystemPhyPortId sppid : stale) {
      TRACE(5, "writeOutDestinationProfile: deleting port binding for sppid {}, for tool group {}", sppid, tg->name());
      bindings->portBindingDel(sppid);
    }
    // A list that binds no port is none, whatever the group: a start writes none for a group whose ports are away.
    if (bindings->portBinding.empty()) {
      status.portBindingListDel(tg->groupId());
      changed = true;
    }
  }

  // One differing setting causes all four to be copied, and counts as a single change.
  if (destination->identityTag() != tg->idTag() || destination->dot1qStrip() != tg->dot1qStrip() ||
      destination->macAddress() != tg->macAddress() || destination->tapHeaderRemove() != tg->tapHeaderRemove()) {
    destination->identityTagIs(tg->idTag());
    destination->dot1qStripIs(tg->dot1qStrip());
    destination->macAddressIs(tg->macAddress());
    destination->tapHeaderRemoveIs(tg->tapHeaderRemove());
    changed = true;
  }

  // The record carries the group's outlif, also one that comes when no port is bound to the group: else the record
  // would say whether a port was bound while the outlif came, which a start of the same state does not know.
  const GroupIdOutlifMap* outlif = smcd_->tunnelStatus()->groupIdOutlifMap.find(tg->groupId());
  // Without an outlif the version stays as it is, even if bindings or settings changed. Once one
  // arrives, the comparison with the record's outlif catches it though nothing else has changed.
  // The version is raised last, by one for a run, however many changes it found.
  if (outlif && (changed || destination->outlif() != outlif->outlif)) {
    destination->outlifIs(outlif->outlif);
    destination->versionNumInc(1);
  }
}

}  // namespace Hardware::Duve::Mivo
