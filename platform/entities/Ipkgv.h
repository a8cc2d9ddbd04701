#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

/// The label service: it gives an interface's packets a label that the TCAM keys of one feature can match.
namespace Hardware::Duve::Ipkgv {

/// Which of the port's key-generation variables a client's labels go into (`VazaVivo::PortKeyGenVarType`).
using PortKeyGenVarType = U8;

/// One client's wishes: the label of each interface.
struct IpkgvClientConfig : Qel::Entity {
  QEL_ENTITY(IpkgvClientConfig);
  QEL_ATTR(PortKeyGenVarType, ipkgvType);
  QEL_MAP(Vorin::IntfId, U8, ipkgvConfig);

  void ipkgvConfigDelAll() { ipkgvConfig.delAll(); }
};

/// What the service programmed for one interface.
struct IpkgvStatus : Qel::Entity {
  QEL_ENTITY(IpkgvStatus);
  QEL_KEY(Vorin::IntfId, intfId);
  /// 0 if the label could not be programmed.
  QEL_ATTR(U8, label);
};

struct IpkgvClientStatus : Qel::Entity {
  QEL_ENTITY(IpkgvClientStatus);
  QEL_ENTITIES(Vorin::IntfId, IpkgvStatus, ipkgvStatus);
};

}  // namespace Hardware::Duve::Ipkgv
