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

struct EthIntfConfigDir : Qel::Entity {
  QEL_ENTITY(EthIntfConfigDir);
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
