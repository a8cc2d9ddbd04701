/*
 * Produces the sFlow rows by joining the agent's list of sampled interfaces with what the chip's
 * tables hold. `deliver` walks the list, expands LAGs into members and picks the rows;
 * `printSflowTableInfo` then follows a port to its core, the core's command for the code, and that
 * command's destination and probability.
 */
#include "DuveMivo/chip/SflowReadConfig.h"

#include <set>

#include "DuveMivo/common/DuveMivoCommonData.h"

namespace Hardware::Duve::Mivo {

// Each of these types needs a count before the read-back can complete. On two cores that is 2, 2,
// 4 and 2, as the sample-code map is read twice per core.
SflowReadConfig::SflowReadConfig(Inputs inputs)
    : ReadConfig(std::move(inputs), {CmdType::readIhbSnifActProfile, CmdType::readSnifActionTable,
                                     CmdType::readIppdStatSampleCodeToCmd, CmdType::readIppePinfoLlr}) {}

void SflowReadConfig::readPortStatisticsCodes(const Ring& ring) {
  issuePerCore(ring, [this](const ReadRequest& request, U8 core) {
    return std::vector<Pelto::Ptr<ReadCmd>>{
        ippePinfoLlrReadCmdFactory(request, readDmaAddr() + ippePinfoLlrRegion(core).offset)};
  });
}

bool SflowReadConfig::sampledOnIngress(Vorin::IntfId intf) const {
  return portStatisticsCode(intf) == ingressSflowStatCode;
}

// The rows keep the order of the agent's list, a LAG's members where the LAG stands; the ports that the chip samples
// on ingress and the list does not name come after them.
void SflowReadConfig::deliver() {
  std::set<Vorin::IntfId> shownOnIngress;
  const auto show = [&](Vorin::IntfId lag, Vorin::IntfId port, U8 code) {
    // Egress rows follow the list alone, while ingress rows also need the chip's code and appear
    // once per port. The insertion comes last so that a port is marked only when it qualifies; one
    // listed both by itself and through its LAG keeps its first row.
    if (code == egressSflowStatCode ||
        (code == ingressSflowStatCode && sampledOnIngress(port) && shownOnIngress.insert(port).second)) {
      printSflowTableInfo(lag, port, code);
    }
  };
  for (const auto& [sampled, listed] : sflowPortCode().intfPortCode) {
    if (!Vorin::PortChannelIntfId::isPortChannelIntfId(sampled.intfId)) {
      show(smcd().portToLag(sampled.intfId), sampled.intfId, sampled.portCode);
    } else if (const auto members = smcd().lagToPort(sampled.intfId)) {
      for (const Vorin::IntfId member : members->port) {
        show(sampled.intfId, member, sampled.portCode);
      }
    }
  }
  // Ports already shown are dropped by the set, and those with another code by `sampledOnIngress`.
  for (const Vorin::IntfId port : portStatisticsCode.keys()) {
    show(smcd().portToLag(port), port, ingressSflowStatCode);
  }
}

void SflowReadConfig::printSflowTableInfo(Vorin::IntfId lagIntf, Vorin::IntfId intf, U8 code) const {
  const PortMap place = duveStatus().portMap(duveStatus().systemPhyPortId(intf));
  if (!place.valid() || place.fapId != fapId()) {
    TRACE(8, "{} invalid or not on fap {}", intf, fapId());
    return;
  }
  const U8 core = static_cast<U8>(place.core.value());
  const U8 command = statSampleCommand({core, code});
  // The command can differ from the code: if a core maps code 1 to command 19, the row still says
  // ingress but shows profile 19's destination and probability.
  if (command != ingressSflowStatCode && command != egressSflowStatCode) {
    TRACE(8, "unknown sFlow stat code: {}", command);
    return;
  }
  const ActionCmdSflowInfo info = actionCmdSflowInfo({core, command});
  // A LAG and its member take 13 + 3 + 13 = 29 characters, which fits the column of 30 used for a
  // lone port.
  answer(Qel::format("| {:<30} | {:<9} |   {:<9} |   {:<9} |   {:<9} | {:<11} |\n",
                     lagIntf ? Qel::format("{:<13} | {:<13}", lagIntf, intf) : intf.stringValue(),
                     code == ingressSflowStatCode ? "ingress" : "egress", code, command,
                     info.destinationId.destination(), info.prob));
}

}  // namespace Hardware::Duve::Mivo
