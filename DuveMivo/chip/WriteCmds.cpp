#include "DuveMivo/chip/WriteCmds.h"

#include "DuveMivo/chip/WriteCmd.h"
#include "DuveMivo/registers/Epni.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ippd.h"
#include "DuveMivo/registers/PortMac.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

using enum CmdType;
using SchanAccel::Fapmask;

constexpr auto jericho2Only = fapMaskTypesListJericho2;

/// The chip compares a random number with this; it cannot sample more rarely than once in half its full scale.
U32 samplingProbability(ChipType chipType, U32 oneIn) {
  const U32 fullScale = snoopMirrorProbability100(chipTypeToFapType(chipType));
  if (oneIn == 0) {
    return 0;
  }
  if (oneIn >= fullScale / 2) {
    return 1;
  }
  if (oneIn == 1) {
    return fullScale;
  }
  const U32 quotient = fullScale / oneIn;
  return fullScale % oneIn >= quotient ? quotient : quotient - 1;
}

/// An action that copies every packet and recycles it under the number of its profile.
void enableTxMirrorAction(TxMirrorAction& actions, U32 profile, bool isJericho3, bool appendFtmh) {
  actions.mirrActionValidByIdIs(profile, 1);
  if (isJericho3) {
    actions.mirrProbabilityByIdxIs(profile, 0);
  } else {
    actions.mirrProbabilityByIdIs(profile, ~U32{0});
  }
  actions.mirrAppendOriginalFtmhByIdIs(profile, appendFtmh);
  actions.mirrPriorityByIdIs(profile, 1);
  actions.mirrRecycleCmdByIdIs(profile, static_cast<U8>(profile));
}

void fillTxMirrorActions(TxMirrorAction& actions, const MirrorProfileSet& txGreSessions) {
  const FapType fapType = chipTypeToFapType(actions.chipType());
  QEL_ASSERT(fapType == fapTypeJericho2 || fapType == fapTypeJericho3, "Unknown fapType " << fapType);
  const bool isJericho3 = fapType == fapTypeJericho3;
  for (U32 profile = firstSessionTxProfileId; profile <= lastSessionTxProfileId; ++profile) {
    enableTxMirrorAction(actions, profile, isJericho3, isJericho3 || txGreSessions.profileIdHas(SnifProfile(profile)));
  }
  // Of profiles 0 and 7, one crops the copies of egress sFlow and the other stays invalid.
  const U32 egressSflowProfile = isJericho3 ? 7 : 0;
  enableTxMirrorAction(actions, egressSflowProfile, isJericho3, true);
  actions.mirrCropPacketByIdIs(egressSflowProfile, 1);
}

void fillSniffToMirrorActions(CfgMapSniffToMirrorAction& map, const TxMirrorInfo* txMirrorInfo,
                              const EpmfMirrorInfo* epmfMirrorInfo) {
  map.epmfSnifProfileIs(EpmfMirrorProfile::null, nullTxProfileId);
  if (!txMirrorInfo || !epmfMirrorInfo) {
    for (U8 profile = 1; profile <= EpmfMirrorProfile::max; ++profile) {
      map.epmfSnifProfileIs(profile, profile);
    }
    return;
  }
  for (const auto& [name, session] : epmfMirrorInfo->epmfMirrorSessionInfo) {
    QEL_ASSERT_AS(!epmfMirrorInfo->freeEpmfProfileIdHas(session->epmfProfileId()),
                  "!epmfMirrorInfo()->freeEpmfProfileIdHas( iter->epmfProfileId() )");
    const auto txSession = txMirrorInfo->txMirrorSessionInfo(name);
    QEL_ASSERT_AS(txSession, "txMirrorInfo()->txMirrorSessionInfoHas( iter->name() )");
    map.epmfSnifProfileIs(session->epmfProfileId(), static_cast<U8>(txSession->txProfileId()));
  }
  for (const U8 profile : epmfMirrorInfo->freeEpmfProfileId) {
    map.epmfSnifProfileIs(profile, profile);
  }
}

