/*
 * Turns finished read commands into the state held by the `ReadConfig` of their read-back.
 * `decodedCompletedRead`'s work starts from the command type, which selects a decoder;
 * `decodeWith` then finds the `ReadConfig` by the command's request number, runs the decoder and
 * counts the read as done. Bulk decoders go through the used rows of a DMA region, while the
 * others take values that the command already decoded from its reply. Several reads add to the
 * same profile record, so those decoders change a record's own fields and leave the rest.
 */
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
#include "platform/duve/SystemHeader.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("DuveMivoCmdRingSm");

/// Every VID index of the port has the profile that mirrors nothing.
constexpr U32 noTxMirroring = 0xFFFFFF;

// The command has to name a single valid core, because what is decoded is mostly stored by core.
U8 coreOf(const ReadCmd& cmd) {
  const LocalCoreId localCoreId = coreInfoToLocalCoreId(cmd.coreInfo());
  QEL_ASSERT_AS(localCoreId.valid(), "localCoreId.value() != LocalCoreId::null()");
  return static_cast<U8>(localCoreId.value());
}

/// The entries of a bulk read of one core that are not all zero, by index.
template <class Table>
std::map<U32, Table> usedEntries(const ReadConfig& config, const ReadCmd& cmd, const ReadRegion& region) {
  TRACE(9, "Read {} entries on {} for reqNum {}", region.count, cmd.coreInfo(), cmd.reqNum());
  std::map<U32, Table> result;
  for (U32 index = 0; index < region.count; ++index) {
    const std::span<U8> image = config.entry(region, index);
    // A row of zeros counts as unused and gets no key, so the decoders leave the config untouched
    // for it. With 32 rows of which row 5 alone has a bit set, the result is one entry under key
    // 5. The key is the profile, mirror code or port, depending on the table.
    if (std::ranges::any_of(image, [](U8 byte) { return byte != 0; })) {
      result.emplace(index, viewOf<Table>(cmd.chipType(), image));
    }
  }
  return result;
}

/// The interface at a FAP port of the core that was read. A place that no port holds is skipped, so that it hides
/// none of the ports after it.
Vorin::IntfId portAt(const ReadConfig& config, const ReadCmd& cmd, U32 port) {
  // The port number alone does not identify an interface; the lookup also needs the FAP and the
  // core that was read.
  const Vorin::IntfId intf =
      config.duveStatus().portMapToIntfId({config.fapId(), FapPortId(port), LocalCoreId(coreOf(cmd))});
  if (!intf) {
    TRACE(8, "Error parsing profile on fapPortId {}", port);
  }
  return intf;
}

/// Records a port's profile, and where the port sits.
template <class Info>
void storePortProfile(Qel::Map<Vorin::IntfId, Info>& infos, const ReadConfig& config, const ReadCmd& cmd, U32 port,
                      U32 profile) {
  Info info(portAt(config, cmd, port));
  if (!info.intfId) {
    return;
  }
  info.fapId = config.fapId();
  info.localCoreId = LocalCoreId(coreOf(cmd));
  info.localPortId = port;
  // The default `VidIndex` is index 0, the one index these reads cover. The record is built
  // afresh, so storing it replaces what the map held for the interface.
  info.mirrorProfileIs(VidIndex(), SnifProfile(profile));
  infos.is(info.intfId, info);
}

// Fetches the record, changes it and stores it back. The probability, the destination and the
// outlif come from three separate reads, so starting from the stored record keeps what an earlier
// one added, in whatever order they complete. The profile number is set each time, so it does not
// matter which is first.
template <class Change>
void changeMirrorCmd(ReadConfig& config, OnCore profile, const Change& change) {
  ActionCmdMirrorInfo info = config.actionCmdMirrorInfo(profile);
  info.mirrorProfile = SnifProfile(profile.number);
  change(info);
  config.actionCmdMirrorInfoIs(profile, info);
}

template <class Change>
void changeSflowCmd(ReadConfig& config, OnCore profile, const Change& change) {
  ActionCmdSflowInfo info = config.actionCmdSflowInfo(profile);
  change(info);
  config.actionCmdSflowInfoIs(profile, info);
}

template <class Change>
void changeActionCmd(ReadConfig& config, SnifType snifType, OnCore profile, const Change& change) {
  QEL_ASSERT_AS(snifType == snifTypeMirror_ || snifType == snifTypeSample_, "false",
                "Unhandled SnifType: " << snifType);
  // After the assertion, a type that is not mirror can only be sample. The two records live apart,
  // so mirror profile 3 and sample profile 3 of one core do not meet.
  snifType == snifTypeMirror_ ? changeMirrorCmd(config, profile, change) : changeSflowCmd(config, profile, change);
}

