#pragma once

#include "DuveMivo/chip/ReadConfig.h"

namespace Hardware::Duve::Mivo {

/// Answers "sflow": a row for each sampled port of the FAP, with the command that the chip holds for the port's code.
/// The creator sets `sflowPortCode` and issues `readActionCmdSnifInfo`.
class SflowReadConfig : public ReadConfig {
 public:
  explicit SflowReadConfig(Inputs inputs);

 private:
  void deliver() override;
  void printSflowTableInfo(Vorin::IntfId lagIntf, Vorin::IntfId intf, const ActionCmdSflowInfo& info) const;
};

}  // namespace Hardware::Duve::Mivo
