/*
 * Moves outlifs from the egress resource service to `MivoStatus`, driven by two inputs: the
 * configured tool ports and the service's status for this client. A port without an outlif makes a
 * request through `eedbClient_`; the answer appears in `status_->arpOutlif`, is checked against
 * configuration and request, and then lands in `toolPortToOutLifMap`. Requests and answers may
 * come in either order, so both paths end in `handleOutlifResponse`. With a Jericho2 FAP neither
 * path does anything. A second, smaller reactor passes outlif changes of tunnel groups on to the
 * TAP helper.
 */
#include "DuveMivo/tap/jericho/TapAggEedbSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggEedbSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

TapAggEedbSm::TapAggEedbSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.eedbTapAggStatus->client, &TapAggEedbSm::handleClientStatus);
  watch(in_.tapAggConfig->toolPort, [this](IntfId intf) { handleToolPort(intf); });
  // The handlers use `eedbClient_` without a null check, so the client has to exist before a port
  // or an answer is worked on.
  handleInitialized();
}

TapAggEedbSm::~TapAggEedbSm() = default;

void TapAggEedbSm::handleInitialized() {
  eedbClient_ = std::make_shared<L3EgressResource::Client>(eedbClientName, in_.eedbTapAggConfig, in_.eedbTapAggStatus);
  eedbClient_->hasNotificationActiveIs(true);
  // A status that is already there is taken in at once, so that the start does not depend on a
  // later change of it.
  if (in_.eedbTapAggStatus->clientHas(eedbClientName)) {
    handleClientStatus(eedbClientName);
  }
}

void TapAggEedbSm::handleClientStatus(const Pelto::String& name) {
  TRACE(5, "handleClientStatus, client: {}", name);
  if (name != eedbClientName) {
    return;
  }
  // The order matters: answers are published first, so that `handleToolPort` finds those ports
  // served and asks only for the rest. The explicit pass over the answers is needed because
  // `statusIs` returns early when the pointer is the same.
  statusIs(in_.eedbTapAggStatus->client(name));
  handleOutlifResponse();
  handleToolPort();
}

void TapAggEedbSm::statusIs(const Pelto::Ptr<const L3EgressResource::ClientStatus>& status) {
  if (status == status_) {
    return;
  }
  // The old reactor goes before the pointer changes; otherwise it would go on reporting keys of
  // the former status, which would then be looked up in the new one.
  statusReactor_.reset();
  status_ = status;
  if (!status_) {
    return;
  }
  statusReactor_ = std::make_shared<Qel::Reactor>();
  statusReactor_->follow(*this);
  statusReactor_->watch(status_->arpOutlif, [this](const ArpKey& key) { handleOutlifResponse(key); });
  handleOutlifResponse();
}

// Covers configured ports only. A removed port is no longer among these keys and is cleaned up by
// the per-port handler.
void TapAggEedbSm::handleToolPort() {
  TRACE(8, "handleToolPort");
  for (const IntfId intf : in_.tapAggConfig->toolPort.keys()) {
    handleToolPort(intf);
  }
}

bool TapAggEedbSm::toolPortsServedElsewhere() const {
  return isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho2);
}

void TapAggEedbSm::handleToolPort(IntfId intf) {
  TRACE(7, "handleToolPort intf {}", intf);
  if (toolPortsServedElsewhere()) {
    TRACE(8, "handleToolPort Eedb is requested from DuveTunnel for J2, returning");
    return;
  }
  MivoStatus& status = *in_.smcd->status();
  if (in_.tapAggConfig->toolPortHas(intf)) {
    // An outlif of 0 means that the port has none yet; a port with any other value does not ask
    // again.
    if (status.toolPortToOutLifMap(intf) == 0) {
      doCreateOutlifRequest(intf);
    }
    return;
  }
  TRACE(8, "handleToolPort tool port removed, freeing outlif.");
  // Requests are matched by interface alone, whatever else their key holds.
  for (const ArpKey& key : eedbClient_->clientConfig()->arpOutlifRequest.keys()) {
    if (key.intf == intf) {
      eedbClient_->releaseArpOutlif(key);
    }
  }
  status.toolPortToOutLifMapDel(intf);
}

