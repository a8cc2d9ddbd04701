#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Interface {

struct TunnelIntfConfig : Qel::Entity {
  QEL_ENTITY(TunnelIntfConfig);
  QEL_KEY(Vorin::IntfId, intfId);
};

struct EthIntfStatusDir : Qel::Entity {
  QEL_ENTITY(EthIntfStatusDir);
};

/// Where an interface puts the timestamps of the packets that it sends.
enum TimestampMode : U8 {
  timestampModeDisabled = 0,
  timestampModeReplaceSourceMac = 1,
  timestampModeBeforeFcs = 2,
  /// In a header of its own, which takes the egress termination profile of the port.
  timestampModeHeader = 3,
};

struct EthIntfConfig : Qel::Entity {
  QEL_ENTITY(EthIntfConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_ATTR(TimestampMode, timestampMode);
};

struct EthIntfConfigDir : Qel::Entity {
  QEL_ENTITY(EthIntfConfigDir);
  QEL_ENTITIES(Vorin::IntfId, EthIntfConfig, intfConfig);
};

struct TunnelIntfConfigDir : Qel::Entity {
  QEL_ENTITY(TunnelIntfConfigDir);
};

struct IntfForwardingModelInputDir : Qel::Entity {
  QEL_ENTITY(IntfForwardingModelInputDir);
};

struct SubIntfStatusDir : Qel::Entity {
  QEL_ENTITY(SubIntfStatusDir);
};

}  // namespace Interface
