#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace MrouteLib {

/// A member of a multicast group: an interface, and the outlif through which its copy leaves.
struct PortVlan {
  Vorin::IntfId intf{};
  U32 vlan = 0;

  QEL_FIELDS(intf, vlan);
  auto operator<=>(const PortVlan&) const = default;
};

}  // namespace MrouteLib

// A client writes requests into its own directory; the service answers each under the same key, in one shared status,
// and removes the answer when the request goes. Requests, answers and groups outlive the client's process.
namespace Multicast::Group {

enum class McastGroupKind : U16 { none = 0, tapAgg = 19, mirroring = 22, sflowAccel = 23, tapAggNexthopGroup = 24 };

struct GroupKey {
  McastGroupKind kind{};
  U32 index = 0;

  QEL_FIELDS(kind, index);
  auto operator<=>(const GroupKey&) const = default;
};

/// The values of a request's `featureFlag`.
inline constexpr U32 replicationDefault = 0;
inline constexpr U32 replicationIngress = 1;
inline constexpr U32 replicationDefaultWithIngressSync = 2;

/// The `multicastId` of an answer without a group.
inline constexpr U32 noMulticastId = 0xFFFF;

struct Request : Qel::Entity {
  QEL_ENTITY(Request);
  QEL_KEY(GroupKey, key);
  QEL_MAP(MrouteLib::PortVlan, bool, portVlan);
  /// The service sees a rewrite only when this changes.
  QEL_ATTR(U32, requestId);
  QEL_ATTR(U32, featureFlag);
  QEL_ATTR(bool, toCpu);

  void requestIdInc(U32 step) { requestIdIs(requestId() + step); }
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(GroupKey, Request, request);
};

struct Response : Qel::Entity {
  QEL_ENTITY(Response);
  QEL_KEY(GroupKey, key);
  QEL_ATTR(bool, success);
  QEL_ATTR(U32, multicastId, noMulticastId);
  /// That of the request answered.
  QEL_ATTR(U32, requestId);
  /// Changes last, and with every answer.
  QEL_ATTR(U32, responseId);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(GroupKey, Response, response);
};

}  // namespace Multicast::Group
