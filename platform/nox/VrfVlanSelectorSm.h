#pragma once

#include "platform/entities/Sflow.h"
#include "platform/framework/Reactor.h"

namespace Bridging {
struct Config;
}  // namespace Bridging
namespace Interface {
struct EthIntfStatusDir;
}  // namespace Interface

namespace Sflow {

/// Keeps, per VRF, the VLAN and MAC address through which sFlow collectors of each family are reached: those that the
/// routing status gives the VRF. The status is whole from the constructor on, so that whoever is made after the
/// selector finds every VRF's VLAN at once.
class VrfVlanSelectorSm : public Qel::Reactor {
 public:
  VrfVlanSelectorSm(Pelto::Ptr<const Ip::Status> ipStatus, Pelto::Ptr<const Ip6::Status> ip6Status,
                    Pelto::Ptr<const Bridging::Config> bridgingConfig,
                    Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir,
                    Pelto::Ptr<VrfVlanSelectorStatus> status);

 private:
  using VrfVlans = Qel::Map<L3::VrfName, VlanEthAddr>;

  /// Makes `to` a copy of `from`, and keeps it one.
  void follow(const VrfVlans& from, VrfVlans& to);

  const Pelto::Ptr<const Ip::Status> ipStatus_;
  const Pelto::Ptr<const Ip6::Status> ip6Status_;
  const Pelto::Ptr<const Bridging::Config> bridgingConfig_;
  const Pelto::Ptr<const Interface::EthIntfStatusDir> ethIntfStatusDir_;
  const Pelto::Ptr<VrfVlanSelectorStatus> status_;
};

}  // namespace Sflow
