#include "DuveMivo/chip/SflowReadConfig.h"

#include "DuveMivo/common/DuveMivoCommonData.h"

namespace Hardware::Duve::Mivo {

SflowReadConfig::SflowReadConfig(Inputs inputs)
    : ReadConfig(std::move(inputs),
                 {CmdType::readIhbSnifActProfile, CmdType::readSnifActionTable, CmdType::readIppdStatSampleCodeToCmd}) {
}

void SflowReadConfig::deliver() {
  for (const auto& [sampled, listed] : sflowPortCode().intfPortCode) {
    if (sampled.portCode == 0) {
      continue;
    }
    const ActionCmdSflowInfo command = actionCmdSflowInfo(SnifProfile(sampled.portCode));
    if (!Vorin::PortChannelIntfId::isPortChannelIntfId(sampled.intfId)) {
      printSflowTableInfo(smcd().portToLag(sampled.intfId), sampled.intfId, command);
    } else if (const auto members = smcd().lagToPort(sampled.intfId)) {
      for (const Vorin::IntfId member : members->port) {
        printSflowTableInfo(sampled.intfId, member, command);
      }
    }
  }
}

void SflowReadConfig::printSflowTableInfo(Vorin::IntfId lagIntf, Vorin::IntfId intf,
                                          const ActionCmdSflowInfo& info) const {
  const PortMap place = duveStatus().portMap(duveStatus().systemPhyPortId(intf));
  if (!place.valid() || place.fapId != fapId()) {
    TRACE(8, "{} invalid or not on fap {}", intf, fapId());
    return;
  }
  if (info.statisticsCmd != ingressSflowStatCode && info.statisticsCmd != egressSflowStatCode) {
    TRACE(8, "unknown sFlow stat code: {}", info.statisticsCmd);
    return;
  }
  answer(Qel::format("| {:<30} | {:<9} |   {:<9} |   {:<9} |   {:<9} | {:<11} |\n",
                     lagIntf ? Qel::format("{:<13} | {:<13}", lagIntf, intf) : intf.stringValue(),
                     info.statisticsCmd == ingressSflowStatCode ? "ingress" : "egress", info.statisticsCode,
                     info.statisticsCmd, info.destinationId.destination(), info.prob));
}

}  // namespace Hardware::Duve::Mivo
