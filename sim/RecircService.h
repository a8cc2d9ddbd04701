#pragma once

#include "platform/entities/Recirculation.h"
#include "sim/Service.h"

namespace Sim {

/// The service that hands out recirculation ports, which TAP aggregation, mirroring and sFlow share. Each FAP and core
/// has a pool of `portsPerCore` ports ("sim/recirc" `capacity` makes it smaller). A request gets `count` ports of its
/// core on every FAP of its mask, or none: a refusal carries no ports. A grant goes with its request.
class RecircService : public Service {
 public:
  /// The FAP ports of core c are `firstPort` + c * `portsPerCore` onwards, behind the front-panel ports.
  static constexpr U32 firstPort = 201;
  static constexpr U32 portsPerCore = 8;

  explicit RecircService(Switch& sw);

 private:
  using Port = Hardware::Duve::RecircPort;

  void handleRequest(const Pelto::String& client, const Pelto::String& name);
  void serve(const Pelto::String& client, const Pelto::String& name);
  void release(const Pelto::String& client, const Pelto::String& name);
  std::optional<std::vector<Port>> take(const Hardware::Duve::Recirculation::Request& request);

  const Pelto::Ptr<const ServiceKnobs> knobs_;
  const Pelto::Ptr<const Hardware::Duve::Recirculation::ClientRequestDir> requests_;
  const Pelto::Ptr<Hardware::Duve::Recirculation::ClientGrantDir> grants_;
  /// The ports in use, and what holds them.
  std::map<Port, std::pair<Pelto::String, Pelto::String>> used_;
  std::set<std::pair<Pelto::String, Pelto::String>> queued_;
  Pelto::Ptr<Qel::Reactor> watchers_;
};

}  // namespace Sim
