#pragma once

#include "DuveMivo/chip/MivoEsemConfig.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreTypes.h"

namespace Hardware::Duve::Mivo {

/// One insert or delete of an MvGre entry, in the ESEM of every Jericho2 FAP.
struct MvGreEsemConfig : MivoEsemConfig {
  MvGreEsemConfig(Pelto::Ptr<const Status> chipStatus, MivoEmDbsCmdCode command, const MvGreEsemKey& key,
                  const MvGreEsemValue& value)
      : MivoEsemConfig(std::move(chipStatus), command), esemKey(key), esemValue(value) {}

  /// One batch of one command; nothing for a key of neither type.
  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const override;

  MvGreEsemKey esemKey;
  /// 0 for a delete.
  MvGreEsemValue esemValue;

  bool operator==(const MvGreEsemConfig&) const = default;
};

}  // namespace Hardware::Duve::Mivo
