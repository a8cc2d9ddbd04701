#include "DuveMivo/chip/MivoTcamDbManagerSm.h"

#include "platform/duve/Fapmask.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/SharedHwShadow.h"
#include "platform/duve/tcam/VazaVivoInterface.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MivoTcamDbManagerSm");

namespace Hardware::Duve::Mivo {

QEL_DEFINE_TYPE(DbDataEntry);
QEL_DEFINE(DbData);

void DbHelper::clearTcamBankFap(SystemTcamId tcamId, U8 bank) {
  TRACE(8, "tcamId: {} bank: {}", tcamId, bank);
  sharedHwShadow_->clearBank(tcamId, bank);
}

void DbHelper::bankAllocationCallback(SystemTcamId, U8, VazaVivo::Database) { TRACE(8, ""); }

DbDataEntry::~DbDataEntry() { dbSmDel(); }

Pelto::Ptr<RuviVO::DbSm> DbDataEntry::dbSmIs(const RuviVO::DbSm::Inputs& inputs,
                                             const RuviVO::DbSm::Settings& settings) {
  dbSm.is(inputs)->settingsIs(settings);
  return dbSm();
}

MivoTcamDbManagerSm::MivoTcamDbManagerSm(Inputs inputs) : in_(std::move(inputs)) { handleInitialized(); }

MivoTcamDbManagerSm::~MivoTcamDbManagerSm() { RuviVO::VazaVivoInterface::tcamIface()->clear(); }

void MivoTcamDbManagerSm::handleInitialized() {
  TRACE(8, "");
  const auto tcamDbStatusInterface = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface();
  QEL_ASSERT(tcamDbStatusInterface->hwDuveStatus());
  QEL_ASSERT(tcamDbStatusInterface->pmfInfo());

  const auto tcamIface = RuviVO::VazaVivoInterface::tcamIface();
  tcamIface->sharedHwShadowIs(in_.sharedHwShadow);
  tcamIface->hwDuveStatusIs(in_.hwDuveStatus);
  tcamIface->cmdRingConfigIs(in_.writeCmdRingConfig);
}

void MivoTcamDbManagerSm::createDbSm(VazaVivo::Database dbType) {
  TRACE(8, "db: {}", dbType);
  if (in_.dbData->dbDataEntryHas(dbType)) {
    TRACE(9, "dbSm exists for db: {}", dbType);
    return;
  }
  const auto entry = in_.dbData->dbDataEntryIs(dbType);
  entry->dbSmIs({.dbHelper = std::make_shared<DbHelper>(in_.sharedHwShadow),
                 .dbBankMap = entry->banksPerDbIs(dbType),
                 .dbType = dbType,
                 .tcamRequestDir = in_.tcamRequestDir,
                 .tcamGrantStatus = in_.tcamGrantStatus,
                 .entryReq = in_.dbData->entryRequest(),
                 .entryRep = in_.dbData->entryReply()},
                {.nofEntriesReserved = 0, .numBanksLimit = 0, .listenToRequestVersion = true});
}

void MivoTcamDbManagerSm::removeDbSm(VazaVivo::Database dbType) {
  TRACE(8, "db: {}", dbType);
  if (const auto entry = in_.dbData->dbDataEntry(dbType)) {
    TRACE(9, "deleting dbSm for {}", dbType);
    entry->dbSmDel();
    in_.dbData->dbDataEntryDel(dbType);
  }
}

void MivoTcamDbManagerSm::insertFapTcams(const FapRevMajorList& fapRevMajorList) {
  for (const auto& [fapId, revision] : in_.hwDuveStatus->fapRevision) {
    if (!fapRevMajorList.has(revision)) {
      continue;
    }
    for (const U32 id : getAllValidTcamIds(*in_.hwDuveStatus, SchanAccel::Fapmask::of(fapId))) {
      const SystemTcamId tcamId(id);
      TRACE(8, "inserting tcam {}", tcamId);
      RuviVO::VazaVivoInterface::tcamIface()->insertFapTcam(tcamId);
    }
  }
}

std::set<VazaVivo::Database> MivoTcamDbManagerSm::databases() const {
  const std::vector<VazaVivo::Database> held = in_.dbData->dbDataEntry.keys();
  return {held.begin(), held.end()};
}

void MivoTcamDbManagerSm::downloadShadow(const SchanAccel::Fapmask& fapMask,
                                         const std::set<VazaVivo::Database>& databases) const {
  const Ruk::IdSet ids = getAllValidTcamIds(*in_.hwDuveStatus, fapMask);
  const auto iface = RuviVO::VazaVivoInterface::tcamIface();
  for (const VazaVivo::Database db : databases) {
    const auto entry = in_.dbData->dbDataEntry(db);
    const auto bankMaps = entry ? entry->banksPerDb() : nullptr;
    if (!bankMaps) {
      continue;
    }
    for (const U32 id : ids) {
      const auto bankMap = bankMaps->bankMap.find(SystemTcamId(static_cast<U16>(id)));
      if (bankMap == bankMaps->bankMap.end() || bankMap->second.bankCount() == 0) {
        continue;
      }
      TRACE(8, "rewriting db: {} on tcam {}", db, id);
      const Ruk::IdSet one{id};
      iface->updateHwTcamEntries(one, bankMap->second);
      iface->updateHwTcamActionEntries(one, bankMap->second);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
