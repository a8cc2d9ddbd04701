#include "DuveMivo/chip/ReadCompletion.h"

#include <algorithm>

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoCmdRingSm.h"
#include "DuveMivo/chip/ReadConfig.h"
#include "DuveMivo/registers/Cgm.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ippd.h"
#include "DuveMivo/registers/Itpp.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("DuveMivoCmdRingSm");

using Layout = CliShowConstants;

/// Where the out-LIF lies: in the whole header of an appending profile, and otherwise in the FTMH image of the Jericho2
/// layout.
constexpr int outlifOffsetInHeader = 380;
constexpr int outlifOffsetInFtmh = 12;
constexpr int outlifBits = 18;
/// Every VID index of the port has the profile that mirrors nothing.
constexpr U32 noTxMirroring = 0xFFFFFF;

/// The entries of a bulk read that are not all zero, by index.
template <class Table>
std::map<U32, Table> usedEntries(const ReadConfig& config, const ReadCmd& cmd, U32 offset, U32 count, U8 core = 0) {
  const ReadRegion region = ReadRegion::of<Table>(cmd.chipType(), offset, count, core);
  std::map<U32, Table> result;
  for (U32 index = 0; index < count; ++index) {
    const std::span<U8> image = config.entry(region, index);
    if (std::ranges::any_of(image, [](U8 byte) { return byte != 0; })) {
      result.emplace(index, viewOf<Table>(cmd.chipType(), image));
    }
  }
  return result;
}

template <class Table>
std::map<U32, Table> usedProfiles(const ReadConfig& config, const ReadCmd& cmd, U32 offset, U32 count) {
  TRACE(9, "Read {} entries for reqNum {}", count, cmd.reqNum());
  return usedEntries<Table>(config, cmd, offset, count);
}

U8 coreOf(const ReadCmd& cmd) {
  const LocalCoreId localCoreId = coreInfoToLocalCoreId(cmd.coreInfo());
  QEL_ASSERT_AS(localCoreId.valid(), "localCoreId.value() != LocalCoreId::null()");
  return static_cast<U8>(localCoreId.value());
}

template <class Table>
std::map<U32, Table> usedPorts(const ReadConfig& config, const ReadCmd& cmd, U32 offset, U32 count) {
  TRACE(9, "Read {} entries on {} for reqNum {}", count, cmd.coreInfo(), cmd.reqNum());
  return usedEntries<Table>(config, cmd, offset, count, coreOf(cmd));
}

/// Records a port's profile. A place that no port holds is skipped, so that it hides none of the ports after it.
template <class Info>
void storePortProfile(Qel::Map<Vorin::IntfId, Info>& infos, const ReadConfig& config, const ReadCmd& cmd, U32 port,
                      U32 profile) {
  Info info(config.duveStatus().portMapToIntfId({config.fapId(), FapPortId(port), LocalCoreId(coreOf(cmd))}));
  if (!info.intfId) {
    TRACE(8, "Error parsing profile on fapPortId {}", port);
    return;
  }
  info.mirrorProfileIs(VidIndex(), SnifProfile(profile));
  infos.is(info.intfId, info);
}

template <class Change>
void changeMirrorCmd(ReadConfig& config, U32 profile, const Change& change) {
  ActionCmdMirrorInfo info = config.actionCmdMirrorInfo(SnifProfile(profile));
  info.mirrorProfile = SnifProfile(profile);
  change(info);
  config.actionCmdMirrorInfoIs(info.mirrorProfile, info);
}

template <class Change>
void changeSflowCmd(ReadConfig& config, U32 profile, const Change& change) {
  ActionCmdSflowInfo info = config.actionCmdSflowInfo(SnifProfile(profile));
  change(info);
  config.actionCmdSflowInfoIs(SnifProfile(profile), info);
}

template <class Change>
void changeActionCmd(ReadConfig& config, SnifType snifType, U32 profile, const Change& change) {
  QEL_ASSERT_AS(snifType == snifTypeMirror_ || snifType == snifTypeSample_, "false",
                "Unhandled SnifType: " << snifType);
  snifType == snifTypeMirror_ ? changeMirrorCmd(config, profile, change) : changeSflowCmd(config, profile, change);
}

