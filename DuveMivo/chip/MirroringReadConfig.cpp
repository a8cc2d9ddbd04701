#include "DuveMivo/chip/MirroringReadConfig.h"

#include <algorithm>
#include <optional>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/registers/Ipp.h"
#include "platform/duve/MirrorPorts.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Toggles.h"

namespace Hardware::Duve::Mivo {
namespace {

using enum CmdType;
using Mirroring::Direction;
using Vorin::IntfId;

/// A LAG destination has the member id above these bits.
constexpr U32 lagNumberMask = 0xFFF;
/// The destination of a source whose session has several targets and no recirculation port: on a switch with a
/// first-generation Jericho FAP, or with no Jericho2 FAP, none is asked for; otherwise the service has given none.
constexpr std::string_view noRecircPortBesideJericho = "no recirculation: a Jericho FAP";
constexpr std::string_view noRecircPortOnJericho3 = "no recirculation: Jericho3 only";
constexpr std::string_view noRecircPortGranted = "no recirculation: none granted";

}  // namespace

MirroringReadConfig::MirroringReadConfig(Inputs inputs, Pelto::Ptr<const Mirroring::Config> mirroringHwConfig,
                                         Pelto::Ptr<const DuveLagInternalLagConfig> duveLagInternalLagConfig)
    : ReadConfig(std::move(inputs),
                 {readIhbSnifActProfile, readSnifActionTable, readIhpLlMirrorProfile, readTxLlMirrorProfile,
                  readItppSniffSysHeaderInfo, readIppdMirrorCodeToCmd, CmdType::readTxMirrorProfileMapping}),
      mirroringHwConfig_(std::move(mirroringHwConfig)),
      duveLagInternalLagConfig_(std::move(duveLagInternalLagConfig)) {}

void MirroringReadConfig::readRxPortMirrorInfo(const Ring& ring) {
  issuePerCore(ring, [this](const ReadRequest& request, U8 core) {
    return std::vector<Pelto::Ptr<ReadCmd>>{
        ihpLlMirrorProfileReadCmdFactory(request, readDmaAddr() + ihpLlMirrorProfileRegion(core).offset)};
  });
}

void MirroringReadConfig::deliver() {
  showPortSources();
  for (const auto& [name, session] : mirroringHwConfig_->session) {
    showAclSources(*session);
  }
}

/// A port that is mirrored in both directions has its two rows together. Each port's copies follow the tables of its
/// own core: the RX profile is a mirror code; a TX profile's slot in the mapping register holds one; and the code map
/// gives the sniff profile whose action, probability and system header make the copy.
void MirroringReadConfig::showPortSources() {
  const auto showEgress = [this](IntfId intf) {
    if (const TxPortMirrorInfo* info = txPortMirrorInfo.find(intf)) {
      const U8 core = static_cast<U8>(info->localCoreId.value());
      const auto slots = txMirrorProfileMappingInfo(core).txProfileGlobalIdMapping;
      const auto slot = slots.find(info->profileOf(VidIndex()).value());
      showSourcePortInfo(intf, sniffProfileOf(core, slot != slots.end() ? slot->second : 0), "Egress");
    }
    txPortMirrorInfoDel(intf);
  };
  for (const auto& [intf, info] : rxPortMirrorInfo) {
    if (const SnifProfile code = info.profileOf(VidIndex())) {
      showSourcePortInfo(intf, sniffProfileOf(static_cast<U8>(info.localCoreId.value()), code.value()), "Ingress");
      showEgress(intf);
    }
  }
  std::ranges::for_each(txPortMirrorInfo.keys(), showEgress);
}

OnCore MirroringReadConfig::sniffProfileOf(U8 core, U32 mirrorCode) const {
  return {core, mirrorCodeCommand({core, mirrorCode})};
}

void MirroringReadConfig::showAclSources(const Mirroring::Session& session) const {
  for (const auto& [name, source] : session.srcIntf) {
    if (source->aclName().empty() || session.id() == Mirroring::Session::noId) {
      continue;
    }
    const SnifProfile profile(session.id() + 1);
    const IntfId intf(name);
    std::set<IntfId> ports{intf};
    if (Vorin::PortChannelIntfId::isPortChannelIntfId(intf)) {
      const auto members = smcd().lagToPort(intf);
      ports = members ? members->port() : std::set<IntfId>();
    }
    for (const IntfId port : ports) {
      if (const auto place = smcd().intfIdToFapPort.get(port); place && place->fapId == fapId()) {
        showSourcePortAclInfo(port, {static_cast<U8>(place->core.value()), profile.value()}, source->direction());
      }
    }
  }
}

void MirroringReadConfig::showSourcePortAclInfo(IntfId srcIntf, OnCore mirrorProfile, Direction direction) const {
  if ((direction == Direction::both || direction == Direction::tx) &&
      VeskToggles::getToggleState("DuveToggles.json", "J2FilteredTxMirroringToGRE")) {
    showSourcePortInfo(srcIntf, mirrorProfile, "OutAcl");
  }
  if (direction == Direction::both || direction == Direction::rx) {
    showSourcePortInfo(srcIntf, mirrorProfile, "InAcl");
  }
}

void MirroringReadConfig::showSourcePortInfo(IntfId srcIntf, OnCore mirrorProfile, std::string_view label) const {
  const ActionCmdMirrorInfo* command = actionCmdMirrorInfo.find(mirrorProfile);
  if (!command) {
    return;
  }
  switch (const DestinationId& destination = command->destinationId; destination.idType()) {
    case DestinationId::idTypeSnoopLag: return showLagDestination(srcIntf, *command, label);
    case DestinationId::idTypeSnoopSysPort: return showPortDestination(srcIntf, *command, label);
    default: TRACE(8, "unrecognized destType {} id {}", destination.idType(), destination.destination());
  }
}

/// With an out-LIF the destination is a GRE tunnel, and the LAG is made of its next hops.
void MirroringReadConfig::showLagDestination(IntfId srcIntf, const ActionCmdMirrorInfo& command,
                                             std::string_view label) const {
  const DestinationId& destination = command.destinationId;
  const U32 number = destination.destination() & lagNumberMask;
  if (destination.partition() == LagPartition::partitionUndefined_) {
    TRACE(0, "Unexpected undefined partition in LAG destination");
    return;
  }
  if (!LagNumber::inRange(number)) {
    TRACE(0, "Unexpected LAG number {} in LAG destination", number);
    return;
  }
  const LagId lag{destination.partition(), LagNumber(number)};
  const bool isTunnel = command.outlifValue != 0;
  answer(Qel::format(
      "| {:<19} | {:<19}LagId:{:<6} | {:<7}   | {:<10}         |\n", srcIntf,
      isTunnel ? Qel::format("TunnelId:{:#x}", command.outlifValue) : smcd().lagIdToIntfId(lag).stringValue(), lag,
      label, command.prob));
  if (const auto nextHops =
          isTunnel ? duveLagInternalLagConfig_->internalLag({lag, SchanAccel::Fapmask::allFaps()}) : nullptr) {
    for (const auto& [index, member] : nextHops->member) {
      answer(Qel::format("| {:<19} | {:<31} | --        |                    |\n", "   NextHop",
                         member ? member.stringValue() : "invalid dst"));
    }
  }
}

void MirroringReadConfig::showPortDestination(IntfId srcIntf, const ActionCmdMirrorInfo& command,
                                              std::string_view label) const {
  const U32 port = command.destinationId.destination();
  if (!SystemPhyPortId::inRange(port)) {
    TRACE(8, "session not programmed, destType: {} id {}", command.destinationId.idType(), port);
    return;
  }
  const auto intf = smcd().sppidToIntfId.get(SystemPhyPortId(port));
  if (port != cpuSystemPort && !intf) {
    if (const auto why = lackedRecircPort(command.mirrorProfile)) {
      return showPortRow(srcIntf, *why, label, command.prob);
    }
  }
  if (port != cpuSystemPort && !intf) {
    TRACE(8, "dst port {} can't be found for ingress mirroring session {} on fap {}", port, command.mirrorProfile,
          fapId());
    return;
  }
  showPortRow(srcIntf, port == cpuSystemPort ? "CoppSystemMirroring" : intf->stringValue(), label, command.prob);
}

void MirroringReadConfig::showPortRow(IntfId srcIntf, std::string_view destination, std::string_view label,
                                      U32 prob) const {
  answer(Qel::format("| {:<19} | {:<31} | {:<7}   | {:<10}         |\n", srcIntf, destination, label, prob));
}

/// A session with several targets sends its copies to its recirculation port, which replicates them. Only a switch
/// with a Jericho2 FAP and no first-generation Jericho FAP asks for one: elsewhere such a session mirrors nothing, by
/// design, and so it does while the service refuses it or has not answered.
std::optional<std::string_view> MirroringReadConfig::lackedRecircPort(SnifProfile profile) const {
  const bool lacking = std::ranges::any_of(mirroringHwConfig_->session, [this, profile](const auto& entry) {
    const Mirroring::Session& session = *entry.second;
    return session.id() != Mirroring::Session::noId && SnifProfile(session.id() + 1) == profile &&
           session.targetIntf.size() > 1 && !smcd().status()->mirrorRecircPortMapHas(entry.first);
  });
  if (!lacking) {
    return std::nullopt;
  }
  if (isFapTypeSupported(duveStatus(), fapTypeJericho)) {
    return noRecircPortBesideJericho;
  }
  return isFapTypeSupported(duveStatus(), fapTypeJericho2) ? noRecircPortGranted : noRecircPortOnJericho3;
}

}  // namespace Hardware::Duve::Mivo
