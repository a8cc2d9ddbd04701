#pragma once

#include <functional>

#include "platform/entities/Acl.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// clang-format off
namespace Classification { struct TcpUdpCheckSumOrIpId; }
namespace PostcardTelemetry { struct HwCapability; }
// clang-format on

namespace PolicyMap {

/// The outcome of the last operation of a policy machine on the hardware.
struct AsyncOperationResult {
  Pelto::String result;
  Qel::Seconds time = 0;

  bool operator==(const AsyncOperationResult&) const = default;
};

/// What a policy machine asks of the hardware's side.
class PolicyMapAclHelper : public Pelto::Node {
 public:
  /// Whether a policy can be applied to the interface.
  virtual bool intfExists(Vorin::IntfId intf) const = 0;

  const AsyncOperationResult& asyncOperationResult() const { return asyncOperationResult_; }
  void asyncOperationResultIs(AsyncOperationResult result) { asyncOperationResult_ = std::move(result); }

 private:
  AsyncOperationResult asyncOperationResult_;
};

}  // namespace PolicyMap

/// The rules client: how postcard sample policies reach the hardware's agent as ACLs, one event at a time.
namespace NoxPostcardTelemetry {

enum PostcardTelemetryRulesClientSmEvent : U8 { eventCreate = 0, eventUpdate = 1, eventDelete = 2, eventIntf = 3 };

/// 0 success, 1 failure.
using PostcardTelemetryRulesClientSmStatusType = U8;
inline constexpr PostcardTelemetryRulesClientSmStatusType statusSuccess = 0;
inline constexpr PostcardTelemetryRulesClientSmStatusType statusFailure = 1;

/// A layer-4 port to match, if `set`.
struct L4Port {
  bool set = false;
  U16 port = 0;
  U16 mask = 0;

  bool operator==(const L4Port&) const = default;
};

/// What the packets of a rule match.
class RuleFilter {
 public:
  virtual ~RuleFilter() = default;

  /// Copies what this type holds; what a derived type adds is left alone.
  void copy(const RuleFilter& other) { *this = other; }
  bool equalMatch(const RuleFilter& other) const;

  Vorin::IpGenPrefix sourcePrefix;
  Vorin::IpGenPrefix destinationPrefix;
  /// 1 matches any protocol.
  U8 ipProtocol = 1;
  L4Port sourcePort;
  L4Port destinationPort;
  U8 tcpFlags = 0;
  U8 tcpFlagsMask = 0;
  /// The bits that sampled packets carry; null if none are given.
  Pelto::Ptr<const Classification::TcpUdpCheckSumOrIpId> sampleDataAndMask;

 protected:
  RuleFilter& operator=(const RuleFilter&) = default;
};

class RuleAction {
 public:
  enum Action : U8 { sample = 0 };

  void copy(const RuleAction& other) { action = other.action; }
  bool operator==(const RuleAction&) const = default;

  std::set<Action> action;
};

struct RuleConfig {
  Pelto::String name;
  Pelto::Ptr<RuleFilter> ruleFilter;
  /// Null for a rule that only matches.
  Pelto::Ptr<RuleAction> ruleAction;

  bool operator==(const RuleConfig& other) const;
};

/// One policy as an ACL.
struct PostcardTelemetryAclConfig {
  Pelto::String name;
  Acl::AclType aclType = Acl::aclTypeIpv4;
  /// In the order of the policy's classes.
  std::map<U32, Pelto::Ptr<const RuleConfig>> rule;
  std::set<Vorin::IntfId> policyIntf;

  bool sameRules(const PostcardTelemetryAclConfig& other) const;
  Pelto::String stringValue() const { return name; }
};

/// The event that is being handled. `seq` changes last, with every event.
struct PostcardTelemetryRulesClientSmConfig : Qel::Entity {
  QEL_ENTITY(PostcardTelemetryRulesClientSmConfig);
  QEL_ATTR(PostcardTelemetryRulesClientSmEvent, event);
  QEL_ATTR(Pelto::Ptr<const PostcardTelemetryAclConfig>, aclConfig);
  /// The interface of an interface event.
  QEL_ATTR(Vorin::IntfId, intf);
  QEL_ATTR(U32, seq);
};

/// The hardware's last answer.
struct PostcardTelemetryRulesClientSmStatus : Qel::Entity {
  QEL_ENTITY(PostcardTelemetryRulesClientSmStatus);
  QEL_ATTR(PostcardTelemetryRulesClientSmStatusType, statusType);
  QEL_ATTR(Pelto::String, status);
};

/// The hardware's side of the rules client. It hands the answer to each event on to whoever listens.
class NoxPostcardPolicyAclHelper : public PolicyMap::PolicyMapAclHelper {
 public:
  using StatusHandler = std::function<void(PostcardTelemetryRulesClientSmStatusType, const Pelto::String&)>;

  NoxPostcardPolicyAclHelper(Pelto::Ptr<PostcardTelemetryRulesClientSmConfig> clientConfig,
                             Pelto::Ptr<const PostcardTelemetry::HwCapability> hwCapability)
      : clientConfig_(std::move(clientConfig)), hwCapability_(std::move(hwCapability)) {}

  const Pelto::Ptr<PostcardTelemetryRulesClientSmConfig>& clientConfig() const { return clientConfig_; }
  const Pelto::Ptr<const PostcardTelemetry::HwCapability>& hwCapability() const { return hwCapability_; }

  /// The answer to the current event. The text returned is the rules client's remark, if any.
  Pelto::String updatePolicyStatus(PostcardTelemetryRulesClientSmStatusType statusType, const Pelto::String& status);
  void statusHandlerIs(StatusHandler handler) { statusHandler_ = std::move(handler); }

 private:
  Pelto::Ptr<PostcardTelemetryRulesClientSmConfig> clientConfig_;
  Pelto::Ptr<const PostcardTelemetry::HwCapability> hwCapability_;
  StatusHandler statusHandler_;
};

}  // namespace NoxPostcardTelemetry
