#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/L2L3.h"

namespace Hardware::SflowAccel {

/// The sFlow extensions and advanced capabilities that an accelerator may or may not carry out.
enum SflowFeature : U8 {
  sflowFeatureExtendedSwitch = 0,
  sflowFeatureExtendedRouter = 1,
  sflowFeatureExtendedGateway = 2,
  sflowFeatureExtendedMpls = 3,
  sflowFeatureExtendedTunnelIpv4Egress = 4,
  sflowFeatureExtendedTunnelIpv4Ingress = 5,
  sflowFeatureExtendedVniEgress = 6,
  sflowFeatureExtendedVniIngress = 7,
  sflowFeatureInputSubinterface = 8,
  sflowFeatureDropSampling = 9,
  sflowFeatureLongHeader = 10,
  sflowFeatureOutputPortChannel = 11,
  sflowFeatureSampleRateByInterface = 12,
  sflowFeatureInterfaceCounters = 13,
};
inline constexpr U8 sflowFeatureCount = 14;

/// What the operator is told of a feature.
struct FeatureMessageHelper {
  static const char* featureDescription(SflowFeature feature);
};

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  /// One packet in this many is sampled by the accelerator.
  QEL_ATTR(U32, sampleRate);
};

/// How the platform numbers an interface for the chips, and the interface that sFlow reports for it.
struct PlatIntfMapping {
  U16 platIntfIndex = 0;
  /// sFlow's 32-bit form: the format in the top two bits, the index below.
  U32 compactEsemValue = 0;

  QEL_FIELDS(platIntfIndex, compactEsemValue);
  auto operator<=>(const PlatIntfMapping&) const = default;
};

struct Mapping : Qel::Entity {
  QEL_ENTITY(Mapping);
  QEL_MAP(Vorin::IntfId, PlatIntfMapping, intfMapping);
};

/// Of `Config::datagramTransmissionThresholdType`: the threshold counts samples; any other value counts bytes.
inline constexpr U8 thresholdInSamples = 1;

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// 1 when dropped packets are sampled too.
  QEL_ATTR(U8, dropSampling);
  /// A sample out of a LAG names the LAG rather than its member.
  QEL_ATTR(bool, outputPortChannel);
  /// When a datagram leaves: after so many samples, or once it has so many bytes.
  QEL_ATTR(U16, datagramTransmissionThreshold);
  QEL_ATTR(U8, datagramTransmissionThresholdType);
  /// The linecard slots whose ports are sampled in software although the accelerator runs. Only presence counts.
  QEL_MAP(Fru::SlotId, bool, slotDisabled);
};

struct Runnability : Qel::Entity {
  QEL_ENTITY(Runnability);
  /// The packet processors' accelerator can run.
  QEL_ATTR(bool, runnable);
};

/// Why a configured collector is or is not served by the accelerator.
enum CollecterStateReason : U8 {
  collecterStateActive = 0,
  /// Known, but not handed to the hardware: pending or withdrawn, or on UDP port 0, where no datagram can go.
  collecterStateInactive = 1,
  /// The VRF sends no datagrams, or lacks a source address or a VLAN of the collector's family.
  collecterStateVrfNotReady = 2,
  collecterStateUdpPortLimitExceeded = 3,
  /// An IPv4 collector while the agent address is IPv6, or while there is none; or an address of the other family
  /// among one family's collectors.
  collecterStateAddressFamilyNotInUse = 4,
};

/// The state of each configured collector of one VRF.
struct SflowAccelCollectorStatus : Qel::Entity {
  QEL_ENTITY(SflowAccelCollectorStatus);
  QEL_MAP(Vorin::IpAndPort, CollecterStateReason, ip4Collectors);
  QEL_MAP(Vorin::IpAndPort, CollecterStateReason, ip6Collectors);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ATTR(bool, running);
  /// The configured features that the accelerator cannot carry out, which only software sFlow does.
  QEL_SET(SflowFeature, inactiveFeature);
  QEL_ENTITIES(L3::VrfName, SflowAccelCollectorStatus, collectorStatus);
};

struct Capabilities : Qel::Entity {
  QEL_ENTITY(Capabilities);
  /// True for each feature that the accelerator carries out.
  QEL_MAP(SflowFeature, bool, advancedCapabilities);
};

}  // namespace Hardware::SflowAccel
