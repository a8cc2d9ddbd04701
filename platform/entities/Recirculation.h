#pragma once

#include "platform/duve/Fapmask.h"
#include "platform/framework/Entity.h"

/// The exchange with the service that hands out recirculation ports. Each side has a directory for every client, and a
/// grant bears the name of the request that it answers.
namespace Hardware::Duve::Recirculation {

inline constexpr const char* mivoRequestPath = "hardware/duve/system/recirc/duveMivoRequest";
inline constexpr const char* mivoGrantPath = "hardware/duve/system/recirc/duveMivoGrant";

struct Request : Qel::Entity {
  QEL_ENTITY(Request);
  QEL_ATTR(SchanAccel::Fapmask, fapmask);
  QEL_ATTR(LocalCoreId, core);
  /// The number of ports wanted.
  QEL_ATTR(U8, count);
};

struct RequestDir : Qel::Entity {
  QEL_ENTITY(RequestDir);
  QEL_ENTITIES(Pelto::String, Request, request);

  /// A request is complete when it appears. One that stands already with the same terms is kept.
  Pelto::Ptr<Request> requestIs(const Pelto::String& requestName, const SchanAccel::Fapmask& fapmask, LocalCoreId core,
                                U8 count);
};

struct ClientRequestDir : Qel::Entity {
  QEL_ENTITY(ClientRequestDir);
  QEL_ENTITIES(Pelto::String, RequestDir, client);
};

struct Grant : Qel::Entity {
  QEL_ENTITY(Grant);
  QEL_ATTR(bool, success);
  /// Each with whether it is granted.
  QEL_MAP(RecircPort, bool, recircPort);
  /// Rises last.
  QEL_ATTR(U32, version);
};

struct GrantDir : Qel::Entity {
  QEL_ENTITY(GrantDir);
  QEL_ENTITIES(Pelto::String, Grant, grant);
};

struct ClientGrantDir : Qel::Entity {
  QEL_ENTITY(ClientGrantDir);
  QEL_ENTITIES(Pelto::String, GrantDir, client);
};

}  // namespace Hardware::Duve::Recirculation
