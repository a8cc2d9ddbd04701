#pragma once

#include <deque>

#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"
#include "platform/nox/NoxPostcardTelemetry.h"

// clang-format off
namespace Acl { struct Config; }
namespace Classification { struct FieldSetConfig; }
namespace Ip { struct Status; }
namespace Ip6 { struct Status; }
namespace Lag::Input { struct Config; }
namespace Nox { struct NoxCommonSmData; }
namespace PolicyMap { struct ClassMapTypeConfig; struct IntfConfig; struct PolicyMapTypeConfig; }
namespace Qel { struct Dir; }
namespace TrafficPolicy { struct Status; }
// clang-format on

namespace SamplePolicy {

/// Turns the postcard sample policies that are bound to interfaces into the rules client's events, one at a time. An
/// event stays in the rules client's configuration until the hardware answers it, and the answer is published as the
/// policy's status; deletions, and policies sent without an interface, get no answer. Nothing is sent until the machine
/// is initialised, and only policies of the allowed families.
class NoxSamplePolicySm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const PolicyMap::IntfConfig> intfConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> pmapTypeConfig;
    Pelto::Ptr<const PolicyMap::ClassMapTypeConfig> cmapTypeConfig;
    Pelto::Ptr<const Qel::Dir> statusRequestDir;
    Pelto::Ptr<TrafficPolicy::Status> policyStatus;
    Pelto::Ptr<const Acl::Config> aclConfig;
    Pelto::Ptr<const Classification::FieldSetConfig> fieldSetConfig;
    Pelto::Ptr<const Lag::Input::Config> lagInputConfig;
    Pelto::Ptr<const Ip::Status> ipStatus;
    Pelto::Ptr<const Ip6::Status> ip6Status;
    Pelto::Ptr<const Qel::Dir> routingVrfInfoStatus;
    Pelto::Ptr<const Qel::Dir> routing6VrfInfoStatus;
    Pelto::Ptr<PolicyMap::PolicyMapAclHelper> aclHelper;
    Pelto::Ptr<const Nox::NoxCommonSmData> smcd;
    Pelto::Ptr<const Qel::Dir> bgpConfig;
    bool counterSupported = false;
    bool ingressOnly = false;
    Pelto::Ptr<const Classification::TcpUdpCheckSumOrIpId> sampleDataAndMask;

    bool operator==(const Inputs&) const = default;
  };

  explicit NoxSamplePolicySm(Inputs inputs);
  ~NoxSamplePolicySm() override;

  const Inputs& inputs() const { return in_; }

  QEL_ATTR(bool, initialized);
  QEL_ATTR(bool, allowL2Intf);
  QEL_ATTR(bool, allowIpAcl);
  QEL_ATTR(bool, allowIpv6Acl);

  /// Whether a policy of the family is bound to an interface.
  bool ipv4PoliciesConfigured() const { return familyConfigured(Acl::aclTypeIpv4); }
  bool ipv6PoliciesConfigured() const { return familyConfigured(Acl::aclTypeIpv6); }

  /// The interface may have come or gone for the hardware: its policy is looked at again.
  void handleIntf(Vorin::IntfId intf, bool deleted, U8 attachType);
  /// Forgets what was sent: once initialised again, every bound policy is created anew.
  void cleanup();

 protected:
  /// Watches all that the events are made of. Any change has all watched anew.
  virtual void watchConfiguration();

 private:
  using AclConfig = NoxPostcardTelemetry::PostcardTelemetryAclConfig;
  struct Event {
    NoxPostcardTelemetry::PostcardTelemetryRulesClientSmEvent event;
    Pelto::Ptr<const AclConfig> aclConfig;
    Vorin::IntfId intf;
  };

  void handleChange();
  /// Queues what makes the rules client's view match the configuration.
  void reconcile();
  std::map<Pelto::String, Pelto::Ptr<const AclConfig>> wantedPolicies();
  Pelto::Ptr<AclConfig> aclConfigOf(const Pelto::String& policy, std::set<Vorin::IntfId> intfs) const;
  bool allowed(U8 aclType) const;
  bool familyConfigured(Acl::AclType aclType) const;
  NoxPostcardTelemetry::NoxPostcardPolicyAclHelper* rulesClient() const;

  void enqueue(Event event);
  void sendNext();
  void handleStatus(NoxPostcardTelemetry::PostcardTelemetryRulesClientSmStatusType statusType,
                    const Pelto::String& status);
  void statusIs(const Pelto::String& policy, U8 statusType, const Pelto::String& status);

  const Inputs in_;
  /// What the rules client was last told of each policy, or is about to be.
  std::map<Pelto::String, Pelto::Ptr<const AclConfig>> sent_;
  std::deque<Event> events_;
  /// The policy whose answer is awaited.
  std::optional<Pelto::String> awaited_;
  Ruk::Task reconcileTask_;
  Ruk::Task sendTask_;
};

}  // namespace SamplePolicy
