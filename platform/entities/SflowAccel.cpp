/*
 * Defines the accelerator's sFlow entities and words each feature for messages to the operator.
 */
#include "platform/entities/SflowAccel.h"

#include "platform/framework/Reflection.h"

namespace Hardware::SflowAccel {

const char* FeatureMessageHelper::featureDescription(SflowFeature feature) {
  // There is no default label, so a compiler that checks enum switches can point out a feature
  // added without a text. The texts are string literals: they stay valid, and the caller must not
  // free them.
  switch (feature) {
    case sflowFeatureExtendedSwitch: return "extended switch data";
    case sflowFeatureExtendedRouter: return "extended router data";
    case sflowFeatureExtendedGateway: return "extended BGP gateway data";
    case sflowFeatureExtendedMpls: return "extended MPLS data";
    case sflowFeatureExtendedTunnelIpv4Egress: return "extended egress IPv4 tunnel data";
    case sflowFeatureExtendedTunnelIpv4Ingress: return "extended ingress IPv4 tunnel data";
    case sflowFeatureExtendedVniEgress: return "extended egress VNI data";
    case sflowFeatureExtendedVniIngress: return "extended ingress VNI data";
    case sflowFeatureInputSubinterface: return "input subinterface";
    case sflowFeatureDropSampling: return "sampling of dropped packets";
    case sflowFeatureLongHeader: return "sampled headers longer than 128 bytes";
    case sflowFeatureOutputPortChannel: return "port-channel output interface";
    case sflowFeatureSampleRateByInterface: return "sample rate per interface";
    case sflowFeatureInterfaceCounters: return "interface counter samples";
  }
  // The enum's U8 can carry numbers past the last feature, such as 14; they fall out of the switch
  // to here, so the result is never null.
  return "unknown feature";
}

QEL_DEFINE(HwConfig);
QEL_DEFINE(Mapping);
QEL_DEFINE(Config);
QEL_DEFINE(Runnability);
QEL_DEFINE(SflowAccelCollectorStatus);
QEL_DEFINE(Status);
QEL_DEFINE(Capabilities);

}  // namespace Hardware::SflowAccel
