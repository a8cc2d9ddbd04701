#include "DuveMivo/sflow/SflowSchanCmdTypes.h"

#include <set>

#include "DuveMivo/chip/EsemCmds.h"
#include "DuveMivo/chip/WriteCmd.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Mdb.h"
#include "platform/entities/DuveStatus.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowSchanCmdTypes");

using SchanAccel::Fapmask;
using Message = SchanAccel::schan_xmsg_user_;

constexpr VoveDed::PhysicalTableId eoamTableBcm88859 = 35;
constexpr VoveDed::PhysicalTableId eoamTableJericho2 = 36;
constexpr VoveDed::PhysicalTableId eoamTableJericho3 = 47;
/// The family whose encoding the ESEM keys carry.
constexpr FapType keyFapType = fapTypeJericho2;

const EsemCmdDescriptor srcDescriptor{.trace = &fileTraceHandle,
                                      .fillName = "SflowEsemSrcDbWriteCmd::pemFillSchanCmdlet",
                                      .faps = fapMaskTypesListJericho2Jericho3,
                                      .keyLabels = {"SysPortKey", nullptr},
                                      .resultLabels = {"snmpIfIndex", "snmpIfFormat"}};
const EsemCmdDescriptor destDescriptor{.trace = &fileTraceHandle,
                                       .fillName = "SflowEsemDestDbWriteCmd::pemFillSchanCmdlet",
                                       .faps = fapMaskTypesListJericho2Jericho3,
                                       .keyLabels = {"DestinationKey", nullptr},
                                       .resultLabels = {"snmpIfIndex", "snmpIfFormat"}};

/// The insert, delete or lookup of one egress OAM LIF entry.
class EgrOamLifDbCmd final : public VoveDed::EmTableSchanCmdlet {
 public:
  EgrOamLifDbCmd(const Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus, VoveDed::PhysicalTableId tableId,
                 U8 oamKeyPrefix, U32 oamKeyBase, MivoEmDbsCmdCode emCommand, const EgressOamCounter& counter)
      : EmTableSchanCmdlet(fapmask, std::move(duveStatus), tableId, allCores),
        oamKeyPrefix_(oamKeyPrefix),
        oamKeyBase_(oamKeyBase),
        emCommand_(emCommand),
        counter_(counter) {}

  FapMaskTypeList fapMaskTypesList() const override { return fapMaskTypesListJericho2Jericho3(); }
  bool deletesOnly() const override { return emCommand_ == emDbsDelete; }

  U32 duve_dwc_write(const FapRevision& fapRev) const override {
    // Asked as the command is sent: a command held meanwhile may find another chip under a FAP id, with another table.
    if (!VoveDed::Constants::fapRevMajorHasMdb(fapRev.revMajor()) ||
        EgressOamCounterConfig::sflowAccelEoamTableId(fapRev) != tableId()) {
      return 0;
    }
    return Message::exactMatchImageWord + EgressOamLifDb::tableWidth(fapRev.chipType(), 0);
  }

  void fillSchanCmdlet(Message* msg, const FapRevision& fapRev, U8) const override {
    const ChipType chipType = fapRev.chipType();
    // The Jericho2 family keeps the BCM88859_A2's table in the first layout, the others in the second.
    const U8 variant = fapRev.fapType() == fapTypeJericho3 || tableId() == eoamTableBcm88859 ? 0 : 1;
    *msg = {};
    EgressOamLifDb image(chipType, msg->from(Message::exactMatchImageWord).data(),
                         static_cast<U16>(EgressOamLifDb::tableWidth(chipType, variant) * SchanAccel::wordBytes), false,
                         variant);
    emTableInitAndFillCmd(&image, this, msg, SchanAccel::opcodeExactMatch, 0, 0, 0);
    constexpr U32 keyBaseMask = 0xFFFF;
    image.oamKeyBaseIs(oamKeyBase_ & keyBaseMask);
    image.oamKeyPrefixIs(0);
    image.counterInterfaceIs(counter_.counterIntf);
    image.oamCounterBaseIs(counter_.counterBase);
    image.commandIs(mdbEmDbsCmdCode(emCommand_));
    TRACE(8,
          "EgrOamLifDbCmd::fillSchanCmdlet, chipType: {}, oamKeyPrefix {} , oamKeyBase {} , fapId {}, cmdCode {}, "
          "counterBase {}, counterIntf {}",
          chipType, image.oamKeyPrefix(), image.oamKeyBase(), fapmask().firstFapId(), enumName(emCommand_),
          counter_.counterBase, counter_.counterIntf);
  }

 private:
  static const char* enumName(MivoEmDbsCmdCode code) {
    return code == emDbsInsert ? "emDbsInsert" : code == emDbsDelete ? "emDbsDelete" : "emDbsLookup";
  }

  U8 oamKeyPrefix_;
  U32 oamKeyBase_;
  MivoEmDbsCmdCode emCommand_;
  EgressOamCounter counter_;
};

EsemResult resultOf(const SflowEsemValue& value) { return {.interface = value.ifIndex(), .format = value.ifFormat()}; }

}  // namespace

