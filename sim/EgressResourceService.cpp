#include "sim/EgressResourceService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Hardware::Duve;

namespace {

constexpr const char* knobsPath = "sim/egressResource";

/// Where a client asks for keys of one kind, and where it is answered.
template <class K>
struct Kind {
  Qel::Set<K> L3EgressResource::ClientConfig::*request;
  Qel::Map<K, U32> L3EgressResource::ClientStatus::*answer;
};

Kind<ArpKey> kindOf(const ArpKey&) {
  return {&L3EgressResource::ClientConfig::arpOutlifRequest, &L3EgressResource::ClientStatus::arpOutlif};
}
Kind<SflowAttrKey> kindOf(const SflowAttrKey&) {
  return {&L3EgressResource::ClientConfig::sflowOutlifRequest, &L3EgressResource::ClientStatus::sflowOutlif};
}
Kind<TunnelAttrKey> kindOf(const TunnelAttrKey&) {
  return {&L3EgressResource::ClientConfig::tunnelOutlifRequest, &L3EgressResource::ClientStatus::tunnelOutlif};
}

template <class K>
bool requested(const L3EgressResource::ClientConfig* config, const K& key) {
  return config && ((*config).*kindOf(key).request).has(key);
}

}  // namespace

EgressResourceService::EgressResourceService(Switch& sw)
    : Service("EgressResourceService", sw.entity<ServiceKnobs>(knobsPath)),
      config_(sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo")),
      status_(sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo")),
      duveStatus_(sw.entity<Status>(statusPath)),
      process_(sw.entity<ProcessKnobs>("sim/process")) {
  using Clients = Qel::ReactorPerEntry<Pelto::String, L3EgressResource::ClientConfig>;
  const auto clients = std::make_shared<Clients>(*this);
  clients->track(config_->client, {.create = [this](const Pelto::String& client, const Clients::Entry& config) {
                   auto reactor = std::make_shared<Qel::Reactor>();
                   const auto changed = [this, client](const auto& key) { handleRequest(client, key); };
                   reactor->watch(config->arpOutlifRequest, changed);
                   reactor->watch(config->sflowOutlifRequest, changed);
                   reactor->watch(config->tunnelOutlifRequest, changed);
                   handleClient(client);
                   return reactor;
                 }});
  watchers_ = clients;
  // The agent serves its own client only while the switch has a FAP of the Jericho3 family: when one comes, this
  // service gives back what it answered the client; when the last one leaves, the requests that the agent left stand,
  // and are this service's to answer.
  watch(duveStatus_->fapRevMajor, [this] { handleClients(); });
  const auto knobs = sw.entity<ServiceKnobs>(knobsPath);
  const auto retry = [this] { later([this] { serveWaiting(); }); };
  watch(knobs->fail, retry);
  watch(knobs->capacity, retry);
}

bool EgressResourceService::fppToggle() const { return process_->toggle.get("Jericho3FppSflowAccel").value_or(true); }

bool EgressResourceService::servedElsewhere(const Pelto::String& client) const {
  constexpr FapRevMajor fppRevMajor = 11;
  return client == "sflowAccel" && fppToggle_ && duveStatus_->fapRevMajorHas(fppRevMajor);
}

// A start that turns the FPP mode on or off finds the requests of the agent before it standing, and no change of
// them comes: as when the last Jericho3 FAP leaves or the first comes, they are this service's to answer, or to give
// back, now.
void EgressResourceService::handleAgentStarted() {
  if (fppToggle() != fppToggle_) {
    fppToggle_ = fppToggle();
    handleClients();
  }
}

void EgressResourceService::handleClients() {
  for (const Pelto::String& client : config_->client.keys()) {
    handleClient(client);
  }
}

void EgressResourceService::handleClient(const Pelto::String& client) {
  later([this, client] {
    if (!servedElsewhere(client)) {
      status_->clientIs(client);
    }
  });
  const auto config = config_->client(client);
  for (const ArpKey& key : config->arpOutlifRequest) {
    handleRequest(client, key);
  }
  for (const SflowAttrKey& key : config->sflowOutlifRequest) {
    handleRequest(client, key);
  }
  for (const TunnelAttrKey& key : config->tunnelOutlifRequest) {
    handleRequest(client, key);
  }
  // An answer whose request went, or any answer of a client that the agent now serves itself, is given back.
  if (const auto status = status_->client(client)) {
    for (const ArpKey& key : status->arpOutlif.keys()) {
      handleRequest(client, key);
    }
    for (const SflowAttrKey& key : status->sflowOutlif.keys()) {
      handleRequest(client, key);
    }
    for (const TunnelAttrKey& key : status->tunnelOutlif.keys()) {
      handleRequest(client, key);
    }
  }
}

void EgressResourceService::handleRequest(const Pelto::String& client, const Key& key) {
  later([this, client, key] {
    // While the agent serves the client itself, none of this service's answers is the client's: each is given back.
    const bool elsewhere = servedElsewhere(client);
    const auto config = config_->client(client);
    const auto status = elsewhere ? status_->client(client) : status_->clientIs(client);
    if (!status) {
      return;
    }
    std::visit(
        [&](const auto& k) {
          auto& answer = (*status).*kindOf(k).answer;
          if (!elsewhere && requested(config.get(), k)) {
            waiting_.emplace_back(client, k);
          } else if (const auto outlif = answer.get(k)) {
            outlifs_.free(*outlif);
            answer.del(k);
          }
        },
        key);
    serveWaiting();
  });
}

void EgressResourceService::serveWaiting() {
  while (!waiting_.empty() && !failing() && hasRoom(outlifs_.allocatedCount()) && outlifs_.freeCount() > 0) {
    const auto [client, key] = waiting_.front();
    waiting_.pop_front();
    // A request that waited while the agent came to serve its client itself is the agent's to answer now; once the
    // agent no longer does, the requests that stand are asked of this service again.
    if (servedElsewhere(client)) {
      continue;
    }
    const auto config = config_->client(client);
    const auto status = status_->clientIs(client);
    std::visit(
        [&](const auto& k) {
          auto& answer = (*status).*kindOf(k).answer;
          if (requested(config.get(), k) && !answer.has(k)) {
            answer.is(k, *outlifs_.alloc());
          }
        },
        key);
  }
}

}  // namespace Sim