/// An entry holds the profile of one port, or on some chips those of four, the lowest port's first.
struct IppeLlrPtcTableWriteCmd {
  static constexpr U32 profileBits = 4;
  static constexpr auto profile = Jericho2LlrPtcCsProfile::vxlanStrip;

  static U32 portsPerEntry(const IppeLlrPtcTable& table) { return table.llrPtcProfileLen() / profileBits; }

  std::optional<U32> entryOn(const IppeLlrPtcTable& table, const FapRevision& fapRev) const {
    if (!Jericho2LlrPtcCsProfile::exists(fapRev, profile)) {
      TRACE_TO(cmdRingTrace, 3, "Not supported for chipType {}", fapRev.chipType());
      return std::nullopt;
    }
    return fapPortId / portsPerEntry(table);
  }

  void operator()(IppeLlrPtcTable& table, const FapRevision& fapRev, U8 coreId) const {
    const U32 ports = portsPerEntry(table);
    U32 profiles = 0;
    for (U32 place = 0; place < ports; ++place) {
      const PortMap port{fapId, FapPortId(fapPortId / ports * ports + place), LocalCoreId(coreId)};
      const auto tapPort = mivoStatus->tapPort(duveStatus->portMapToIntfId(port));
      if (tapAggOn && tapPort && tapPort->vxlanStrip()) {
        profiles |= U32{Jericho2LlrPtcCsProfile::hwValue(fapRev, profile)} << (profileBits * place);
      }
    }
    table.llrPtcProfileIs(static_cast<U16>(profiles));
  }

  StatusPtr duveStatus;
  Pelto::Ptr<const MivoStatus> mivoStatus;
  FapId fapId;
  U32 fapPortId;
  bool tapAggOn;
};

struct MirrQpToChannelMapWriteCmd {
  std::optional<U32> entryOn(const MirrQpToChannelMap& table, const FapRevision&) const {
    return offset < table.entries() ? std::optional<U32>(offset) : std::nullopt;
  }
  void operator()(MirrQpToChannelMap& table) const { table.channelIs(static_cast<U8>(recyclingChannelId)); }

  U16 offset;
  U16 recyclingChannelId;
};

struct SnoopCodeToCmdWriteCmd {
  void trace(const FapRevision& fapRev, U8 coreId) const {
    TRACE_TO(cmdRingTrace, 8, "chipType: {}, coreId: {}, snoopCode: {}, snoopCmd: {}", fapRev.chipType(), coreId,
             snoopCode, snoopCmd);
  }
  void operator()(SnoopCodeToCmd& table) const { table.snoopCommandIs(static_cast<U8>(snoopCmd)); }

  U16 snoopCode;
  U32 snoopCmd;
};

}  // namespace

CmdPtr cdmacRsvMaskWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 nifPort, U32 mask) {
  return writeCmd<CdmacRsvMask>(
      faps, status,
      {.className = "CdmacRsvMaskWriteCmd", .cmdType = writeCdmacRsvMask, .faps = jericho2Only, .identifier = nifPort},
      [mask](CdmacRsvMask& reg) { reg.maskIs(mask); });
}

CmdPtr clportMacRsvMaskWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 nifPort, U32 mask) {
  return writeCmd<ClportMacRsvMask>(
      faps, status, {.className = "ClportMacRsvMaskWriteCmd", .cmdType = writeClportMacRsvMask, .identifier = nifPort},
      [mask](ClportMacRsvMask& reg) { reg.maskIs(mask); });
}

CmdPtr cdmacRxMaxSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 nifPort, U16 rxMaxSize) {
  return writeCmd<CdmacRxMaxSize>(faps, status,
                                  {.className = "CdmacRxMaxSizeWriteCmd",
                                   .cmdType = writeCdmacRxMaxSize,
                                   .faps = jericho2Only,
                                   .identifier = nifPort},
                                  [rxMaxSize](CdmacRxMaxSize& reg) { reg.rxMaxSizeIs(rxMaxSize); });
}

