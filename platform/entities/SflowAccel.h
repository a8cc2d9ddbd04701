#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace Hardware::SflowAccel {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  /// One packet in this many is sampled by the accelerator.
  QEL_ATTR(U32, sampleRate);
};

struct Mapping : Qel::Entity {
  QEL_ENTITY(Mapping);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// The linecard slots whose ports are sampled in software although the accelerator runs. Only presence counts.
  QEL_MAP(Fru::SlotId, bool, slotDisabled);
};

struct Runnability : Qel::Entity {
  QEL_ENTITY(Runnability);
  /// The packet processors' accelerator can run.
  QEL_ATTR(bool, runnable);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ATTR(bool, running);
};

struct Capabilities : Qel::Entity {
  QEL_ENTITY(Capabilities);
};

}  // namespace Hardware::SflowAccel
