/*
 * Hands out request ids by counting up from the last one, kept in the entity.
 */
#include "platform/duve/tcam/RuviVO.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::RuviVO {

QEL_DEFINE(EntryRequest);
QEL_DEFINE(Reply);
QEL_DEFINE(EntryReply);

U32 EntryRequest::createId() {
  lastIdIs(lastId() + 1);
  return lastId();
}

}  // namespace Hardware::Duve::RuviVO