void TapAggEedbSm::doCreateOutlifRequest(IntfId intf) {
  TRACE(7, "doCreateOutlifRequest toolPort {}", intf);
  const ArpKey key = arpKey(intf);
  if (eedbClient_->clientConfig()->arpOutlifRequestHas(key)) {
    TRACE(8, "doCreateOutlifRequest an outlif request already exists with given key.");
  } else {
    eedbClient_->requestArpOutlif(key);
  }
  // A request released and made again before the service looked never went away for the service: the answer it gave
  // the first one stands, unchanged, and no change of it will tell that it is there.
  if (status_ && status_->arpOutlif(key) != 0) {
    // This must follow the request, since the response handler turns away an answer that has none.
    // If the status still shows 500 for a port that was removed and added again, 500 is published
    // here without waiting for a change.
    handleOutlifResponse(key);
  }
}

// Without a status there is nothing to walk, and outlifs published earlier stay in `MivoStatus`.
void TapAggEedbSm::handleOutlifResponse() {
  if (status_) {
    for (const ArpKey& key : status_->arpOutlif.keys()) {
      handleOutlifResponse(key);
    }
  }
}

// An answer that a start with a Jericho2 FAP finds was asked before it came: the start withdraws it, and the tool
// port's entry is the tunnel agent's.
void TapAggEedbSm::handleOutlifResponse(const ArpKey& key) {
  if (toolPortsServedElsewhere()) {
    return;
  }
  const U32 outlif = status_ ? status_->arpOutlif(key) : 0;
  const IntfId port = key.intf;
  TRACE(7, "handleOutlifResponse arpKey: {} outLif: {}", key, outlif);
  MivoStatus& status = *in_.smcd->status();
  // Checked before the value, so that the request of a removed port is released even when its
  // outlif reads 0.
  if (!in_.tapAggConfig->toolPortHas(port)) {
    TRACE(8, "handleOutlifResponse tool port {} no longer exists, freeing outlif.", port);
    status.toolPortToOutLifMapDel(port);
    eedbClient_->releaseArpOutlif(key);
    return;
  }
  if (outlif == 0) {
    TRACE(9, "handleOutlifResponse the response was removed");
    status.toolPortToOutLifMapDel(port);
    return;
  }
  // An answer to a request that was withdrawn, which the service has yet to take away, is no outlif of the port: taken,
  // it would keep the port from asking again, and go with the withdrawal.
  if (!eedbClient_->clientConfig()->arpOutlifRequestHas(key)) {
    TRACE(8, "handleOutlifResponse the request of {} was withdrawn", port);
    status.toolPortToOutLifMapDel(port);
    return;
  }
  // The outlif is stored under the configured interface, which for a LAG is the LAG itself; only
  // the announcement below switches to a member.
  status.toolPortToOutLifMapIs(port, outlif);
  IntfId announced = port;
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(port)) {
    const auto members = in_.smcd->lagToPort(port);
    // An empty LAG keeps its outlif, but there is no member to announce.
    if (!members || members->port.empty()) {
      TRACE(7, "handleOutlifResponse {} is an empty LAG", port);
      return;
    }
    // One member stands for the whole LAG: with two members, the group component helper is called
    // once, for the first in the set.
    announced = *members->port.begin();
    TRACE(7, "handleOutlifResponse update using LAG member {}", announced);
  }
  if (status.toolPortHas(announced)) {
    in_.groupCompHelper->handleToolPort(announced);
  }
}

TapAggOutlifSm::TapAggOutlifSm(TapAggHelper* parentHelper, Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus)
    : parentHelper_(parentHelper), tunnelStatus_(std::move(tunnelStatus)) {
  // Without a tunnel status there is nothing to watch, and the handler, which dereferences it, is
  // not registered.
  if (tunnelStatus_) {
    watch(tunnelStatus_->groupIdOutlifMap, &TapAggOutlifSm::handleTunnelGroupIdOutlif);
  }
}

void TapAggOutlifSm::handleTunnelGroupIdOutlif(VaveZirUze::GroupId groupId) {
  TRACE(9, "handleTunnelGroupIdOutlif group: {} added: {}", groupId, tunnelStatus_->groupIdOutlifMapHas(groupId));
  // Additions and removals take the same path, as only the id is passed on and `updateGroupOutlif`
  // reads the map itself.
  parentHelper_->updateGroupOutlif(groupId);
}

}  // namespace Hardware::Duve::Mivo
