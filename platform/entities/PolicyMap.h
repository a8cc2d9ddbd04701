#pragma once

#include "platform/entities/Acl.h"
#include "platform/entities/Bridging.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace PolicyMap {

enum class ActionType : U8 {
  none = 0,
  setIdentityTag = 10,
  stripHeaderBytes = 11,
  setHeaderRemove = 25,
  actionSet = 26,
  setMacAddress = 33,
  /// Postcard telemetry: a postcard of the class's packets.
  sample = 40,
};

enum class PolicyKind : U8 { unknown = 0, tapAggPolicyMap = 2, trafficPolicy = 3 };

enum class HeaderKind : U8 { none = 0, dot1q = 1 };
/// A newer release may know more kinds; the agent strips nothing for those.
constexpr bool enumTakesAnyNumber(HeaderKind) { return true; }

/// Which headers of a frame are stripped.
struct StripHeaderInfo {
  HeaderKind headerKind{};
  Bridging::Dot1qStrip mode{};

  QEL_FIELDS(headerKind, mode);
  auto operator<=>(const StripHeaderInfo&) const = default;

  Bridging::Dot1qStrip dot1qStrip() const { return headerKind == HeaderKind::dot1q ? mode : Bridging::Dot1qStrip{}; }
};

/// One thing that a class does to its frames. Each kind names the `key` that it stands under.
struct Action : Qel::Entity {
  QEL_ENTITY(Action);
  QEL_KEY(ActionType, actionType);
};

struct SetIdentityTag : Action {
  QEL_ENTITY(SetIdentityTag, Action);
  static constexpr ActionType key = ActionType::setIdentityTag;
  QEL_ATTR(Bridging::IdentityTuple, identityTag);
};

struct StripHeaderBytes : Action {
  QEL_ENTITY(StripHeaderBytes, Action);
  static constexpr ActionType key = ActionType::stripHeaderBytes;
  QEL_ATTR(StripHeaderInfo, stripHeaderInfo);
};

struct SetHeaderRemove : Action {
  QEL_ENTITY(SetHeaderRemove, Action);
  static constexpr ActionType key = ActionType::setHeaderRemove;
  QEL_ATTR(Bridging::Input::TapHeaderRemove, headerRemove);
};

struct SetMacAddress : Action {
  QEL_ENTITY(SetMacAddress, Action);
  static constexpr ActionType key = ActionType::setMacAddress;
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
};

struct Sample : Action {
  QEL_ENTITY(Sample, Action);
  static constexpr ActionType key = ActionType::sample;
};

/// A further copy of a class's frames. An action that it lacks is taken from the class.
struct NamedActionSet : Qel::Entity {
  QEL_ENTITY(NamedActionSet);
  QEL_ATTR(Pelto::Ptr<SetIdentityTag>, identityTagAction);
  QEL_ATTR(Pelto::Ptr<StripHeaderBytes>, stripHeaderAction);
  QEL_ATTR(Pelto::Ptr<SetMacAddress>, macAddressAction);
};

struct ActionSet : Action {
  QEL_ENTITY(ActionSet, Action);
  static constexpr ActionType key = ActionType::actionSet;
  QEL_ENTITIES(Pelto::String, NamedActionSet, namedActionSet);
};

/// The actions of the class that it is named after.
struct ClassAction : Qel::Entity {
  QEL_ENTITY(ClassAction);
  /// Where the class stands among the policy's classes: the lowest first.
  QEL_ATTR(U32, seq);
  QEL_ENTITIES(ActionType, Action, policyAction);

  /// Null if the class has no such action, or one of another kind stands under its key.
  template <class A>
  Pelto::Ptr<const A> action() const {
    return std::dynamic_pointer_cast<const A>(policyAction(A::key));
  }

  /// What is done to the frames of the class, or of one of its action sets; zero where no action says.
  Bridging::IdentityTuple identityTag(const NamedActionSet* set = nullptr) const;
  Bridging::Dot1qStrip dot1qStrip(const NamedActionSet* set = nullptr) const;
  Vorin::EthAddrTuple macAddress(const NamedActionSet* set = nullptr) const;
  Bridging::Input::TapHeaderRemove headerRemove() const;
};

/// One revision of a policy, named like it.
struct PolicyMapSubConfig : Qel::Entity {
  QEL_ENTITY(PolicyMapSubConfig);
  QEL_ENTITIES(Pelto::String, ClassAction, classAction);
};

struct PolicyMapConfig : Qel::Entity {
  QEL_ENTITY(PolicyMapConfig);
  QEL_ATTR(PolicyKind, kind);
  /// The address family of the packets that a policy of ACLs matches: 0 IPv4, 1 IPv6.
  QEL_ATTR(Acl::AclType, aclType);
  /// Null while the policy is being created.
  QEL_ATTR(Pelto::Ptr<PolicyMapSubConfig>, currCfg);
};

/// The policies of one kind, by name.
struct PolicyMapTypeConfig : Qel::Entity {
  QEL_ENTITY(PolicyMapTypeConfig);
  QEL_ENTITIES(Pelto::String, PolicyMapConfig, pmap);

  /// The class in the policy's current configuration, or null.
  Pelto::Ptr<const ClassAction> classAction(const Pelto::String& policy, const Pelto::String& className) const;
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// Its readers look it up once, so it is never replaced.
  QEL_ATTR(Pelto::Ptr<PolicyMapTypeConfig>, pmapType, std::make_shared<PolicyMapTypeConfig>());
};

/// Layer-4 ports: those whose bits under `mask` are those of `port`.
struct L4PortMatch {
  U16 port = 0;
  U16 mask = 0xFFFF;

  QEL_FIELDS(port, mask);
  bool operator==(const L4PortMatch&) const = default;
};

/// What the packets of a class match. A field that is not given matches any packet.
struct ClassMapConfig : Qel::Entity {
  QEL_ENTITY(ClassMapConfig);
  QEL_ATTR(Vorin::IpGenPrefix, sourcePrefix);
  QEL_ATTR(Vorin::IpGenPrefix, destinationPrefix);
  /// 1 matches any protocol.
  QEL_ATTR(U8, ipProtocol, 1);
  QEL_ATTR(std::optional<L4PortMatch>, sourcePort);
  QEL_ATTR(std::optional<L4PortMatch>, destinationPort);
  /// In the layout of the flags byte of the TCP header.
  QEL_ATTR(U8, tcpFlags);
  QEL_ATTR(U8, tcpFlagsMask);
};

struct ClassMapTypeConfig : Qel::Entity {
  QEL_ENTITY(ClassMapTypeConfig);
  QEL_ENTITIES(Pelto::String, ClassMapConfig, cmap);
};

/// The policy of one kind that each interface is bound to.
struct IntfConfig : Qel::Entity {
  QEL_ENTITY(IntfConfig);
  QEL_MAP(Vorin::IntfId, Pelto::String, intf);
};

}  // namespace PolicyMap
