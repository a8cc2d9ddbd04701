#pragma once

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"

// The chip writes of accelerated sFlow's data path, and the configurations that turn one piece of its state into one
// batch of them for all FAPs.

namespace Hardware::Duve::Mivo {

/// The two profiles that an ESEM look-up that misses gives the egress pipeline.
struct PemResultProfileInfo {
  U8 defaultResultProfile1 = 0;
  U8 defaultResultProfile2 = 0;

  QEL_FIELDS(defaultResultProfile1, defaultResultProfile2);
  auto operator<=>(const PemResultProfileInfo&) const = default;
  explicit operator bool() const { return *this != PemResultProfileInfo(); }
};

/// Writes the ESEM default-result profiles of the Jericho2 family, on every core.
Pelto::Ptr<DuveMivoSchanCmd> cfgPemEsemDefaultResultProfileWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                                           const Pelto::Ptr<const Status>& duveStatus,
                                                                           const PemResultProfileInfo& pemResultInfo);

/// The profiles with which sampled packets leave: the sFlow resource manager writes them as it readies sFlow.
struct SflowHwInitConfig {
  static constexpr PemResultProfileInfo sflowProfiles{.defaultResultProfile1 = 3, .defaultResultProfile2 = 3};

  Pelto::Ptr<const Status> duveStatus;

  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const;

  bool operator==(const SflowHwInitConfig&) const = default;
  explicit operator bool() const { return duveStatus != nullptr; }
};

}  // namespace Hardware::Duve::Mivo
