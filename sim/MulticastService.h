#pragma once

#include "platform/entities/MulticastGroup.h"
#include "platform/framework/Bitmap.h"
#include "sim/Service.h"

namespace Sim {

/// A multicast group as it is programmed.
struct MulticastGroup : Qel::Entity {
  QEL_ENTITY(MulticastGroup);
  QEL_ATTR(Multicast::Group::McastGroupKind, kind);
  QEL_ATTR(U32, index);
  QEL_ATTR(std::vector<MrouteLib::PortVlan>, member);
};

/// "sim/multicast".
struct MulticastState : ServiceKnobs {
  QEL_ENTITY(MulticastState, ServiceKnobs);
  /// By multicast id.
  QEL_ENTITIES(U32, MulticastGroup, group);
};

/// The multicast-group service. It answers a request that is new or whose `requestId` has changed with what the request
/// holds by then, and keeps one id for a key until the request goes or is refused. A refused request is answered again
/// when room is made (a group freed, the capacity raised, failing cleared), as a service that keeps its clients'
/// requests does: the client learns of the group from a new answer to the request it already made.
class MulticastService : public Service {
 public:
  explicit MulticastService(Switch& sw);

 private:
  using GroupKey = Multicast::Group::GroupKey;
  using Request = Multicast::Group::Request;

  void handleRequest(const Multicast::Group::Config& client, GroupKey key);
  void serve(const Request& request);
  std::optional<U32> groupFor(GroupKey key);
  void groupDel(GroupKey key);
  void retryRefused();

  const Pelto::Ptr<MulticastState> state_;
  const Pelto::Ptr<Multicast::Group::Status> status_;
  Ruk::NumAllocator ids_{1, Multicast::Group::noMulticastId - 1};
  std::map<GroupKey, U32> idOfKey_;
  std::set<GroupKey> queued_;
  /// Refused requests, with their client's directory, in the order of their keys.
  std::map<GroupKey, const Multicast::Group::Config*> refused_;
};

}  // namespace Sim
