/*
 * Turns the recirculation requests of the clients into grants of ports. A change of a request
 * passes through `handleRequest`, which queues it once, to `serve`, which gives back the old
 * ports, picks new ones with `take` or `takeOnAnyCore`, and writes the grant. `used_` is the
 * record of who holds which port: `free` tests against it, and the handlers for FAPs search it.
 * Refused requests stay in `refused_`, from where `retryRefused` sends them through the same
 * queue.
 */
#include "sim/RecircService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Reflection.h"
#include "sim/Chassis.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/recirc";

}  // namespace

QEL_DEFINE(RecircKnobs);

RecircService::RecircService(Switch& sw)
    : Service("RecircService", sw.entity<RecircKnobs>(knobsPath)),
      knobs_(sw.entity<RecircKnobs>(knobsPath)),
      requests_(sw.entity<Recirculation::ClientRequestDir>(Recirculation::mivoRequestPath)),
      grants_(sw.entity<Recirculation::ClientGrantDir>(Recirculation::mivoGrantPath)),
      status_(sw.entity<Status>(statusPath)),
      switch_(sw) {
  using Clients = Qel::ReactorPerEntry<Pelto::String, Recirculation::RequestDir>;
  const auto clients = std::make_shared<Clients>(*this);
  clients->track(requests_->client, {.create = [this](const Pelto::String& client, const Clients::Entry& dir) {
                   auto reactor = std::make_shared<Qel::Reactor>();
                   const auto changed = [this, client](const Pelto::String& name) { handleRequest(client, name); };
                   reactor->watch(dir->request, changed);
                   // Requests that the directory already holds are queued here; `queued_` folds a
                   // second report of one into the first.
                   for (const Pelto::String& name : dir->request.keys()) {
                     handleRequest(client, name);
                   }
                   return reactor;
                 }});
  // The local pointer ends with the constructor, so the member keeps the reactors of the clients
  // alive.
  watchers_ = clients;
  watch(knobs_->capacity, [this] { retryRefused(std::nullopt); });
  watch(knobs_->retry, [this] { retryRefused(std::nullopt); });
  watch(status_->fapType, &RecircService::handleFap);
  watch(status_->fapId, &RecircService::handleFapNamed);
}

// A FAP that comes again finds its grants standing. Its ports went with it, and come back with it: a Jericho2 or
// Jericho3 FAP's with its pool, a Jericho FAP's, which are published only while held, here.
void RecircService::handleFapNamed(const Pelto::String& name) {
  const auto fap = status_->fapId.get(name);
  if (!fap) {
    return;
  }
  for (const auto& [port, holder] : used_) {
    if (port.fapId == *fap) {
      switch_.peer<Chassis>().recircPortIs(port);
    }
  }
}

void RecircService::handleFap(const FapId fap) {
  // The type is still there, so the FAP has not left: nothing to move.
  if (status_->fapType.get(fap)) {
    return;
  }
  // A set, since one request may hold several ports of the FAP and is to be served again once.
  std::set<std::pair<Pelto::String, Pelto::String>> holders;
  for (const auto& [port, holder] : used_) {
    if (port.fapId == fap) {
      holders.insert(holder);
    }
  }
  for (const auto& [client, name] : holders) {
    const auto dir = requests_->client(client);
    const auto request = dir ? dir->request(name) : nullptr;
    if (request && request->core().value() == anyCore) {
      handleRequest(client, name);
    }
  }
}

void RecircService::handleRequest(const Pelto::String& client, const Pelto::String& name) {
  if (queued_.emplace(client, name).second) {
    later([this, client, name] {
      // Taken off before `serve` runs, so that a change which arrives from then on queues the
      // request again.
      queued_.erase({client, name});
      serve(client, name);
    });
  }
}

void RecircService::serve(const Pelto::String& client, const Pelto::String& name) {
  // Noted before `release` wipes the holder from `used_`: the ports that are not granted again
  // must still be released in the Chassis.
  const std::vector<Port> freed = [&] {
    std::vector<Port> ports;
    for (const auto& [port, holder] : used_) {
      if (holder == std::pair(client, name)) {
        ports.push_back(port);
      }
    }
    return ports;
  }();
  // The request's own ports have to be free before the choice, or `free` would refuse them. A
  // request that held 203 and 204 on core 0 gets 201 and 203 if 201 has become free meanwhile, and
  // the same two if nothing lower has.
  release(client, name);
  refused_.erase({client, name});
  const auto dir = requests_->client(client);
  const auto request = dir ? dir->request(name) : nullptr;
  const auto grantDir = grants_->client(client);
  if (!request) {
    if (grantDir) {
      grantDir->grantDel(name);
    }
    for (const Port& port : freed) {
      switch_.peer<Chassis>().recircPortReleased(port);
      retryRefused(port);
    }
    return;
  }
  const std::set<Port> pinned = knobs_->granted.get(client + "/" + name).value_or(std::set<Port>{});
  const std::optional<std::vector<Port>> ports = failing()                            ? std::nullopt
                                                 : request->core().value() == anyCore ? takeOnAnyCore(*request, pinned)
                                                                                      : take(*request, pinned);
  // A refusal becomes an empty list, so the loops below strip the grant of the ports it had and
  // add none.
  const std::vector<Port> granted = ports.value_or(std::vector<Port>{});
  const auto grant = grants_->clientIs(client)->grantIs(name);
  for (const Port& port : grant->recircPort.keys()) {
    if (std::ranges::find(granted, port) == granted.end()) {
      grant->recircPortDel(port);
    }
  }
  for (const Port& port : freed) {
    if (std::ranges::find(granted, port) == granted.end()) {
      switch_.peer<Chassis>().recircPortReleased(port);
    }
  }
  for (const Port& port : granted) {
    used_[port] = {client, name};
    switch_.peer<Chassis>().recircPortIs(port);
    grant->recircPortIs(port, true);
  }
  grant->successIs(ports.has_value());
  // Raised after the ports and `success` are written, for a refusal too: whoever sees the new
  // version finds the grant complete.
  grant->versionIs(grant->version() + 1);
  if (!ports) {
    refused_.emplace(client, name);
  }
}

