#pragma once

#include "platform/duve/SflowMode.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/L2L3.h"

namespace Hardware::Duve {

/// The egress encapsulation of an ARP entry: through which interface, and to which next hop.
struct ArpKey {
  Vorin::IntfId intf{};
  U32 nexthopIndex = 0;
  U16 vlan = 0;

  QEL_FIELDS(intf, nexthopIndex, vlan);
  auto operator<=>(const ArpKey&) const = default;
};

/// The encapsulation with which a FAP's sampled copies reach its Eventor port, which builds the datagrams.
struct SflowAttrKey {
  SflowMode mode = sflowModeNone;
  Vorin::IpGenAddr agentIp;
  Vorin::IpGenAddr dummyIp;
  Vorin::IpGenAddr agentIp2;
  Vorin::EthAddr dummyEthAddr;
  /// The FAP's Eventor port.
  Vorin::IntfId intf{};
  Bridging::VlanId vlanId;
  U8 flags = 0;
  U8 eventorId = 0;

  QEL_FIELDS(mode, agentIp, dummyIp, agentIp2, dummyEthAddr, intf, vlanId, flags, eventorId);
  auto operator<=>(const SflowAttrKey&) const = default;
};

/// The UDP tunnel encapsulation through which a FAP sends sFlow datagrams to one collector.
struct TunnelAttrKey {
  Vorin::IpGenAddr dstIp;
  Vorin::IpGenAddr srcIp;
  Vorin::EthAddr nexthopEthAddr;
  /// The FAP's port toward the collectors, and the VLAN on it.
  Vorin::IntfId intf{};
  Bridging::VlanId vlanId;
  U8 tunnelFlags = 0;
  U32 tunnelLabel = 0;
  U32 tunnelType = 0;
  U32 tunnelMtu = 0;
  Vorin::IntfId secondIntf{};
  /// The AHS UDP session of the collector's UDP port.
  U8 ahsUdpSession = 0;
  U8 sessionTag = 0;
  U8 ipProtocol = 0;
  U8 ttlMode = 0;

  QEL_FIELDS(dstIp, srcIp, nexthopEthAddr, intf, vlanId, tunnelFlags, tunnelLabel, tunnelType, tunnelMtu, secondIntf,
             ahsUdpSession, sessionTag, ipProtocol, ttlMode);
  auto operator<=>(const TunnelAttrKey&) const = default;
};

/// The exchange with the service that hands out egress encapsulations (EEDB entries). Each client has a configuration
/// of the keys that it wants and a status in which the service answers each with an outlif.
namespace L3EgressResource {

struct ClientConfig : Qel::Entity {
  QEL_ENTITY(ClientConfig);
  QEL_SET(ArpKey, arpOutlifRequest);
  QEL_SET(SflowAttrKey, sflowOutlifRequest);
  QEL_SET(TunnelAttrKey, tunnelOutlifRequest);
};

struct ClientStatus : Qel::Entity {
  QEL_ENTITY(ClientStatus);
  /// 0 means none.
  QEL_MAP(ArpKey, U32, arpOutlif);
  QEL_MAP(SflowAttrKey, U32, sflowOutlif);
  QEL_MAP(TunnelAttrKey, U32, tunnelOutlif);
};

/// The clients of one agent, by name.
struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(Pelto::String, ClientConfig, client);
};

/// The service creates the status of a client when the client appears.
struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Pelto::String, ClientStatus, client);
};

/// One client's end of the exchange.
class Client : public Pelto::Node {
 public:
  Client(Pelto::String name, Pelto::Ptr<Config> config, Pelto::Ptr<const Status> status);

  const Pelto::String& name() const { return name_; }
  const Pelto::Ptr<Config>& config() const { return config_; }
  const Pelto::Ptr<const Status>& status() const { return status_; }
  /// Its own request set, made with the client.
  const Pelto::Ptr<ClientConfig>& clientConfig() const { return clientConfig_; }
  /// Null until the service has seen the client.
  Pelto::Ptr<const ClientStatus> clientStatus() const { return status_->client(name_); }

  void requestArpOutlif(const ArpKey& key) { clientConfig_->arpOutlifRequestIs(key); }
  void releaseArpOutlif(const ArpKey& key) { clientConfig_->arpOutlifRequestDel(key); }

  bool hasNotificationActive() const { return notificationActive_; }
  void hasNotificationActiveIs(bool active) { notificationActive_ = active; }

 private:
  const Pelto::String name_;
  const Pelto::Ptr<Config> config_;
  const Pelto::Ptr<const Status> status_;
  const Pelto::Ptr<ClientConfig> clientConfig_;
  bool notificationActive_ = false;
};

}  // namespace L3EgressResource

struct EedbConfig : L3EgressResource::Config {
  QEL_ENTITY(EedbConfig, L3EgressResource::Config);
};

struct EedbStatus : L3EgressResource::Status {
  QEL_ENTITY(EedbStatus, L3EgressResource::Status);
};

}  // namespace Hardware::Duve
