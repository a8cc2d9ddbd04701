#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Sflow {

/// How an interface's ingress traffic is to be sampled.
enum TrafficSampled : U8 {
  trafficSampledNone = 0,
  /// Only what the TCAM's filters pick.
  trafficSampledFiltered = 1,
  trafficSampledAll = 2,
};

/// What one producer of samples asks of the chips.
struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  QEL_ATTR(bool, enabled);
  /// One packet in this many is sampled.
  QEL_ATTR(U32, sampleRate);
  QEL_MAP(Vorin::IntfId, TrafficSampled, runIntf);
  QEL_MAP(Vorin::IntfId, bool, runEgressIntf);
};

/// A set of interfaces, named after the interface that it belongs to.
struct IntfSet : Qel::Entity {
  QEL_ENTITY(IntfSet);
  QEL_SET(Vorin::IntfId, intf);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// Whether sFlow samples sub-interfaces, as packets enter and as they leave.
  QEL_ATTR(bool, ingressSubintf);
  QEL_ATTR(bool, egressSubintf);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
  QEL_ATTR(bool, egressSflowSupported);
};

/// Which interfaces ask for sampling on each parent interface: the parent itself, and its sub-interfaces.
struct SflowRequestorIntfs : Qel::Entity {
  QEL_ENTITY(SflowRequestorIntfs);
  QEL_ENTITIES(Vorin::IntfId, IntfSet, requestorIntfToIntfMapping);
};

}  // namespace Sflow