/// The sniff profile of the session that holds a TX mirror profile; 0 if none does.
U8 sniffProfileOf(const TxMirrorInfo* txMirrorInfo, U32 txProfileId) {
  U8 sniffProfile = 0;
  if (txMirrorInfo) {
    for (const auto& [name, session] : txMirrorInfo->txMirrorSessionInfo) {
      sniffProfile = session->txProfileId() == txProfileId ? session->sniffProfile() : sniffProfile;
    }
  }
  return sniffProfile;
}

/// One decoder for each kind of read, named after its command type.
struct Decoders {
  void doReadIhbSnifActProfile(const IhbSnifActProfileReadCmd& cmd) const {
    for (const auto& [profile, entry] :
         usedProfiles<IhbSnifActProfile>(config, cmd, Layout::ihbSnifActProfileOffset, cmd.numEntries)) {
      const U32 prob = entry.samplingProbability();
      TRACE(8, "profile {} has nonzero prop {}", profile, prob);
      changeActionCmd(config, cmd.snifType, profile, [&](MivoActionCmdInfo& info) { info.prob = prob; });
    }
  }

  void doReadSnifActionTable(const SnifActionTableReadCmd& cmd) const {
    const FapType fapType = config.duveStatus().fapType(config.fapId());
    for (const auto& [profile, entry] :
         usedProfiles<SnifActionTable>(config, cmd, Layout::snifActionTableOffset, cmd.numEntries)) {
      if (entry.destination() == 0) {
        continue;
      }
      TRACE(8, "Mirror Profile {} has nonzero dest {}", profile, entry.destination());
      changeActionCmd(config, cmd.snifType, profile, [&, &action = entry](MivoActionCmdInfo& info) {
        info.destinationId = DestinationId::decodeSnoopMirrDestId(fapType, action.destination());
        if (cmd.snifType == snifTypeMirror_) {
          info.tcValue = action.tc();
          info.tcEnable = action.tcOw() != 0;
          info.dpValue = action.dp();
          info.dpEnable = action.dpOw() != 0;
        }
      });
    }
  }

  void doReadItppSniffSysHeaderInfo(const SnifSysHeaderInfoTableReadCmd& cmd) const {
    for (const auto& [profile, entry] :
         usedProfiles<SnifSysHeaderInfoTable>(config, cmd, Layout::itppSniffSysHeaderInfoOffset, cmd.numEntries)) {
      // A copy that keeps its system headers has them in the first generation's layout while the system holds such a
      // chip, and the outlif with them.
      const U64 outlif = entry.sniffAppendMode() ? entry.newSystemHeader().bits(outlifOffsetInHeader, outlifBits)
                         : isJerichoMode(config.duveStatus())
                             ? entry.jMcidOrOutlif()
                             : entry.ftmhBaseData().bits(outlifOffsetInFtmh, outlifBits);
      if (outlif != 0) {
        TRACE(8, "profile {} has nonzero outlif {}", profile, outlif);
        changeMirrorCmd(config, profile, [&](MivoActionCmdInfo& info) { info.outlifValue = static_cast<U32>(outlif); });
      }
    }
  }

  void doReadIppdStatSampleCodeToCmd(const IppdStatSampleCodeToCmdReadCmd& cmd) const {
    TRACE(9, "IppdStatSampleCodeToCmd Read cmd {} for code {} for reqNum {}", cmd.statisticsCmd, cmd.statisticsCode,
          cmd.reqNum());
    changeSflowCmd(config, cmd.statisticsCmd, [&](ActionCmdSflowInfo& info) {
      info.statisticsCmd = cmd.statisticsCmd;
      info.statisticsCode = cmd.statisticsCode;
    });
  }

  void doReadIhpLlMirrorProfile(const IhpLlMirrorProfileReadCmd& cmd) const {
    for (const auto& [port, entry] :
         usedPorts<IhpLlMirrorProfile>(config, cmd, Layout::ihpLlMirrorProfileOffset, cmd.numEntries)) {
      TRACE(8, "fapPortId {} has nonzero profile: {}", port, entry.llMirrorProfile());
      storePortProfile(config.rxPortMirrorInfo, config, cmd, port, entry.llMirrorProfile());
    }
  }

  void doReadTxLlMirrorProfile(const TxLlMirrorProfileReadCmd& cmd) const {
    for (const auto& [port, entry] :
         usedPorts<TxLlMirrorProfile>(config, cmd, Layout::txLlMirrorProfileOffset, cmd.numEntries)) {
      const U32 profiles = entry.outPortMirrorProfile();
      if (profiles == noTxMirroring) {
        continue;
      }
      TRACE(8, "fapPortId {} has nonzero profile: {}", port, profiles);
      const U8 sniffProfile = sniffProfileOf(txMirrorInfo, profiles % txMirrorProfileCount);
      if (sniffProfile != 0) {
        storePortProfile(config.txPortMirrorInfo, config, cmd, port, sniffProfile);
      }
    }
  }