/// One decoder for each kind of read, named after its command type. Each decodes what one core holds.
struct Decoders {
  void doReadIhbSnifActProfile(const IhbSnifActProfileReadCmd& cmd) const {
    const U8 core = coreOf(cmd);
    for (const auto& [profile, entry] :
         usedEntries<IhbSnifActProfile>(config, cmd, config.ihbSnifActProfileRegion(core))) {
      const U32 prob = entry.samplingProbability();
      TRACE(8, "profile {} has nonzero prop {}", profile, prob);
      changeActionCmd(config, cmd.snifType, {core, profile}, [&](MivoActionCmdInfo& info) { info.prob = prob; });
    }
  }

  void doReadSnifActionTable(const SnifActionTableReadCmd& cmd) const {
    const U8 core = coreOf(cmd);
    const FapType fapType = config.duveStatus().fapType(config.fapId());
    for (const auto& [profile, entry] : usedEntries<SnifActionTable>(config, cmd, config.snifActionTableRegion(core))) {
      // A row can be in use through its other fields and still have no destination; then its
      // traffic class and drop precedence are not recorded either.
      if (entry.destination() == 0) {
        continue;
      }
      TRACE(8, "Mirror Profile {} has nonzero dest {}", profile, entry.destination());
      changeActionCmd(config, cmd.snifType, {core, profile}, [&, &action = entry](MivoActionCmdInfo& info) {
        // How the raw destination is encoded depends on the FAP's type, hence the lookup before
        // the loop.
        info.destinationId = DestinationId::decodeSnoopMirrDestId(fapType, action.destination());
        // Traffic class and drop precedence are taken for mirror profiles alone. The values are
        // stored even when their overwrite flags are 0; the enables tell whether they apply.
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
    const U8 core = coreOf(cmd);
    for (const auto& [profile, entry] :
         usedEntries<SnifSysHeaderInfoTable>(config, cmd, config.itppSniffSysHeaderInfoRegion(core))) {
      // A copy that keeps its system headers has them in the first generation's layout while the system holds such a
      // chip, and the outlif with them. Each form's field is read whole.
      const U64 outlif = entry.sniffAppendMode() ? entry.newSystemHeader().bits(NewSystemHeader::mcidOrOutlifBit,
                                                                                NewSystemHeader::mcidOrOutlifBits)
                         : isJerichoMode(config.duveStatus()) ? entry.jMcidOrOutlif()
                                                              : entry.mcidOrMcrepidxOrOutlif();
      // A row may be nonzero through other fields, so the outlif is tested by itself and a zero
      // one leaves the record as it was.
      if (outlif != 0) {
        TRACE(8, "profile {} has nonzero outlif {}", profile, outlif);
        changeMirrorCmd(config, {core, profile},
                        [&](MivoActionCmdInfo& info) { info.outlifValue = static_cast<U32>(outlif); });
      }
    }
  }

  void doReadIppdMirrorCodeToCmd(const IppdMirrorCodeToCmdReadCmd& cmd) const {
    const U8 core = coreOf(cmd);
    for (const auto& [code, entry] :
         usedEntries<IppdMirrorCodeToCmd>(config, cmd, config.ippdMirrorCodeToCmdRegion(core))) {
      TRACE(8, "mirror code {} has command {} on core {}", code, entry.mirrorCommand(), core);
      // The key includes the core, as each core is read separately and may map the same code to
      // another command.
      config.mirrorCodeCommandIs({core, code}, entry.mirrorCommand());
    }
  }

  void doReadIppdStatSampleCodeToCmd(const IppdStatSampleCodeToCmdReadCmd& cmd) const {
    TRACE(9, "IppdStatSampleCodeToCmd Read cmd {} for code {} for reqNum {}", cmd.statisticsCmd, cmd.statisticsCode,
          cmd.reqNum());
    // Stored even when the command is 0, unlike the rows of a bulk read, where an all-zero row is
    // passed over.
    config.statSampleCommandIs({coreOf(cmd), cmd.statisticsCode}, cmd.statisticsCmd);
  }

  void doReadIppePinfoLlr(const IppePinfoLlrReadCmd& cmd) const {
    for (const auto& [port, entry] : usedEntries<IppePinfoLlr>(config, cmd, config.ippePinfoLlrRegion(coreOf(cmd)))) {
      if (const Vorin::IntfId intf = portAt(config, cmd, port)) {
        TRACE(8, "fapPortId {} has statistics code {}", port, entry.defaultActionStatisticsCode());
        config.portStatisticsCodeIs(intf, entry.defaultActionStatisticsCode());
      }
    }
  }

  void doReadIhpLlMirrorProfile(const IhpLlMirrorProfileReadCmd& cmd) const {
    for (const auto& [port, entry] :
         usedEntries<IhpLlMirrorProfile>(config, cmd, config.ihpLlMirrorProfileRegion(coreOf(cmd)))) {
      TRACE(8, "fapPortId {} has nonzero profile: {}", port, entry.llMirrorProfile());
      storePortProfile(config.rxPortMirrorInfo, config, cmd, port, entry.llMirrorProfile());
    }
  }

  /// The TX profile of the port's VLAN index 0. Which mirror code it stands for is the core's mapping register's.
  void doReadTxLlMirrorProfile(const TxLlMirrorProfileReadCmd& cmd) const {
    for (const auto& [port, entry] :
         usedEntries<TxLlMirrorProfile>(config, cmd, config.txLlMirrorProfileRegion(coreOf(cmd)))) {
      const U32 profiles = entry.outPortMirrorProfile();
      // The whole word is compared, so a port is skipped here when none of its VLAN indexes
      // mirrors.
      if (profiles == noTxMirroring) {
        continue;
      }
      TRACE(8, "fapPortId {} has nonzero profile: {}", port, profiles);
      // The word packs one profile per VLAN index, and the remainder keeps the lowest, that of
      // index 0. Were the count 8, 0xFFFFFA would give 2.
      storePortProfile(config.txPortMirrorInfo, config, cmd, port, profiles % txMirrorProfileCount);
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
    // Stored without a core, so a later read for the same read-back replaces it.
    config.ireIntfBaseAddrInfoIs({cmd.interfaceEgqPri0BaseAddr, cmd.interfaceEgqPri1BaseAddr});
  }

  /// A read that failed counts as done, with zeros.
  template <class Value>
  static std::map<U8, Value> ofEveryTxProfile(std::map<U8, Value> values) {
    for (U8 id = 0; id < txMirrorProfileCount; ++id) {
      // `try_emplace` leaves an id that was read as it is and adds a zero for one that is absent.
      // The map is a copy, so the command keeps its own.
      values.try_emplace(id);
    }
    return values;
  }

  // Being a reference, it lets the decoders change the config although they are const.
  ReadConfig& config;
};

template <class Cmd>
U16 decodeWith(void (Decoders::*decoder)(const Cmd&) const, const DuveMivoCmdRingSm& cmdRingSm,
               const DuveMivoSchanCmd& cmd) {
  // Rebuilds the decoder's name from the command type: `readIppePinfoLlr` loses its first letter
  // and is traced as `doReadIppePinfoLlr`.
  TRACE(3, "doR{}", enumName(cmd.cmdType()).substr(1));
  // The cast yields null if the command's class does not match the decoder chosen by its type.
  const auto* readCmd = dynamic_cast<const Cmd*>(&cmd);
  QEL_ASSERT(readCmd, "Invalid schan command");
  const auto readCfg = cmdRingSm.cmdRingHelper()->readConfig(readCmd->reqNum());
  QEL_ASSERT(readCfg, "No ReadConfig for reqNum " << readCmd->reqNum());

  (Decoders{*readCfg}.*decoder)(*readCmd);

  // The count drops after decoding, so once it reaches 0 the results of all queued reads of this
  // type are in the config. A missing count is treated as 0, and the assertion stops 0 from
  // wrapping to 255 in the `U8`.
  const U8 cmdCount = readCfg->readQueue(cmd.cmdType()).value_or(0);
  QEL_ASSERT(cmdCount, "Unexpected " << cmd.cmdType() << " completion");
  readCfg->readQueueIs(cmd.cmdType(), static_cast<U8>(cmdCount - 1));
  return readCmd->reqNum();
}

}  // namespace

U16 decodeCompletedRead(const DuveMivoCmdRingSm& cmdRingSm, const DuveMivoSchanCmd& cmd) {
  using enum CmdType;
  // Generic because the decoders' pointer types differ; `decodeWith` deduces the command class
  // from the pointer it is given.
  const auto decode = [&](auto decoder) { return decodeWith(decoder, cmdRingSm, cmd); };
  switch (cmd.cmdType()) {
    case readIhbSnifActProfile: return decode(&Decoders::doReadIhbSnifActProfile);
    case readIhpLlMirrorProfile: return decode(&Decoders::doReadIhpLlMirrorProfile);
    case readIppdMirrorCodeToCmd: return decode(&Decoders::doReadIppdMirrorCodeToCmd);
    case readIppdStatSampleCodeToCmd: return decode(&Decoders::doReadIppdStatSampleCodeToCmd);
    case readIppePinfoLlr: return decode(&Decoders::doReadIppePinfoLlr);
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
