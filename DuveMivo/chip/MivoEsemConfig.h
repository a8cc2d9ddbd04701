#pragma once

#include "DuveMivo/chip/SchanUtils.h"
#include "platform/duve/CmdRing.h"

namespace Hardware::Duve::Mivo {

/// The base of the writers of one ESEM entry, which add its key and value.
struct MivoEsemConfig {
  explicit MivoEsemConfig(Pelto::Ptr<const Status> chipStatus = nullptr, MivoEmDbsCmdCode command = emDbsInsert)
      : duveStatus(std::move(chipStatus)), emCommand(command) {}
  virtual ~MivoEsemConfig() = default;

  virtual void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>&) const {}

  Pelto::Ptr<const Status> duveStatus;
  MivoEmDbsCmdCode emCommand;

  bool operator==(const MivoEsemConfig&) const = default;
};

}  // namespace Hardware::Duve::Mivo
