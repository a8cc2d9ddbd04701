#pragma once

#include "DuveMivo/chip/ReadConfig.h"

namespace Hardware::Duve::Mivo {

/// Answers "sflow": a row for each port of the FAP whose own entry in the chip holds ingress sampling's code, and one
/// for each port that the agent samples on egress as a whole; each with the command that the port's core maps the code
/// to, and that command's destination and probability on that core. Which ports egress sampling takes, and the LAG
/// that a port is shown with, are the agent's record: the chip holds the egress code on its cores' recirculation
/// ports, not on the ports sampled. The creator sets `sflowPortCode` and issues `readActionCmdSnifInfo` and
/// `readPortStatisticsCodes`.
class SflowReadConfig : public ReadConfig {
 public:
  explicit SflowReadConfig(Inputs inputs);

  /// Each core's entries of its FAP ports.
  void readPortStatisticsCodes(const Ring& ring);

 private:
  void deliver() override;
  bool sampledOnIngress(Vorin::IntfId intf) const;
  void printSflowTableInfo(Vorin::IntfId lagIntf, Vorin::IntfId intf, U8 code) const;
};

}  // namespace Hardware::Duve::Mivo