void RecircService::retryRefused(const std::optional<Port>& freed) {
  if (!knobs_->retry()) {
    return;
  }
  // `handleRequest` puts the work off to a later task, so `refused_`, which `serve` changes, stays
  // as it is during this loop.
  for (const auto& [client, name] : refused_) {
    const auto dir = requests_->client(client);
    const auto request = dir ? dir->request(name) : nullptr;
    if (!request) {
      continue;
    }
    const bool mayServe = !freed || (request->fapmask().has(freed->fapId) &&
                                     (request->core() == freed->core || request->core().value() == anyCore));
    if (mayServe) {
      handleRequest(client, name);
    }
  }
}

void RecircService::release(const Pelto::String& client, const Pelto::String& name) {
  // Clears the record alone; the grant and the Chassis are left to `serve`.
  std::erase_if(used_, [&](const auto& entry) { return entry.second == std::pair(client, name); });
}

bool RecircService::free(const Port& port, const std::vector<Port>& taken) const {
  const U32 poolSize = std::min(portsPerCore, knobs_->capacity().value_or(portsPerCore));
  // Position in the core's pool: port 210 of core 1 gives 210 - 201 - 8 = 1. The value is
  // unsigned, so a port below its core's range, such as 208 with core 1, wraps to a huge number
  // and fails the test against `poolSize`. That matters for ports from the `granted` knob, which
  // may be anything.
  const U32 index = port.fapPortId.value() - firstPort - port.core.value() * portsPerCore;
  return index < poolSize && !used_.contains(port) && std::ranges::find(taken, port) == taken.end();
}

// Collects ports in a local list and marks nothing as used, so giving up at a later FAP needs no
// undoing. A count of 2 on a mask of two FAPs yields four ports; a count of 0 succeeds with none.
std::optional<std::vector<RecircService::Port>> RecircService::take(const Recirculation::Request& request,
                                                                    const std::set<Port>& granted) {
  std::vector<Port> ports;
  for (const FapId fap : request.fapmask().fapIds()) {
    U32 found = 0;
    for (const Port& port : granted) {
      if (port.fapId == fap && port.core == request.core() && found < request.count() && free(port, ports)) {
        ports.push_back(port);
        ++found;
      }
    }
    // Fills up what the pinned ports left open, from the lowest index; `free` skips those already
    // in `ports`.
    for (U32 index = 0; index < portsPerCore && found < request.count(); ++index) {
      const Port port{fap, FapPortId(firstPort + request.core().value() * portsPerCore + index), request.core()};
      if (free(port, ports)) {
        ports.push_back(port);
        ++found;
      }
    }
    if (found < request.count()) {
      return std::nullopt;
    }
  }
  return ports;
}

// The count is a total here, not per FAP. With a count of 10 and one FAP with two empty cores,
// core 0 gives 201 to 208 and core 1 gives 209 and 210.
std::optional<std::vector<RecircService::Port>> RecircService::takeOnAnyCore(const Recirculation::Request& request,
                                                                             const std::set<Port>& granted) {
  std::vector<Port> ports;
  for (const Port& port : granted) {
    // A pinned port of an absent FAP gets the unknown type and so drops out.
    const FapType fapType = status_->fapType.get(port.fapId).value_or(fapTypeUnknown);
    if (request.fapmask().has(port.fapId) && (fapType == fapTypeJericho2 || fapType == fapTypeJericho3) &&
        port.core.value() < status_->numCores(port.fapId) && ports.size() < request.count() && free(port, ports)) {
      ports.push_back(port);
    }
  }
  for (const auto& [fap, fapType] : status_->fapType) {
    if (!request.fapmask().has(fap) || (fapType != fapTypeJericho2 && fapType != fapTypeJericho3)) {
      continue;
    }
    for (U32 core = 0; core < status_->numCores(fap); ++core) {
      for (U32 index = 0; index < portsPerCore && ports.size() < request.count(); ++index) {
        const Port port{fap, FapPortId(firstPort + core * portsPerCore + index), LocalCoreId(core)};
        if (free(port, ports)) {
          ports.push_back(port);
        }
      }
    }
  }
  return ports.size() == request.count() ? std::optional(ports) : std::nullopt;
}

}  // namespace Sim
