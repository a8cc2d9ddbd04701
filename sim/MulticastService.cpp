/*
 * Answers the multicast group requests of a fixed list of clients. A change queues the key; in its
 * turn the request is read as it then stands, an id is found or reused, the group is programmed
 * and the response written. A refused key is remembered with its client and queued again when
 * capacity or failing changes or an id is freed. The queue, the ids and the refusals go by key
 * alone, across all clients.
 */
#include "sim/MulticastService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

constexpr const char* statePath = "sim/multicast";
constexpr std::array clients{"DuveMivoTapAgg", "DuveMivoTapAggNhg", "DuveMivoMirroring", "DuveMivoSflowAccel"};

}  // namespace

QEL_DEFINE(MulticastGroup);
QEL_DEFINE(MulticastState);

MulticastService::MulticastService(Switch& sw)
    : Service("MulticastService", sw.entity<MulticastState>(statePath)),
      state_(sw.entity<MulticastState>(statePath)),
      status_(sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status")) {
  for (const char* name : clients) {
    const auto client =
        sw.entity<Multicast::Group::Config>(Qel::format("hardware/duve/mcastGroup/config/{}/ClientConfig", name));
    // The lambda shares ownership of the client's directory, while queued turns and `refused_`
    // merely point to it.
    watchEntries(
        client->request, [this, client](const GroupKey& key) { handleRequest(*client, key); }, &Request::requestId);
  }
  watch(state_->capacity, [this] { retryRefused(); });
  watch(state_->fail, [this] { retryRefused(); });
}

void MulticastService::handleRequest(const Multicast::Group::Config& client, GroupKey key) {
  // A key that already waits needs no second turn, because its turn will read the latest request.
  if (!queued_.insert(key).second) {
    return;
  }
  later([this, &client, key] {
    // Taken out before serving, so that a change made in reaction to the answer gets a turn of its
    // own.
    queued_.erase(key);
    refused_.erase(key);
    if (const auto request = client.request(key)) {
      serve(*request);
      // serve() leaves an id for the key exactly when it granted the group, so a missing id means
      // refusal.
      if (!idOfKey_.contains(key)) {
        refused_.emplace(key, &client);
      }
    } else {
      groupDel(key);
      status_->responseDel(key);
    }
  });
}

void MulticastService::retryRefused() {
  for (const auto& [key, client] : refused_) {
    if (client->request(key)) {
      handleRequest(*client, key);
    }
  }
}

void MulticastService::serve(const Request& request) {
  // The client may rewrite or delete the request as soon as it sees a part of the answer.
  const GroupKey key = request.key();
  const U32 requestId = request.requestId();
  const std::optional<U32> id = groupFor(key);
  if (id) {
    const auto group = state_->groupIs(*id);
    group->kindIs(key.kind);
    group->indexIs(key.index);
    group->memberIs(request.portVlan.keys());
  } else {
    // A key that already has a group is refused only while failing: groupFor() returns a held id
    // before it looks at the capacity.
    groupDel(key);
  }

  // No reader may ever see success together with an id that is not its group's.
  const auto response = status_->responseIs(key);
  if (id) {
    response->multicastIdIs(*id);
    response->successIs(true);
  } else {
    response->successIs(false);
    response->multicastIdIs(Multicast::Group::noMulticastId);
  }
  response->requestIdIs(requestId);
  // The count rises even if the request id is the same, so a repeated answer to an unchanged
  // request still shows as new.
  response->responseIdIs(response->responseId() + 1);
}

std::optional<U32> MulticastService::groupFor(GroupKey key) {
  if (failing()) {
    return std::nullopt;
  }
  if (const auto held = idOfKey_.find(key); held != idOfKey_.end()) {
    return held->second;
  }
  const auto id = hasRoom(idOfKey_.size()) ? ids_.alloc() : std::nullopt;
  if (id) {
    idOfKey_.emplace(key, *id);
  }
  return id;
}

void MulticastService::groupDel(GroupKey key) {
  // extract() gives an empty handle for a key without a group, so then nothing is freed and no
  // retry starts.
  if (const auto held = idOfKey_.extract(key)) {
    state_->groupDel(held.mapped());
    ids_.free(held.mapped());
    retryRefused();
  }
}

}  // namespace Sim
