/*
 * Setters write a value into a tap or tool port's status entry, and ignore it if the port has
 * none, so tapPortIs or toolPortIs has to come first. Where a setting concerns a group, it is also
 * copied into the group object before the component helper evaluates it. Tap settings end in
 * featureFlagIs, whose handler weighs the interface's flags together and places or withdraws a
 * recirculation request. The verify methods compare stored values with expected ones and change
 * nothing. The policy group handlers find their groups by name and evaluate those whose values
 * differ.
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroup.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/Recirculation.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

// The settings of tap ports, tool ports and policy groups, and the recirculation ports that tap ports need.

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;
using Flag = bool TapPortFeatureFlags::*;

// Either half is enough: outer 0 with inner 7 counts as tagged, while 0 and 0 does not.
bool isIdentityTagged(Bridging::IdentityTuple tag) { return tag.outer != 0 || tag.inner != 0; }

/// A port's recirculation request is named after it.
constexpr U8 recircPortCount = 1;
constexpr LocalCoreId recircPortCore{0};

}  // namespace

// Changes one flag and keeps the others; an interface without an entry starts from the defaults.
// The handler runs even when the value is the same as before, so each call weighs the
// recirculation request again.
void TapAggHelper::featureFlagIs(IntfId intf, Flag flag, bool value) {
  TapPortFeatureFlags flags = featureFlag.get(intf).value_or(TapPortFeatureFlags(intf));
  flags.*flag = value;
  featureFlag.is(intf, flags);
  handleFeatureFlag(intf);
}

// On first-generation Jericho chips a tap port that strips VXLAN must pass its frames through the chip again to tag or
// steer them.
void TapAggHelper::handleFeatureFlag(IntfId intf) {
  const Status& duveStatus = *in_.smcd->duveSystemStatus();
  // On other chips the flags are still recorded, but they lead to no recirculation request.
  if (!isFapTypeSupported(duveStatus, fapTypeJericho)) {
    return;
  }
  const TapPortFeatureFlags flags = featureFlag(intf);
  const auto entry = in_.smcd->status()->tapPort(intf);
  const Pelto::String name = intf.stringValue();
  Recirculation::RequestDir& requests = *in_.recircPortRequest;
  // Stripping alone needs no second pass, and neither does tagging or steering alone. With
  // vxlanStrip set, either identityTagging or policyMapSteering is enough to need one.
  if (flags.vxlanStrip && (flags.identityTagging || flags.policyMapSteering)) {
    const SchanAccel::Fapmask fapmask = getTapAggFapmask(duveStatus, *parentSm_->tapAggCliConfig());
    // A request made for a different set of chips is withdrawn first. The check further down then
    // finds no standing request and lets the port ask again, even if it still holds a port from
    // the old grant.
    if (const auto request = requests.request(name); request && request->fapmask() != fapmask) {
      requests.requestDel(name);
    }
    // The flags can outlive or precede the tap port entry. Without an entry there is nothing to
    // record a grant in, so no request may stand.
    if (!entry) {
      requests.requestDel(name);
      return;
    }
    // A port keeps what its standing request was granted. Without a request, the port that it still holds is one whose
    // grant is on its way out, so the port must ask again.
    if (entry->recircPort() != RecircPort() && requests.requestHas(name)) {
      return;
    }
    // With an empty mask there is no chip to ask for. A request for an earlier mask has been
    // withdrawn above, and the port goes without until a flag or the fapmask is handled again.
    if (fapmask.empty()) {
      return;
    }
    requests.requestIs(name, fapmask, recircPortCore, recircPortCount);
    return;
  }
  // A replay sets a port's flags one at a time, so one that still calls for the port may look as if it did not: the
  // port keeps its request until the replay's sweep asks again, or a grant that the service numbers anew would follow.
  if (in_.smcd->status()->restartInProgress()) {
    return;
  }
  // Both the held port and the request are given up, each only if it is there, so an interface
  // that needs no recirculation causes no write on repeated calls.
  if (entry && entry->recircPort() != RecircPort()) {
    entry->recircPortIs(RecircPort());
  }
  if (requests.requestHas(name)) {
    requests.requestDel(name);
  }
}

// Puts each interface that has flags through the same decision again. The replay sweep calls this
// after it has cleared restartInProgress, since handleFeatureFlag withdraws no unneeded request
// while that is set.
void TapAggHelper::handleTapAggFapmask() {
  for (const IntfId intf : featureFlag.keys()) {
    handleFeatureFlag(intf);
  }
}

void TapAggHelper::tapTruncationSizeIs(IntfId intf, U32 size) {
  TRACE(5, "TapAggHelper::tapTruncationSizeIs Interface: {} Truncation size: {}", intf, size);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port. Truncation setting is ignored.", intf);
    return;
  }
  const bool wasEnabled = TapAggUtils::isTapTruncationEnabled(entry->truncate());
  const bool nowEnabled = TapAggUtils::isTapTruncationEnabled(size);
  // Sizes that do not enable truncation are stored as 0, and verifyTapTruncationSize expects the
  // same.
  entry->truncateIs(nowEnabled ? size : 0);
  // The port is evaluated again only when truncation turns on or off. Going from one enabling size
  // to another updates the entry and nothing more.
  if (wasEnabled != nowEnabled) {
    TRACE(9, "Toggling ingress truncation for interface {}, was previously {}", intf,
          wasEnabled ? "enabled" : " disabled");
    groupCompHelper()->handleTapPort(intf);
  }
  featureFlagIs(intf, &TapPortFeatureFlags::truncation, nowEnabled);
}

void TapAggHelper::identityTagIs(IntfId intf, Bridging::IdentityTuple tag) {
  TRACE(5, "TapAggHelper::identityTagIs Interface: {} Identity Tag: {}", intf, tag);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port. ID tag setting is ignored.", intf);
    return;
  }
  entry->identityTagIs(tag);
  // The group must hold the new tag before it is evaluated. A port without a group loses nothing:
  // its entry keeps the tag, and addTapPortAssociation copies it to the group when the port joins
  // one.
  if (const auto group = helperStatus_.toolGroup(entry->groupId())) {
    group->idTagIs(tag);
    groupCompHelper()->handleTapPortDefaultGroup(intf);
  } else {
    TRACE(3, "Interface {} has no tool group associated to it", intf);
  }
  // This is set with or without a group, because the need for recirculation depends on the port
  // alone. Clearing the tag of a port that strips VXLAN and is not steered ends that need.
  featureFlagIs(intf, &TapPortFeatureFlags::identityTagging, isIdentityTagged(tag));
}

void TapAggHelper::macAddressIs(IntfId intf, Vorin::EthAddrTuple addresses) {
  TRACE(5, "TapAggHelper::macAddressIs Interface: {} MacAddress: {}", intf, addresses);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port. MAC address setting is ignored.", intf);
    return;
  }
  entry->macAddressIs(addresses);
  if (const auto group = helperStatus_.toolGroup(entry->groupId())) {
    group->macAddressIs(addresses);
    groupCompHelper()->handleTapPortDefaultGroup(intf);
  } else {
    TRACE(3, "Interface {} has no tool group associated to it", intf);
  }
  // The destination address alone decides the flag. A tuple with just a source address is stored
  // and passed to the group, but leaves the flag false.
  featureFlagIs(intf, &TapPortFeatureFlags::macAddress, addresses.dst != Vorin::EthAddr());
}

void TapAggHelper::vxlanStripIs(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::vxlanStripIs Interface: {} strip: {}", intf, strip);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port.", intf);
    return;
  }
  entry->vxlanStripIs(strip);
  // The entry has to exist by now, which the check above ensures: handleFeatureFlag looks it up
  // again and withdraws the request of a port that has none.
  featureFlagIs(intf, &TapPortFeatureFlags::vxlanStrip, strip);
}

// GRE termination is programmed by its own feature; the request goes there whether or not the port is a tap port.
void TapAggHelper::greStripIs(IntfId intf, Vorin::IpGenAddr dstIp, Vorin::IpGenAddr srcIp, U32 protocol,
                              U8 featureHeaderLength, bool ethEncapEnabled, bool strip) {
  TRACE(5, "TapAggHelper::greStripIs Interface: {} strip: {}", intf, strip);
  const Pelto::Ptr<TapGreTunnelTerminationSm> sm = in_.tapGreTunnelTerminationSm;
  // Without the state machine the call ends here, and the port's own entry and flag stay as they
  // were.
  if (!sm) {
    TRACE(3, "The tapGreTunnelTerminationSm is not initialized.");
    return;
  }
  sm->updateGreTerminationOnTapPortPerProtocol(intf, dstIp, srcIp, protocol, featureHeaderLength, ethEncapEnabled,
                                               strip);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port.", intf);
    return;
  }
  // The port strips GRE while its configuration, or its LAG's, asks for any tunnel: a tunnel that it no longer
  // terminates (one of a LAG that it left, say) leaves it stripping those that it still does, as a start, which asks
  // for those alone, has it.
  const bool strips = strip || sm->asksForTunnels(intf);
  entry->greStripIs(strips);
  featureFlagIs(intf, &TapPortFeatureFlags::greStrip, strips);
}

void TapAggHelper::mplsPopIs(IntfId intf, bool pop) {
  TRACE(5, "TapAggHelper::mplsPopIs Interface: {} pop: {}", intf, pop);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port. MPLS pop setting is ignored.", intf);
    return;
  }
  entry->mplsPopIs(pop);
  featureFlagIs(intf, &TapPortFeatureFlags::mplsPop, pop);
}

void TapAggHelper::headerRemoveIs(IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) {
  TRACE(5, "TapAggHelper::headerRemoveIs Interface: {} tapHeaderRemove: {}", intf, headerRemove);
  const auto entry = in_.smcd->status()->tapPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a TAP port. Header remove configuration is ignored.", intf);
    return;
  }
  entry->tapHeaderRemoveIs(headerRemove);
  if (const auto group = helperStatus_.toolGroup(entry->groupId())) {
    // As with the tag and the MAC addresses, the group's copy is what a tap port's association
    // would give it, so it is renewed here while the port is already a member.
    group->tapHeaderRemoveIs(headerRemove);
    groupCompHelper()->handleTapPortDefaultGroup(intf);
  } else {
    TRACE(3, "Interface {} has no tool group associated to it", intf);
  }
  // A value equal to the default one clears the flag, and anything else sets it.
  featureFlagIs(intf, &TapPortFeatureFlags::headerRemove, headerRemove != Bridging::Input::TapHeaderRemove());
}

// Creates or deletes the entry that the other tap settings depend on. The flags are settled last
// in both directions, when the status already shows whether the port is a tap port.
void TapAggHelper::tapPortIs(IntfId intf, bool enabled, bool) {
  TRACE(5, "TapAggHelper::tapPortIs Interface: {} Enabled: {}", intf, enabled);
  MivoStatus& status = *in_.smcd->status();
  if (enabled) {
    // Flags that are already there are kept, so a repeated enable does not wipe settings made
    // earlier.
    if (!featureFlagHas(intf)) {
      featureFlag.is(intf, TapPortFeatureFlags(intf));
    }
    if (!status.tapPortHas(intf)) {
      status.tapPortIs(intf);
      groupCompHelper()->handleTapPort(intf);
    } else {
      TRACE(3, "Interface {} is already a TAP port. Request to enable is ignored.", intf);
      // This is how a replay confirms a port that was there before the restart. A port whose mark
      // is still set at the sweep is deleted.
      tapPortDirtyDel(intf);
    }
  } else {
    featureFlagDel(intf);
    if (!status.tapPortHas(intf)) {
      TRACE(3, "Interface {} is not configured as a TAP port. Request to disable is ignored.", intf);
    } else {
      // The session goes first, so that none is left for a port without an entry. The evaluation
      // follows once both are gone and no longer counts the port as a tap port.
      status.sessionDel(intf);
      status.tapPortDel(intf);
      groupCompHelper()->handleTapPort(intf);
    }
  }
  // Either kind of policy steers the port.
  const TapAggSm::OwnInputs& own = parentSm_->ownInputs();
  // The bindings are read from the configuration, so a policy that was bound before the port
  // became a tap port still counts.
  const bool steered = own.tapAggIntfConfig->intfHas(intf) || own.tapAggIvrelIntfConfig->intfHas(intf);
  // After a disable the flags start afresh from their defaults, as the entry was deleted above.
  // The handler then finds no tap port and, outside a restart, withdraws any request that still
  // stands.
  featureFlagIs(intf, &TapPortFeatureFlags::policyMapSteering, steered);
}

void TapAggHelper::toolPortIs(IntfId intf, bool enabled, bool) {
  TRACE(5, "TapAggHelper::toolPortIs Interface: {} Enabled: {}", intf, enabled);
  MivoStatus& status = *in_.smcd->status();
  const bool exists = status.toolPortHas(intf);
  if (enabled && exists) {
    TRACE(3, "Interface {} is already a Tool port. Request to enable is ignored.", intf);
    // The entry and its groups are left alone; taking off the dirty mark saves the port from the
    // replay's sweep.
    toolPortDirtyDel(intf);
  } else if (enabled) {
    status.toolPortIs(intf);
    // A tool port counts in its groups only while its FAP is there, as at a start: the port may be remembered from
    // when it was a tap port or a LAG member, on a FAP that has left since.
    utils()->updateToolIntfCache(intf);
    // The port starts in no group, and addToolPortAssociation fills the list in later. Tool ports
    // kept across a restart get the same empty list from setDirtyFlags, so that the replay builds
    // it up again.
    helperStatus_.toolPortToGroupMapIs(intf, GroupIdList());
  } else if (!exists) {
    TRACE(3, "Interface {} is not configured as a Tool port. Request to disable is ignored.", intf);
  } else {
    // The reverse map must not go on naming a port that is no longer a tool port, so its entry
    // goes together with the port's.
    helperStatus_.toolPortToGroupMapDel(intf);
    status.toolPortDel(intf);
  }
}

void TapAggHelper::taggingOnEgressIs(IntfId intf, Bridging::Input::ToolIdentityMode mode) {
  TRACE(5, "TapAggHelper::taggingOnEgressIs Interface: {} identityMode: {}", intf, mode);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. ID tag stripping setting is ignored.", intf);
    return;
  }
  // Storing the mode is all that happens: no group is evaluated and no feature flag changes. The
  // Dot1q, VN tag and BR tag settings below work the same way.
  entry->identityModeIs(mode);
}

// The size acts as a switch here: 1 is stored as 1, while 0 or 200 is stored as 0.
void TapAggHelper::toolTruncationSizeIs(IntfId intf, U32 size) {
  TRACE(5, "TapAggHelper::toolTruncationSizeIs Interface: {} Truncation size: {}", intf, size);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. Truncation setting is ignored.", intf);
    return;
  }
  // Only the flag reaches the chips: a tool port truncates to the size of its snoop profile.
  entry->truncateIs(size == 1 ? 1 : 0);
  // The evaluation runs on each accepted call, even if the stored flag is unchanged, unlike the
  // tap side, which waits for truncation to turn on or off.
  groupCompHelper()->handleToolPort(intf);
}

void TapAggHelper::toolDot1qRemoveIs(IntfId intf, Bridging::Dot1qStrip mode) {
  TRACE(5, "TapAggHelper::toolDot1qRemoveIs Interface: {} remove vlans: {}", intf, mode);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. Dot1q stripping setting is ignored.", intf);
    return;
  }
  entry->dot1qStripIs(mode);
}

void TapAggHelper::toolMplsPopIs(IntfId intf, bool pop) {
  TRACE(5, "TapAggHelper::toolMplsPopIs Interface: {} pop: {}", intf, pop);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. MPLS pop setting is ignored.", intf);
    return;
  }
  entry->mplsPopIs(pop);
  // This is the same flag that mplsPopIs writes for a tap port. The flags are kept per interface,
  // not per role, so whichever setter ran last decides it.
  featureFlagIs(intf, &TapPortFeatureFlags::mplsPop, pop);
}

void TapAggHelper::toolVnStripIs(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::toolVnStripIs Interface: {} strip: {}", intf, strip);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. VN tag strip setting is ignored.", intf);
    return;
  }
  entry->vnStripIs(strip);
}

void TapAggHelper::toolBrStripIs(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::toolBrStripIs Interface: {} strip: {}", intf, strip);
  const auto entry = in_.smcd->status()->toolPort(intf);
  if (!entry) {
    TRACE(3, "Interface {} is not configured as a Tool port. BR tag strip setting is ignored.", intf);
    return;
  }
  entry->brStripIs(strip);
}

// The verify twins. Those of the tap and tool port modes, the identity tag and the egress tagging only trace.

namespace {

/// A missing entry fails like a different value.
template <class Entry, class T>
void verify(const Pelto::Ptr<Entry>& entry, const Qel::Attr<T> Entry::*attribute, const T& expected,
            std::string_view text) {
  // The pointer is tested before the attribute is read, so a missing entry makes the condition
  // false and is never dereferenced. T is deduced from both the attribute and the expected value,
  // so the two types must match exactly; a signed literal for an unsigned attribute would not
  // compile.
  QEL_ASSERT_AS(entry && ((*entry).*attribute)() == expected, text);
}

}  // namespace

void TapAggHelper::verifyTapTruncationSize(IntfId intf, U32 size) {
  TRACE(5, "TapAggHelper::verifyTapTruncationSize Interface: {} Truncation Size: {}", intf, size);
  // The expected value goes through the same mapping as in tapTruncationSizeIs. Comparing the raw
  // size would fail for a size that does not enable truncation, because the entry then holds 0.
  const U32 expected = TapAggUtils::isTapTruncationEnabled(size) ? size : 0;
  verify(in_.smcd->status()->tapPort(intf), &VaveZirUze::TapPortConfig::truncate, expected,
         "tapCfg && tapCfg->truncate() == expectedSize");
}

void TapAggHelper::verifyTapPort(IntfId intf, U32 groupId, bool enabled) {
  TRACE(5, "TapAggHelper::verifyTapPort Interface: {} Group: {} Enabled: {}", intf, groupId, enabled);
}

void TapAggHelper::verifyIdentityTag(IntfId intf, Bridging::IdentityTuple tag) {
  TRACE(5, "TapAggHelper::verifyIdentityTag Interface: {} Identity Tag: {}", intf, tag);
}

void TapAggHelper::verifyMacAddress(IntfId intf, Vorin::EthAddrTuple addresses) {
  TRACE(5, "TapAggHelper::verifyMacAddress Interface: {} MacAddress: {}", intf, addresses);
  verify(in_.smcd->status()->tapPort(intf), &VaveZirUze::TapPortConfig::macAddress, addresses,
         "smcd()->status()->tapPort( intfId )->macAddress() == macAddress");
}

void TapAggHelper::verifyVxlanStrip(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::verifyVxlanStrip Interface: {} strip: {}", intf, strip);
  verify(in_.smcd->status()->tapPort(intf), &VaveZirUze::TapPortConfig::vxlanStrip, strip,
         "smcd()->status()->tapPort( intfId )->vxlanStrip() == strip");
}

void TapAggHelper::verifyMplsPop(IntfId intf, bool pop) {
  TRACE(5, "TapAggHelper::verifyMplsPop Interface: {} pop: {}", intf, pop);
  verify(in_.smcd->status()->tapPort(intf), &VaveZirUze::TapPortConfig::mplsPop, pop,
         "smcd()->status()->tapPort( intfId )->mplsPop() == pop");
}

void TapAggHelper::verifyHeaderRemove(IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) {
  TRACE(5, "TapAggHelper::verifyHeaderRemove Interface: {} tapHeaderRemove: {}", intf, headerRemove);
  verify(in_.smcd->status()->tapPort(intf), &VaveZirUze::TapPortConfig::tapHeaderRemove, headerRemove,
         "smcd()->status()->tapPort( intfId )->tapHeaderRemove() == tapHeaderRemove");
}

void TapAggHelper::verifyToolPort(IntfId intf, bool enabled) {
  TRACE(5, "TapAggHelper::verifyToolPort Interface: {} Enabled: {}", intf, enabled);
}

void TapAggHelper::verifyTaggingOnEgress(IntfId, Bridging::Input::ToolIdentityMode) {
  TRACE(5, "TapAggHelper::verifyTaggingOnEgress");
}

void TapAggHelper::verifyToolTruncationSize(IntfId intf, U32 size) {
  TRACE(5, "TapAggHelper::verifyToolTruncationSize Interface: {} Size: {}", intf, size);
  // The same switch as in toolTruncationSizeIs: size 1 expects 1, and 200 expects 0. The unsigned
  // literals give the type that the template deduces from the attribute.
  verify(in_.smcd->status()->toolPort(intf), &VaveZirUze::ToolPortConfig::truncate, size == 1 ? 1U : 0U,
         "toolCfg && toolCfg->truncate() == size");
}

void TapAggHelper::verifyToolDot1qRemove(IntfId intf, Bridging::Dot1qStrip mode) {
  TRACE(5, "TapAggHelper::verifyToolDot1qRemove Interface: {} remove vlans: {}", intf, mode);
  const auto entry = in_.smcd->status()->toolPort(intf);
  // Two separate assertions tell a missing entry from a wrong mode, which the shared helper
  // reports as one failure.
  QEL_ASSERT_AS(entry, "toolPortConfig");
  QEL_ASSERT_AS(entry->dot1qStrip() == mode, "toolPortConfig->dot1qStrip() == dot1qRemoveVlans");
}

void TapAggHelper::verifyToolMplsPop(IntfId intf, bool pop) {
  TRACE(5, "TapAggHelper::verifyToolMplsPop Interface: {} pop: {}", intf, pop);
  verify(in_.smcd->status()->toolPort(intf), &VaveZirUze::ToolPortConfig::mplsPop, pop,
         "smcd()->status()->toolPort( intfId )->mplsPop() == pop");
}

void TapAggHelper::verifyToolVnStrip(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::verifyToolVnStrip Interface: {} strip: {}", intf, strip);
  verify(in_.smcd->status()->toolPort(intf), &VaveZirUze::ToolPortConfig::vnStrip, strip,
         "smcd()->status()->toolPort( intfId )->vnStrip() == strip");
}

void TapAggHelper::verifyToolBrStrip(IntfId intf, bool strip) {
  TRACE(5, "TapAggHelper::verifyToolBrStrip Interface: {} strip: {}", intf, strip);
  verify(in_.smcd->status()->toolPort(intf), &VaveZirUze::ToolPortConfig::brStrip, strip,
         "smcd()->status()->toolPort( intfId )->brStrip() == strip");
}

// The settings of policy groups. Each acts only on a change, so the reactors may repeat themselves.

void TapAggHelper::handlePmapGroupIdTag(const Pelto::String& groupName, Bridging::IdentityTuple idTag) {
  TRACE(7, "handlePmapGroupIdTag( groupName: {} idTag: {} )", groupName, idTag);
  // A name without a group is ignored, and nothing is remembered for later. Otherwise the group
  // takes the new value first, so that its evaluation already works with it; the other policy
  // group handlers follow the same order.
  const auto group = toolGroup(groupName);
  if (!group) {
    TRACE(5, "ToolGroup {} not found, ignoring.", groupName);
  } else if (group->idTag() != idTag) {
    group->idTagIs(idTag);
    groupCompHelper()->handleToolGroup(group->groupId());
  }
}

void TapAggHelper::handlePmapGroupDot1qStrip(const Pelto::String& groupName, Bridging::Dot1qStrip strippingMode) {
  TRACE(7, "handlePmapGroupDot1qStrip( groupName: {} strippingMode: {} )", groupName, strippingMode);
  const auto group = toolGroup(groupName);
  if (!group) {
    TRACE(5, "ToolGroup {} not found, ignoring.", groupName);
  } else if (group->dot1qStrip() != strippingMode) {
    group->dot1qStripIs(strippingMode);
    groupCompHelper()->handleToolGroup(group->groupId());
  }
}

void TapAggHelper::handlePmapActionSetGroups(TapAgg::PolicyFeatureType featureType, const Pelto::String& pmapName,
                                             const Pelto::String& className) {
  TRACE(7, "handlePmapActionSetGroups( pmapName: {} className: {} )", pmapName, className);
  const Pelto::String actionSets = TapAgg::actionSetGroupName(featureType, pmapName, className, "");
  const auto& groupIds = helperStatus_.toolGroupId;
  // The walk relies on the keys being in string order, where names with a common prefix lie next
  // to each other. With the prefix "p/c/" it visits "p/c/1" and "p/c/2" and stops at "p/d/1",
  // without going through the rest of the map.
  for (auto name = groupIds.keyFrom(actionSets); name && name->starts_with(actionSets);
       name = groupIds.keyAfter(*name)) {
    const auto group = toolGroup(*name);
    // The caller says which class changed but not how, so all three values are read afresh for
    // each group.
    const Bridging::IdentityTuple idTag = utils()->getPmapGroupVlanId(*name);
    const Bridging::Dot1qStrip strippingMode = utils()->getPmapGroupDot1qStripMode(*name);
    const Vorin::EthAddrTuple addresses = utils()->getPmapGroupMacAddress(*name);
    // Comparing the three together means that a group with several changes is evaluated once.
    // Header removal is not among them; handlePmapGroupHeaderRemove deals with that.
    if (group &&
        (group->idTag() != idTag || group->dot1qStrip() != strippingMode || group->macAddress() != addresses)) {
      group->idTagIs(idTag);
      group->dot1qStripIs(strippingMode);
      group->macAddressIs(addresses);
      groupCompHelper()->handleToolGroup(group->groupId());
    }
  }
}

void TapAggHelper::handlePmapGroupMacAddress(const Pelto::String& groupName, Vorin::EthAddrTuple addresses) {
  TRACE(7, "handlePmapGroupMacAddress( groupName: {} destMac {} srcMac: {} )", groupName, addresses.dst.stringValue(),
        addresses.src.stringValue());
  const auto group = toolGroup(groupName);
  if (!group) {
    TRACE(5, "ToolGroup {} not found, ignoring.", groupName);
  } else if (group->macAddress() != addresses) {
    group->macAddressIs(addresses);
    groupCompHelper()->handleToolGroup(group->groupId());
  }
}

void TapAggHelper::handlePmapGroupHeaderRemove(const Pelto::String& groupName,
                                               Bridging::Input::TapHeaderRemove headerRemove) {
  TRACE(7, "handlePmapGroupHeaderRemove groupName: {} size: {} preserveEth: {}", groupName, headerRemove.size,
        headerRemove.preserveEth);
  const auto group = toolGroup(groupName);
  if (!group) {
    TRACE(5, "ToolGroup {} not found, ignoring.", groupName);
  } else if (group->tapHeaderRemove() != headerRemove) {
    group->tapHeaderRemoveIs(headerRemove);
    groupCompHelper()->handleToolGroup(group->groupId());
  }
}

// The port stays steered while a policy of the other kind is bound to it.
void TapAggHelper::handleTapPortPmapChange(IntfId intf, const Pelto::String& newPmapName,
                                           TapAgg::PolicyFeatureType featureType) {
  TRACE(6, "handleTapPortPmapChange( intfId: {}, newPmapName: '{}' )", intf, newPmapName);
  groupCompHelper()->handleTapPortPmapChange(intf, newPmapName, featureType);
  const TapAggSm::OwnInputs& own = parentSm_->ownInputs();
  // This picks the configuration of the kind that is not changing: for a traffic policy the
  // tapAggIntfConfig, otherwise the tapAggIvrelIntfConfig.
  const auto& other =
      featureType == TapAgg::PolicyFeatureType::trafficPolicy ? own.tapAggIntfConfig : own.tapAggIvrelIntfConfig;
  // The changing kind is judged by its new name, not by its configuration, so the result does not
  // depend on whether that already shows the change. An empty name clears the flag only if the
  // other kind has no binding on the port; the handler may then give up the recirculation port.
  featureFlagIs(intf, &TapPortFeatureFlags::policyMapSteering, !newPmapName.empty() || other->intfHas(intf));
}

}  // namespace Hardware::Duve::Mivo
