#pragma once

#include "platform/duve/tcam/DbSm.h"
#include "platform/framework/Slot.h"

namespace SchanAccel {
class CmdRingConfig;
class Fapmask;
}  // namespace SchanAccel

namespace Hardware::Duve {
struct FapRevMajorList;
class SharedHwShadow;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

/// Keeps the shadow in step with the banks of one entry manager.
class DbHelper : public RuviVO::TcamEntryMgrHelper {
 public:
  explicit DbHelper(Pelto::Ptr<SharedHwShadow> sharedHwShadow) : sharedHwShadow_(std::move(sharedHwShadow)) {}

  void clearTcamBankFap(SystemTcamId tcamId, U8 bank) override;
  void bankAllocationCallback(SystemTcamId tcamId, U8 bank, VazaVivo::Database dbType) override;

 private:
  Pelto::Ptr<SharedHwShadow> sharedHwShadow_;
};

/// One database's entry manager and the banks that it holds.
class DbDataEntry : public Qel::Entity {
  QEL_TYPE(DbDataEntry);
  QEL_KEY(VazaVivo::Database, dbType);
  Qel::Slot<RuviVO::DbSm> dbSm{this};

  ~DbDataEntry() override;

  /// Keeps a manager with the same inputs, and only updates its settings.
  Pelto::Ptr<RuviVO::DbSm> dbSmIs(const RuviVO::DbSm::Inputs& inputs, const RuviVO::DbSm::Settings& settings);
  Pelto::Ptr<RuviVO::DbSm> dbSmDel() { return dbSm.del(); }

  QEL_SLOT(RuviVO::DbBankMap, banksPerDb);
};

/// Where the features ask for TCAM entries and learn where they were placed, and the entry managers that answer.
struct DbData : Qel::Entity {
  QEL_ENTITY(DbData);
  QEL_ATTR(Pelto::Ptr<RuviVO::EntryRequest>, entryRequest);
  QEL_ATTR(Pelto::Ptr<RuviVO::EntryReply>, entryReply);
  QEL_ENTITIES(VazaVivo::Database, DbDataEntry, dbDataEntry);
};

/// Creates and removes the entry managers of the agent's TCAM databases, sets up the platform's TCAM interface, and
/// writes the databases' banks again from the shadow after a fault. It watches nothing.
class MivoTcamDbManagerSm : public Pelto::Node {
 public:
  struct Inputs {
    Pelto::Ptr<const Status> hwDuveStatus;
    Pelto::Ptr<const VazaVivo::GrantStatus> tcamGrantStatus;
    Pelto::Ptr<VazaVivo::TcamRequestDir> tcamRequestDir;
    Pelto::Ptr<SharedHwShadow> sharedHwShadow;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    Pelto::Ptr<DbData> dbData;

    QEL_FIELDS(hwDuveStatus, tcamGrantStatus, tcamRequestDir, sharedHwShadow, writeCmdRingConfig, dbData);
  };

  explicit MivoTcamDbManagerSm(Inputs inputs);
  /// Leaves the process's TCAM interface as a new start finds it.
  ~MivoTcamDbManagerSm() override;

  /// Changes nothing if the database has an entry manager.
  void createDbSm(VazaVivo::Database dbType);
  void removeDbSm(VazaVivo::Database dbType);
  /// Registers the TCAMs of the FAPs of these revisions with the TCAM interface.
  void insertFapTcams(const FapRevMajorList& fapRevMajorList);

  /// The databases that have an entry manager, whichever feature made it, in ascending order.
  std::set<VazaVivo::Database> databases() const;
  /// Writes again from the shadow every bank that these databases hold on the TCAMs of the FAPs of the mask, whatever
  /// a fault left in the chip: database after database in ascending order, TCAMs upwards, on each the keys before the
  /// actions. A database without an entry manager, and a TCAM where it holds no bank, are passed by.
  void downloadShadow(const SchanAccel::Fapmask& fapMask, const std::set<VazaVivo::Database>& databases) const;

 private:
  void handleInitialized();

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
