#pragma once

#include "platform/entities/DuveStatus.h"
#include "platform/entities/Recirculation.h"
#include "sim/Service.h"

namespace Sim {

struct RecircKnobs : ServiceKnobs {
  QEL_ENTITY(RecircKnobs, ServiceKnobs);
  /// A refused request is served again when a port of its FAP and core frees, or the pool grows.
  QEL_ATTR(bool, retry);
  /// By `client/request`, ports that such a request takes first, where they are free: the grants of another switch
  /// that a fresh one is to hold.
  QEL_MAP(Pelto::String, std::set<Hardware::Duve::RecircPort>, granted);
};

/// The service that hands out recirculation ports, which TAP aggregation, mirroring and sFlow share. Each FAP and core
/// has a pool of `portsPerCore` ports ("sim/recirc" `capacity` makes it smaller). A request gets `count` ports of its
/// core on every FAP of its mask, or none: a refusal carries no ports. A request for `anyCore` gets `count` ports in
/// all, the lowest free by FAP, core and index, on those FAPs of its mask that are of the Jericho2 or Jericho3 family.
/// A grant goes with its request, and a port changes in it by a removal and then an insertion. A port is published in
/// the Duve status (Chassis) with its FAP, and a port that a grant holds also with a Jericho FAP that comes to its
/// FAP's id later. A refused request is not tried again until it changes, unless `retry` is
/// set. A FAP that leaves takes its pools along: a request for `anyCore` that held a port of it is served again, on
/// the FAPs that stay; another keeps its grant, whose ports are published again when the FAP comes back.
class RecircService : public Service {
 public:
  /// The FAP ports of core c are `firstPort` + c * `portsPerCore` onwards, behind the front-panel ports.
  static constexpr U32 firstPort = 201;
  static constexpr U32 portsPerCore = 8;
  /// The core that lets the service choose.
  static constexpr U32 anyCore = 5;

  explicit RecircService(Switch& sw);

 private:
  using Port = Hardware::Duve::RecircPort;

  void handleRequest(const Pelto::String& client, const Pelto::String& name);
  void handleFap(Hardware::Duve::FapId fap);
  void handleFapRevision(Hardware::Duve::FapId fap);
  void serve(const Pelto::String& client, const Pelto::String& name);
  void release(const Pelto::String& client, const Pelto::String& name);
  /// With `retry`, the refused requests that a port of `freed`, or of every pool if none, may serve.
  void retryRefused(const std::optional<Port>& freed);
  std::optional<std::vector<Port>> take(const Hardware::Duve::Recirculation::Request& request,
                                        const std::set<Port>& granted);
  std::optional<std::vector<Port>> takeOnAnyCore(const Hardware::Duve::Recirculation::Request& request,
                                                 const std::set<Port>& granted);
  /// Whether the pool of the port's FAP and core holds it, and nobody else does.
  bool free(const Port& port, const std::vector<Port>& taken) const;

  const Pelto::Ptr<const RecircKnobs> knobs_;
  const Pelto::Ptr<const Hardware::Duve::Recirculation::ClientRequestDir> requests_;
  const Pelto::Ptr<Hardware::Duve::Recirculation::ClientGrantDir> grants_;
  const Pelto::Ptr<const Hardware::Duve::Status> status_;
  Switch& switch_;
  /// The ports in use, and what holds them.
  std::map<Port, std::pair<Pelto::String, Pelto::String>> used_;
  std::set<std::pair<Pelto::String, Pelto::String>> queued_;
  std::set<std::pair<Pelto::String, Pelto::String>> refused_;
  Pelto::Ptr<Qel::Reactor> watchers_;
};

}  // namespace Sim
