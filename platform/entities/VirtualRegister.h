#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace Hardware::Duve::VirtualRegister {

/// A register of one FAP that the platform programs on an agent's behalf.
struct Key {
  FapId fapId;
  U16 block = 0;
  U8 address = 0;

  QEL_FIELDS(fapId, block, address);
  auto operator<=>(const Key&) const = default;
};

struct Payload {
  U32 word0 = 0;
  U32 word1 = 0;
  U32 word2 = 0;
  U32 word3 = 0;

  QEL_FIELDS(word0, word1, word2, word3);
  auto operator<=>(const Payload&) const = default;
};

/// One agent's virtual registers.
struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_MAP(Key, Payload, config);
};

}  // namespace Hardware::Duve::VirtualRegister
