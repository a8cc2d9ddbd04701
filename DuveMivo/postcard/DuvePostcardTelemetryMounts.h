/*
 * Bundles the pointers through which the policy client reads outside state and publishes its own:
 * interface labels go out through the IPKGV configurations and come back as statuses, and policy
 * answers are corrected in the policy status.
 */
#pragma once

#include "platform/entities/Acl.h"
#include "platform/entities/Classification.h"
#include "platform/entities/Ip.h"
#include "platform/entities/Ipkgv.h"
#include "platform/entities/Lag.h"
#include "platform/entities/PolicyMap.h"
#include "platform/entities/PostcardTelemetry.h"
#include "platform/entities/TrafficPolicy.h"
#include "platform/entities/Vxlan.h"
#include "platform/framework/Dir.h"

namespace Hardware::Duve::Mivo {

/// The mounted entities of postcard telemetry.
struct DuvePostcardTelemetryMounts {
  /// Made in the second phase of start-up, with the configurations of ACL types 0 and 1; not mounted.
  Pelto::Ptr<Acl::Config> aclConfig;
  Pelto::Ptr<const PostcardTelemetry::HwCapability> postcardHwCapability;
  Pelto::Ptr<const PostcardTelemetry::PolicyConfig> postcardPolicyConfig;
  Pelto::Ptr<const Vxlan::VtiStatusDir> vtiStatusDir;
  Pelto::Ptr<const PolicyMap::IntfConfig> intfConfig;
  Pelto::Ptr<const TrafficPolicy::TrafficPolicyConfig> policyConfig;
  Pelto::Ptr<const Qel::Dir> statusRequestDir;
  // May be null, in which case published answers are left uncorrected. A refusal that comes after
  // a policy was answered overwrites its entry with a failure; cleanup deletes all entries.
  Pelto::Ptr<TrafficPolicy::Status> policyStatus;
  Pelto::Ptr<const Lag::Input::Config> lagInputConfig;
  Pelto::Ptr<const Ip::Status> ipStatus;
  Pelto::Ptr<const Ip6::Status> ip6Status;
  /// Left empty: the policy client makes its own.
  Pelto::Ptr<Classification::FieldSetConfig> fieldSetConfig;
  Pelto::Ptr<const Qel::Dir> routingVrfInfoStatus;
  Pelto::Ptr<const Qel::Dir> routing6VrfInfoStatus;
  Pelto::Ptr<const Qel::Dir> bgpConfig;
  Pelto::Ptr<const Classification::TcpUdpCheckSumOrIpId> sampleDataAndMask;
  // Holds the labels of IPv4 policies. Cleanup removes every interface's entry here and in the
  // IPv6 counterpart, so both must be set before it runs.
  Pelto::Ptr<Ipkgv::IpkgvClientConfig> ipkgvClientConfig;
  // A reported label of 0 means that binding failed; any other value confirms the interface.
  Pelto::Ptr<const Ipkgv::IpkgvClientStatus> ipkgvClientStatus;
  Pelto::Ptr<Ipkgv::IpkgvClientConfig> ip6IpkgvClientConfig;
  Pelto::Ptr<const Ipkgv::IpkgvClientStatus> ip6IpkgvClientStatus;
  Pelto::Ptr<const Qel::Dir> postcardLauncherPath;
};

}  // namespace Hardware::Duve::Mivo