  void doReadTxMirrorAction(const TxMirrorActionReadCmd& cmd) const {
    TRACE(9, "Read {} entries for reqNum {}", txMirrorProfileCount, cmd.reqNum());
    config.txMirrorActionInfoIs(coreOf(cmd), {coreOf(cmd), ofEveryTxProfile(cmd.profileById)});
  }

  void doReadTxMirrorProfileMapping(const TxMirrorProfileMappingReadCmd& cmd) const {
    TRACE(9, "Read {} entries for reqNum {}", txMirrorProfileCount, cmd.reqNum());
    config.txMirrorProfileMappingInfoIs(coreOf(cmd), {coreOf(cmd), ofEveryTxProfile(cmd.txProfileGlobalIdMapping)});
  }

  void doReadIreIntfBaseAddrConfig(const IreIntfBaseAddrConfigReadCmd& cmd) const {
    TRACE(9, "Read {} entries on {} for reqNum {}", 1, cmd.coreInfo(), cmd.reqNum());
    config.ireIntfBaseAddrInfoIs({cmd.interfaceEgqPri0BaseAddr, cmd.interfaceEgqPri1BaseAddr});
  }

  /// A read that failed counts as done, with zeros.
  template <class Value>
  static std::map<U8, Value> ofEveryTxProfile(std::map<U8, Value> values) {
    for (U8 id = 0; id < txMirrorProfileCount; ++id) {
      values.try_emplace(id);
    }
    return values;
  }

  ReadConfig& config;
  const TxMirrorInfo* txMirrorInfo;
};

template <class Cmd>
U16 decodeWith(void (Decoders::*decoder)(const Cmd&) const, const DuveMivoCmdRingSm& cmdRingSm,
               const DuveMivoSchanCmd& cmd) {
  TRACE(3, "doR{}", enumName(cmd.cmdType()).substr(1));
  const auto* readCmd = dynamic_cast<const Cmd*>(&cmd);
  QEL_ASSERT(readCmd, "Invalid schan command");
  const auto readCfg = cmdRingSm.cmdRingHelper()->readConfig(readCmd->reqNum());
  QEL_ASSERT(readCfg, "No ReadConfig for reqNum " << readCmd->reqNum());

  (Decoders{*readCfg, cmdRingSm.txMirrorInfo().get()}.*decoder)(*readCmd);

  const U8 cmdCount = readCfg->readQueue(cmd.cmdType()).value_or(0);
  QEL_ASSERT(cmdCount, "Unexpected " << cmd.cmdType() << " completion");
  readCfg->readQueueIs(cmd.cmdType(), static_cast<U8>(cmdCount - 1));
  return readCmd->reqNum();
}

}  // namespace

U16 decodeCompletedRead(const DuveMivoCmdRingSm& cmdRingSm, const DuveMivoSchanCmd& cmd) {
  using enum CmdType;
  const auto decode = [&](auto decoder) { return decodeWith(decoder, cmdRingSm, cmd); };
  switch (cmd.cmdType()) {
    case readIhbSnifActProfile: return decode(&Decoders::doReadIhbSnifActProfile);
    case readIhpLlMirrorProfile: return decode(&Decoders::doReadIhpLlMirrorProfile);
    case readIppdStatSampleCodeToCmd: return decode(&Decoders::doReadIppdStatSampleCodeToCmd);
    case readIreIntfBaseAddrConfig: return decode(&Decoders::doReadIreIntfBaseAddrConfig);
    case readItppSniffSysHeaderInfo: return decode(&Decoders::doReadItppSniffSysHeaderInfo);
    case readSnifActionTable: return decode(&Decoders::doReadSnifActionTable);
    case readTxLlMirrorProfile: return decode(&Decoders::doReadTxLlMirrorProfile);
    case readTxMirrorAction: return decode(&Decoders::doReadTxMirrorAction);
    case readTxMirrorProfileMapping: return decode(&Decoders::doReadTxMirrorProfileMapping);
    default: Qel::assertionFailed("false", "Unsupported DuveMivo Read Command");
  }
}

}  // namespace Hardware::Duve::Mivo