CmdPtr clmacRxMaxSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 nifPort, U16 rxMaxSize) {
  return writeCmd<ClmacRxMaxSize>(
      faps, status, {.className = "ClmacRxMaxSizeWriteCmd", .cmdType = writeClmacRxMaxSize, .identifier = nifPort},
      [rxMaxSize](ClmacRxMaxSize& reg) { reg.rxMaxSizeIs(rxMaxSize); });
}

CmdPtr ippeLlrPtcTableWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                      Pelto::Ptr<const MivoStatus> mivoStatus, FapId fapId, U32 fapPortId,
                                      bool tapAggOn) {
  return writeCmd<IppeLlrPtcTable>(faps, status,
                                   {.className = "IppeLlrPtcTableWriteCmd", .cmdType = writeIppeLlrPtcTable},
                                   IppeLlrPtcTableWriteCmd{status, std::move(mivoStatus), fapId, fapPortId, tapAggOn});
}

CmdPtr ihpLlMirrorProfileWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, SnifProfile mirrorProfile,
                                         U16 offset) {
  return writeCmd<IhpLlMirrorProfile>(
      faps, status, {.className = "IhpLlMirrorProfileWriteCmd", .cmdType = writeIhpLlMirrorProfile, .entry = offset},
      [mirrorProfile](IhpLlMirrorProfile& table) { table.llMirrorProfileIs(mirrorProfile); });
}

U32 txMirrorProfilesImage(const TxPortMirrorInfo& txPortMirrorInfo) {
  U32 profiles = 0;
  for (const auto& [vid, profile] : txPortMirrorInfo.mirrorProfile) {
    profiles |= U32{profile.value()} << (txMirrorProfileBits * vid.value());
  }
  return profiles;
}

CmdPtr txLlMirrorProfileWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 localPortId, U32 profiles) {
  return writeCmd<TxLlMirrorProfile>(
      faps, status, {.className = "TxLlMirrorProfileWriteCmd", .cmdType = writeTxLlMirrorProfile, .entry = localPortId},
      [profiles](TxLlMirrorProfile& table) { table.outPortMirrorProfileIs(profiles); });
}

CmdPtr ihbSnifActProfileWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, SnifType snifType,
                                        SnifProfile snifProfile, U32 prob) {
  return writeCmd<IhbSnifActProfile>(
      faps, status,
      {.className = "IhbSnifActProfileWriteCmd",
       .cmdType = writeIhbSnifActProfile,
       .coreInfo = allCores,
       .variant = snifType,
       .entry = snifProfile},
      [prob](IhbSnifActProfile& table) { table.samplingProbabilityIs(samplingProbability(table.chipType(), prob)); });
}

CmdPtr ippdStatSampleCodeToCmdWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U16 statisticsCode,
                                              U8 cmd) {
  return writeCmd<IppdStatSampleCodeToCmd>(faps, status,
                                           {.className = "IppdStatSampleCodeToCmdWriteCmd",
                                            .cmdType = writeIppdStatSampleCodeToCmd,
                                            .coreInfo = allCores,
                                            .entry = statisticsCode},
                                           [cmd](IppdStatSampleCodeToCmd& table) { table.statSamplingCommandIs(cmd); });
}

CmdPtr ippdMirrorCodeToCmdWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 mirrorCode,
                                          SnifProfile mirrorProfile) {
  return writeCmd<IppdMirrorCodeToCmd>(
      faps, status,
      {.className = "IppdMirrorCodeToCmdWriteCmd",
       .cmdType = writeIppdMirrorCodeToCmd,
       .coreInfo = allCores,
       .entry = mirrorCode},
      [mirrorProfile](IppdMirrorCodeToCmd& table) { table.mirrorCommandIs(mirrorProfile); });
}

CmdPtr snoopCodeToCmdWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U16 snoopCode, U32 snoopCmd) {
  return writeCmd<SnoopCodeToCmd>(faps, status,
                                  {.className = "SnoopCodeToCmdWriteCmd", .coreInfo = allCores, .entry = snoopCode},
                                  SnoopCodeToCmdWriteCmd{snoopCode, snoopCmd});
}

