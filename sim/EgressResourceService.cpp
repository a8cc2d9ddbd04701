#include "sim/EgressResourceService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/egressResource";

}  // namespace

EgressResourceService::EgressResourceService(Switch& sw)
    : Service("EgressResourceService", sw.entity<ServiceKnobs>(knobsPath)),
      config_(sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo")),
      status_(sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo")) {
  using Clients = Qel::ReactorPerEntry<Pelto::String, L3EgressResource::ClientConfig>;
  const auto clients = std::make_shared<Clients>(*this);
  clients->track(config_->client, {.create = [this](const Pelto::String& client, const Clients::Entry& config) {
                   auto reactor = std::make_shared<Qel::Reactor>();
                   const auto changed = [this, client](const ArpKey& key) { handleRequest(client, key); };
                   reactor->watch(config->arpOutlifRequest, changed);
                   handleClient(client);
                   for (const ArpKey& key : config->arpOutlifRequest) {
                     handleRequest(client, key);
                   }
                   return reactor;
                 }});
  watchers_ = clients;
  const auto knobs = sw.entity<ServiceKnobs>(knobsPath);
  const auto retry = [this] { later([this] { serveWaiting(); }); };
  watch(knobs->fail, retry);
  watch(knobs->capacity, retry);
}

void EgressResourceService::handleClient(const Pelto::String& client) {
  later([this, client] { status_->clientIs(client); });
}

void EgressResourceService::handleRequest(const Pelto::String& client, const ArpKey& key) {
  later([this, client, key] {
    const auto config = config_->client(client);
    const bool requested = config && config->arpOutlifRequestHas(key);
    const auto status = status_->clientIs(client);
    if (requested) {
      waiting_.emplace_back(client, key);
    } else if (const auto outlif = status->arpOutlif.get(key)) {
      outlifs_.free(*outlif);
      status->arpOutlifDel(key);
    }
    serveWaiting();
  });
}

void EgressResourceService::serveWaiting() {
  while (!waiting_.empty() && !failing() && hasRoom(outlifs_.allocatedCount()) && outlifs_.freeCount() > 0) {
    const auto [client, key] = waiting_.front();
    waiting_.pop_front();
    const auto config = config_->client(client);
    const auto status = status_->clientIs(client);
    if (config && config->arpOutlifRequestHas(key) && !status->arpOutlifHas(key)) {
      status->arpOutlifIs(key, *outlifs_.alloc());
    }
  }
}

}  // namespace Sim
