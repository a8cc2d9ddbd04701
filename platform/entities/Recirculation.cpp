/*
 * Defines the request and grant entities, and files a client's request under its name, replacing
 * it only when its terms differ.
 */
#include "platform/entities/Recirculation.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Recirculation {

QEL_DEFINE(Request);
QEL_DEFINE(RequestDir);
QEL_DEFINE(ClientRequestDir);
QEL_DEFINE(Grant);
QEL_DEFINE(GrantDir);
QEL_DEFINE(ClientGrantDir);

Pelto::Ptr<Request> RequestDir::requestIs(const Pelto::String& requestName, const SchanAccel::Fapmask& fapmask,
                                          LocalCoreId core, U8 count) {
  auto entry = request(requestName);
  if (!entry || entry->fapmask() != fapmask || entry->core() != core || entry->count() != count) {
    // A new count, say 4 after 2, swaps in a new object; holders of the old pointer still see 2.
    entry = std::make_shared<Request>(requestName);
    entry->fapmaskIs(fapmask);
    entry->coreIs(core);
    entry->countIs(count);
    request.is(requestName, entry);
  }
  return entry;
}

}  // namespace Hardware::Duve::Recirculation