CmdPtr txMirrorActionWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                     const MirrorProfileSet& txGreSessions) {
  return writeCmd<TxMirrorAction>(
      faps, status, {.className = "TxMirrorActionWriteCmd", .cmdType = writeTxMirrorAction, .coreInfo = allCores},
      [txGreSessions](TxMirrorAction& reg) { fillTxMirrorActions(reg, txGreSessions); });
}

CmdPtr mirrQpToChannelMapWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U16 offset,
                                         U16 recyclingChannelId) {
  return writeCmd<MirrQpToChannelMap>(faps, status,
                                      {.className = "MirrQpToChannelMapWriteCmd",
                                       .cmdType = writeMirrQpToChannelMap,
                                       .faps = jericho2Only,
                                       .coreInfo = allCores},
                                      MirrQpToChannelMapWriteCmd{offset, recyclingChannelId});
}

CmdPtr txMirrorProfileMappingWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                             const TxMirrorProfileMap& txMirrorProfileMap) {
  // The free profiles stay 0.
  const auto fill = [txMap = txMirrorProfileMap](TxMirrorProfileMapping& reg) {
    for (const auto& [txProfileId, sniffProfile] : txMap.txProfileIdToSniffProfile) {
      QEL_ASSERT_AS(!txMap.freeTxProfileIdHas(txProfileId), "!txMap.freeTxProfileIdHas( txProfileId )",
                    "TX profile to program is unavailable: " << txProfileId);
      reg.txProfileGlobalIdMappingIs(txProfileId, sniffProfile);
    }
  };
  return writeCmd<TxMirrorProfileMapping>(
      faps, status,
      {.className = "TxMirrorProfileMappingWriteCmd", .cmdType = writeTxMirrorProfileMapping, .coreInfo = allCores},
      fill);
}

CmdPtr cfgMapSniffToMirrorActionWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                Pelto::Ptr<const TxMirrorInfo> txMirrorInfo,
                                                Pelto::Ptr<const EpmfMirrorInfo> epmfMirrorInfo) {
  return writeCmd<CfgMapSniffToMirrorAction>(faps, status,
                                             {.className = "CfgMapSniffToMirrorActionWriteCmd",
                                              .cmdType = writeCfgMapSniffToMirrorAction,
                                              .faps = jericho2Only,
                                              .coreInfo = allCores},
                                             [txMirrorInfo, epmfMirrorInfo](CfgMapSniffToMirrorAction& reg) {
                                               fillSniffToMirrorActions(reg, txMirrorInfo.get(), epmfMirrorInfo.get());
                                             });
}

CmdPtr cfgMirrorActionNullProfileWriteCmdFactory(const Fapmask& faps, const StatusPtr& status) {
  return writeCmd<CfgMirrorActionNullProfile>(
      faps, status, {.className = "CfgMirrorActionNullProfileWriteCmd", .faps = jericho2Only, .coreInfo = allCores},
      [](CfgMirrorActionNullProfile& reg) { reg.cfgMirrorActionNullProfileIs(nullTxProfileId); });
}

CmdPtr cfgStackMirrorActionProfileWriteCmdFactory(const Fapmask& faps, const StatusPtr& status) {
  return writeCmd<CfgStackMirrorActionProfile>(
      faps, status, {.className = "CfgStackMirrorActionProfileWriteCmd", .coreInfo = allCores},
      [](CfgStackMirrorActionProfile& reg) { reg.cfgStackMirrorActionProfileIs(0); });
}

CmdPtr cfgMapStackActionProfileIdxWriteCmdFactory(const Fapmask& faps, const StatusPtr& status) {
  return writeCmd<CfgMapStackActionProfileIdx>(
      faps, status, {.className = "CfgMapStackActionProfileIdxWriteCmd", .coreInfo = allCores},
      [](CfgMapStackActionProfileIdx& reg) {
        reg.cfgMapStackActionProfileIdxTrap1Is(0);
        reg.cfgMapStackActionProfileIdxTrap2Is(0);
        reg.cfgMapStackActionProfileIdxMirrorIs(2);
      });
}

}  // namespace Hardware::Duve::Mivo
