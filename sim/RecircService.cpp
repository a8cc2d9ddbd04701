#include "sim/RecircService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/recirc";

}  // namespace

RecircService::RecircService(Switch& sw)
    : Service("RecircService", sw.entity<ServiceKnobs>(knobsPath)),
      knobs_(sw.entity<ServiceKnobs>(knobsPath)),
      requests_(sw.entity<Recirculation::ClientRequestDir>(Recirculation::mivoRequestPath)),
      grants_(sw.entity<Recirculation::ClientGrantDir>(Recirculation::mivoGrantPath)) {
  using Clients = Qel::ReactorPerEntry<Pelto::String, Recirculation::RequestDir>;
  const auto clients = std::make_shared<Clients>(*this);
  clients->track(requests_->client, {.create = [this](const Pelto::String& client, const Clients::Entry& dir) {
                   auto reactor = std::make_shared<Qel::Reactor>();
                   const auto changed = [this, client](const Pelto::String& name) { handleRequest(client, name); };
                   reactor->watch(dir->request, changed);
                   for (const Pelto::String& name : dir->request.keys()) {
                     handleRequest(client, name);
                   }
                   return reactor;
                 }});
  watchers_ = clients;
}

void RecircService::handleRequest(const Pelto::String& client, const Pelto::String& name) {
  if (queued_.emplace(client, name).second) {
    later([this, client, name] {
      queued_.erase({client, name});
      serve(client, name);
    });
  }
}

void RecircService::serve(const Pelto::String& client, const Pelto::String& name) {
  release(client, name);
  const auto dir = requests_->client(client);
  const auto request = dir ? dir->request(name) : nullptr;
  const auto grantDir = grants_->client(client);
  if (!request) {
    if (grantDir) {
      grantDir->grantDel(name);
    }
    return;
  }
  const std::optional<std::vector<Port>> ports = failing() ? std::nullopt : take(*request);
  const auto grant = grants_->clientIs(client)->grantIs(name);
  grant->recircPortDelAll();
  for (const Port& port : ports.value_or(std::vector<Port>{})) {
    used_[port] = {client, name};
    grant->recircPortIs(port, true);
  }
  grant->successIs(ports.has_value());
  grant->versionIs(grant->version() + 1);
}

void RecircService::release(const Pelto::String& client, const Pelto::String& name) {
  std::erase_if(used_, [&](const auto& entry) { return entry.second == std::pair(client, name); });
}

std::optional<std::vector<RecircService::Port>> RecircService::take(const Recirculation::Request& request) {
  const U32 poolSize = std::min(portsPerCore, knobs_->capacity().value_or(portsPerCore));
  std::vector<Port> ports;
  for (const FapId fap : request.fapmask().fapIds()) {
    U32 found = 0;
    for (U32 index = 0; index < poolSize && found < request.count(); ++index) {
      const Port port{fap, FapPortId(firstPort + request.core().value() * portsPerCore + index), request.core()};
      if (!used_.contains(port) && std::ranges::find(ports, port) == ports.end()) {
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

}  // namespace Sim
