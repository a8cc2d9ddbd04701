/*
 * Mirrors the routing status's per-VRF VLAN maps into the sFlow status, IPv4 and IPv6 apart, and
 * leaves a family's map untouched if its source is null.
 */
#include "platform/nox/VrfVlanSelectorSm.h"

#include "platform/entities/Bridging.h"
#include "platform/entities/Interface.h"

namespace Sflow {

VrfVlanSelectorSm::VrfVlanSelectorSm(Pelto::Ptr<const Ip::Status> ipStatus, Pelto::Ptr<const Ip6::Status> ip6Status,
                                     Pelto::Ptr<const Bridging::Config> bridgingConfig,
                                     Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir,
                                     Pelto::Ptr<VrfVlanSelectorStatus> status)
    : ipStatus_(std::move(ipStatus)),
      ip6Status_(std::move(ip6Status)),
      bridgingConfig_(std::move(bridgingConfig)),
      ethIntfStatusDir_(std::move(ethIntfStatusDir)),
      status_(std::move(status)) {
  if (ipStatus_) {
    follow(ipStatus_->vrfVlan, status_->vrfToVlan);
  }
  if (ip6Status_) {
    follow(ip6Status_->vrfVlan, status_->v6VrfToVlan);
  }
}

void VrfVlanSelectorSm::follow(const VrfVlans& from, VrfVlans& to) {
  // Reads the source afresh, so one handler serves additions, changes and removals. The captured
  // references stay valid while the members hold both statuses.
  const auto copy = [&from, &to](const L3::VrfName& vrf) {
    if (const auto vlan = from.get(vrf)) {
      to.is(vrf, *vlan);
    } else {
      to.del(vrf);
    }
  };
  watch(from, copy);
  // The target may already hold VRFs that the source lacks; copying alone would leave them there.
  for (const L3::VrfName& vrf : to.keys()) {
    if (!from.has(vrf)) {
      to.del(vrf);
    }
  }
  for (const L3::VrfName& vrf : from.keys()) {
    copy(vrf);
  }
}

}  // namespace Sflow
