#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::SflowAccel {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  /// One packet in this many is sampled by the accelerator.
  QEL_ATTR(U32, sampleRate);
};

/// How the platform numbers an interface for the chips, and the interface that sFlow reports for it.
struct PlatIntfMapping {
  U16 platIntfIndex = 0;
  /// sFlow's 32-bit form: the format in the top two bits, the index below.
  U32 compactEsemValue = 0;

  QEL_FIELDS(platIntfIndex, compactEsemValue);
  auto operator<=>(const PlatIntfMapping&) const = default;
};

struct Mapping : Qel::Entity {
  QEL_ENTITY(Mapping);
  QEL_MAP(Vorin::IntfId, PlatIntfMapping, intfMapping);
};

/// Of `Config::datagramTransmissionThresholdType`: the threshold counts samples; any other value counts bytes.
inline constexpr U8 thresholdInSamples = 1;

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// The linecard slots whose ports are sampled in software although the accelerator runs. Only presence counts.
  QEL_MAP(Fru::SlotId, bool, slotDisabled);
  /// When a datagram leaves: after so many samples, or once it has so many bytes.
  QEL_ATTR(U16, datagramTransmissionThreshold);
  QEL_ATTR(U8, datagramTransmissionThresholdType);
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