Pelto::Ptr<DuveMivoSchanCmd> cfgPemEsemDefaultResultProfileWriteCmdFactory(const Fapmask& fapmask,
                                                                           const Pelto::Ptr<const Status>& duveStatus,
                                                                           const PemResultProfileInfo& pemResultInfo) {
  return writeCmd<CfgPemEsemDefaultResultProfile>(
      fapmask, duveStatus,
      {.className = "CfgPemEsemDefaultResultProfileWriteCmd", .faps = fapMaskTypesListJericho2, .coreInfo = allCores},
      [pemResultInfo](CfgPemEsemDefaultResultProfile& reg) {
        reg.cfgPemEsemDefaultResultProfile1Is(pemResultInfo.defaultResultProfile1);
        reg.cfgPemEsemDefaultResultProfile2Is(pemResultInfo.defaultResultProfile2);
      });
}

Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbWriteCmdFactory(const Fapmask& fapmask,
                                                       const Pelto::Ptr<const Status>& duveStatus,
                                                       VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                       U32 oamKeyBase, const EgressOamCounter& egrOamCounter) {
  return std::make_shared<EgrOamLifDbCmd>(fapmask, duveStatus, tableId, oamKeyPrefix, oamKeyBase, emDbsInsert,
                                          egrOamCounter);
}

Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbDeleteCmdFactory(const Fapmask& fapmask,
                                                        const Pelto::Ptr<const Status>& duveStatus,
                                                        VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                        U32 oamKeyBase) {
  return std::make_shared<EgrOamLifDbCmd>(fapmask, duveStatus, tableId, oamKeyPrefix, oamKeyBase, emDbsDelete,
                                          EgressOamCounter());
}

Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbReadCmdFactory(const Fapmask& fapmask,
                                                      const Pelto::Ptr<const Status>& duveStatus,
                                                      VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                      U32 oamKeyBase) {
  return std::make_shared<EgrOamLifDbCmd>(fapmask, duveStatus, tableId, oamKeyPrefix, oamKeyBase, emDbsLookup,
                                          EgressOamCounter());
}

std::array<U32, 2> destinationsAtSysPort(U16 sysPort) {
  DestinationId portOrLag;
  portOrLag.decodeSysPortAggr(keyFapType, sysPort);
  return {DestinationId(DestinationId::idTypeFlow, sysPort).encodedDestId(keyFapType),
          portOrLag.encodedDestId(keyFapType)};
}

void SflowEsemConfig::writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const {
  TRACE(8, "SflowEsemConfig::writeAllHw Key: {} esemValue: {}", esemKey, esemValue);
  const auto batch = SchanAccel::schanCmdsFactory();
  if (esemKey.type == ingress || esemKey.type == both) {
    batch->cmdEnq(esemSrcWriteCmdFactory(
        Fapmask::allFaps(), duveStatus, srcDescriptor,
        {.systemPort = esemKey.sysPort(), .globInLif = esemKey.sysInLif, .result = resultOf(esemValue)}, emCommand));
  }
  if (esemKey.type == egress || esemKey.type == both) {
    batch->cmdEnq(esemDestWriteCmdFactory(Fapmask::allFaps(), duveStatus, destDescriptor,
                                          {.destination = esemKey.destination, .result = resultOf(esemValue)},
                                          emCommand));
  }
  cmdBatchEnqHelper(writeCmdRingConfig, batch);
}

std::optional<VoveDed::PhysicalTableId> EgressOamCounterConfig::sflowAccelEoamTableId(const FapRevision& fapRev) {
  switch (fapRev.revMajor()) {
    case 6:
    case 7:
    case 8:
    case 10: return eoamTableJericho2;
    case 9: return eoamTableBcm88859;
    case 11: return eoamTableJericho3;
    default: return std::nullopt;
  }
}

void EgressOamCounterConfig::writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig,
                                        MivoEmDbsCmdCode cmdType) const {
  const U32 keyBase = oamKeyBaseTag + (configInfo.sysPhyPort & 0xFFFF);
  TRACE(8, "EgressOamCounterConfig::writeAllHw oamKeyPrefix: {} oamKeyBase: {}", oamKeyPrefix, keyBase);
  if (cmdType != emDbsInsert && cmdType != emDbsDelete) {
    TRACE(0, "EgressOamCounterConfig::writeAllHw CmdType Not found");
    return;
  }
  // Chips of both families may share a system, each with its own table. Each table's command goes to all FAPs, and
  // which of them take it is settled as it is sent, by their revisions then.
  std::set<VoveDed::PhysicalTableId> tableIds;
  for (const auto& [fapRev, fapmask] : duveStatus->fapRevisionFapmask) {
    if (const auto tableId = sflowAccelEoamTableId(fapRev)) {
      tableIds.insert(*tableId);
    } else {
      TRACE(5, "EgressOamCounterConfig::writeAllHw no egress OAM table on {}", fapRev.chipType());
    }
  }
  if (tableIds.empty()) {
    TRACE(5, "Eoem tableId is invalid");
    return;
  }
  const auto batch = SchanAccel::schanCmdsFactory();
  for (const VoveDed::PhysicalTableId tableId : tableIds) {
    if (cmdType == emDbsInsert) {
      const EgressOamCounter counter{Qel::UBits<2>(0), Qel::UBits<20>(configInfo.counterBase)};
      batch->cmdEnq(
          egrOamLifDbWriteCmdFactory(Fapmask::allFaps(), duveStatus, tableId, oamKeyPrefix, keyBase, counter));
    } else {
      batch->cmdEnq(egrOamLifDbDeleteCmdFactory(Fapmask::allFaps(), duveStatus, tableId, oamKeyPrefix, keyBase));
    }
  }
  TRACE(8, "EgressOamCounterConfig::writeAllHw oamKeyPrefix: {} oamKeyBase: {}", oamKeyPrefix, keyBase);
  cmdBatchEnqHelper(writeCmdRingConfig, batch);
}

void SflowHwInitConfig::writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const {
  TRACE(8, "SflowHwInitConfig::writeAllHw");
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(cfgPemEsemDefaultResultProfileWriteCmdFactory(Fapmask::allFaps(), duveStatus, sflowProfiles));
  cmdBatchEnqHelper(writeCmdRingConfig, batch);
}

}  // namespace Hardware::Duve::Mivo
