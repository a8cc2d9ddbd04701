#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Interface {

/// Where the traffic of one tap member of a TAP tunnel goes.
struct TapDestination : Qel::Entity {
  QEL_ENTITY(TapDestination);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Pelto::String, tapGroup);
  QEL_SET(Vorin::IntfId, tapRawIntf);
};

/// A tunnel interface. In TAP mode its traffic goes to the groups and raw tool interfaces that it names, and that of
/// each tap member to those of its own destination.
struct TunnelIntfConfig : Qel::Entity {
  QEL_ENTITY(TunnelIntfConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Pelto::String, tapGroup);
  QEL_SET(Vorin::IntfId, tapRawIntf);
  QEL_ENTITIES(Vorin::IntfId, TapDestination, tapMemberIntf);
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
