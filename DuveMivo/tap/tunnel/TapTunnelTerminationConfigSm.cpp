/*
 * Turns the tunnels configured on interfaces into strip settings for single tap ports, spreading a
 * LAG's tunnels over its members. Two streams feed it: changes to an interface's allowed tunnels,
 * and changes to LAG membership. A configuration event fans out over members and a membership
 * event over tunnels; both pass through eventToOyxPipeline3 and end in greStripIs, which hands the
 * result to the helper. It keeps no table of its own, so membership events are resolved against
 * the current LAG status and configuration.
 */
#include "DuveMivo/tap/tunnel/TapTunnelTerminationConfigSm.h"

#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {
namespace {

using Fwd = Nox::NoxTapAgg::ForwardingInformation;
using StripMap = Nox::NoxTapAgg::TapGreStripTunnelMap;

/// A port that is listed with this id is no active member of its LAG.
constexpr LagMemberId noMember = 0xFFFF;

}  // namespace

// The inputs are required and are bound before the streams are registered. start comes last, when
// both streams and the output that follows them are in place.
TapTunnelTerminationConfigSm::TapTunnelTerminationConfigSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::TapTunnelTerminationConfigSm", "TapTunnelTerminationConfigSm"}, duvoControl),
      fwdInfo_(OYX_REQUIRED(inputs, fwdInfo)),
      mivoStatus_(OYX_REQUIRED(inputs, mivoStatus)),
      lagStatus_(OYX_REQUIRED(inputs, lagStatus)),
      helper_(OYX_REQUIRED(inputs, helper)) {
  input("FwdInfoSm2", fwdInfo_)
      .each(&Fwd::tapGreStripTunnelMap, "TapGreStripTunnelMapSm3")
      .items(&StripMap::tapAllowedGreTunnel, tapGreConfigStream_);
  input("LagStatusSm0", lagStatus_)
      .each(&DuveLag::Status::lagStatus, "LagStatusSm1")
      .items(&LagStatus::memberId, greLagStatusStream_);
  dummyOutput_.after(tapGreConfigStream_, greLagStatusStream_);
  start();
}

void TapTunnelTerminationConfigSm::eventToTapGreConfigStream(IntfId intfId, const Tunnel& tunnel, bool enabled) {
  TRACE(7,
        "tapGreConfigStream = from( fwdInfo.tapGreStripTunnelMap[].tapAllowedGreTunnel[] ): intfId={} tunnel={} "
        "enabled={}",
        intfId, tunnel, enabled);
  TRACE(5, "tapGreConfigStream: {} tunnel: {} enabled: {}", intfId, tunnel, enabled);
  TRACE(7, "Line 37: merge( tapGreConfigStream ): intfId={} tunnel={} enabled={}", intfId, tunnel, enabled);
  // A LAG's members, or the interface itself, meet in one stage.
  const auto merged = [&](IntfId tapPort, IntfId lagIntfId) {
    TRACE(7, "Line 37: merge( oyx_pipeline0, oyx_pipeline1 ): tapPort={} lagIntfId={} tunnel={} enabled={}", tapPort,
          lagIntfId, tunnel, enabled);
    eventToOyxPipeline3(tapPort, lagIntfId, tunnel, enabled);
  };
  // Both tests must hold to expand into members. Otherwise the tunnel is set on the interface
  // itself, with an empty LAG id.
  if (helper_->isLagIntfName(intfId.stringValue()) && lagStatus_->lagStatusHas(intfId)) {
    flatten("( *lagStatus.lagStatus[ intfId ] ).memberId", lagStatus_->lagStatus(intfId)->memberId,
            [&](IntfId member) { merged(member, intfId); });
  } else {
    merged(intfId, IntfId());
  }
}

// The member id in the event is ignored, since the next stage looks up the current one. The empty
// tunnel marks this as a membership event, and the false that goes with it is not read.
void TapTunnelTerminationConfigSm::eventToGreLagStatusStream(IntfId lagIntfId, IntfId lagMemberIntfId,
                                                             std::optional<LagMemberId>) {
  TRACE(7, "greLagStatusStream = from( lagStatus.lagStatus[].memberId[] ): lagIntfId={} lagMemberIntfId={}", lagIntfId,
        lagMemberIntfId);
  eventToOyxPipeline3(lagMemberIntfId, lagIntfId, std::nullopt, false);
}

// A member event takes the member's state as it is now. A LAG whose status has gone takes its members with it: they
// are members no more, so they stop terminating the LAG's tunnels.
void TapTunnelTerminationConfigSm::eventToOyxPipeline3(IntfId tapPort, IntfId lagIntfId,
                                                       const std::optional<Tunnel>& tunnel, bool enabled) {
  TRACE(7, "Line 49: merge( greLagStatusStream, oyx_pipeline2 ): tapPort={} lagIntfId={} tunnel={} enabled={}", tapPort,
        lagIntfId, tunnel, enabled);
  TRACE(5, "Tap port: {} lag: {} tunnel: {} enabled: {}", tapPort, lagIntfId, tunnel, enabled);
  // A configuration event names its tunnel and already carries the port, so no lookup is needed.
  if (tunnel) {
    greStripIs(tapPort, *tunnel, enabled);
    return;
  }
  const auto tunnelMap = fwdInfo_->tapGreStripTunnelMap(lagIntfId);
  // A LAG without configured tunnels has nothing to set on its members.
  if (!filter(tunnelMap != nullptr, "tunnelMap")) {
    return;
  }
  const auto lag = lagStatus_->lagStatus(lagIntfId);
  // A missing LAG, a port that is not listed and a port listed with 0xFFFF all give false; a
  // member id of 3 gives true.
  const std::optional<LagMemberId> memberId = lag ? lag->memberId.get(tapPort) : std::nullopt;
  const bool memberPresent = memberId && *memberId != noMember;
  // The result is applied to each tunnel of the LAG. When a port leaves a LAG with two allowed
  // tunnels, the helper is called twice with strip false.
  flatten("( *tunnelMap ).tapAllowedGreTunnel", tunnelMap->tapAllowedGreTunnel, [&](const Tunnel& allowed) {
    TRACE(5, "Setting greStrip {} for intf {}", memberPresent, tapPort);
    greStripIs(tapPort, allowed, memberPresent);
  });
}

// Both kinds of event end here. The header length and encapsulation go along even when strip is
// false.
void TapTunnelTerminationConfigSm::greStripIs(IntfId tapPort, const Tunnel& tunnel, bool strip) const {
  helper_->greStripIs(tapPort, tunnel.dstIp, tunnel.srcIp, tunnel.protocol, tunnel.featureHeaderLength,
                      tunnel.ethEncapEnabled, strip);
  TRACE(7, "into( dummy ): inserting value={}", 0);
}

}  // namespace Hardware::Duve::Mivo
