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

/// How one interface forwards; an entry says that the interface takes part.
struct IntfForwardingModel : Qel::Entity {
  QEL_ENTITY(IntfForwardingModel);
};

struct IntfForwardingModelInputDir : Qel::Entity {
  QEL_ENTITY(IntfForwardingModelInputDir);
  QEL_ENTITIES(Vorin::IntfId, IntfForwardingModel, intfForwardingModel);
};

enum IntfOperStatus : U8 {
  intfOperUnknown = 0,
  intfOperUp = 1,
  intfOperDown = 2,
};

struct SubIntfStatus : Qel::Entity {
  QEL_ENTITY(SubIntfStatus);
  QEL_ATTR(IntfOperStatus, operStatus);
};

struct SubIntfStatusDir : Qel::Entity {
  QEL_ENTITY(SubIntfStatusDir);
  QEL_ENTITIES(Vorin::IntfId, SubIntfStatus, intfStatus);
};

}  // namespace Interface
