#pragma once

#include "platform/duve/tcam/RuviVO.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
class SharedHwShadow;
}

namespace Hardware::Duve::ZavaRurera {
class TcamHwAction;
class TcamHwEntry;
}  // namespace Hardware::Duve::ZavaRurera

namespace Hardware::Duve::Mivo {

struct DbData;
struct DuveMivoCommonData;

/// Writes TCAM entries in two steps: key and action of each into the shared hardware shadow, then a whole block from
/// there to the chip, as one batch on the write ring. Nothing is written on a FAP that lacks the database.
class TcamWriter : public Pelto::Node {
 public:
  TcamWriter(Pelto::Ptr<const DuveMivoCommonData> smcd, Pelto::Ptr<DbData> dbData,
             Pelto::Ptr<SharedHwShadow> sharedHwShadow, Pelto::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig);

  const Pelto::Ptr<DbData>& dbData() const { return dbData_; }
  const Pelto::Ptr<SchanAccel::CmdRingConfig>& cmdRingConfig() const { return cmdRingConfig_; }

  void updateHwShadowTcam(const ZavaRurera::TcamHwEntry& tcamKey, U16 bank, SystemTcamId tcamId,
                          VazaVivo::Database dbType, U32 entryOffset);
  /// An action that is not `valid` is not read.
  void updateHwShadowTcamAction(const ZavaRurera::TcamHwAction& tcamAction, U16 bank, SystemTcamId tcamId,
                                VazaVivo::Database dbType, U32 entryOffset, bool valid);

  void updateHwTcamEntries(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId, VazaVivo::Database dbType,
                           U32 entryOffset, U32 nofEntries);
  /// The action banks are written upwards, or downwards for the `lastBlock`; only the last write carries `valid`.
  void updateHwTcamActionEntries(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId, VazaVivo::Database dbType,
                                 U32 entryOffset, U32 nofEntries, bool valid, bool lastBlock);

  void updateHwTcamEntryBlock(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId, VazaVivo::Database dbType) {
    updateHwTcamEntries(entryBlock, tcamId, dbType, entryBlock.offset, entryBlock.nofEntries);
  }
  void updateHwTcamActionEntryBlock(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId,
                                    VazaVivo::Database dbType, bool valid, bool lastBlock) {
    updateHwTcamActionEntries(entryBlock, tcamId, dbType, entryBlock.offset, entryBlock.nofEntries, valid, lastBlock);
  }

 private:
  /// The database on the TCAM's FAP. If there is none, that is reported on behalf of `operation`.
  Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfoFor(std::string_view operation, SystemTcamId tcamId,
                                                   VazaVivo::Database dbType) const;
  void traceEnqueued(SystemTcamId tcamId, const RuviVO::EntryBlock& range, VazaVivo::DbKeySize keySize,
                     std::string_view flags = {}) const;

  Pelto::Ptr<const DuveMivoCommonData> smcd_;
  Pelto::Ptr<DbData> dbData_;
  Pelto::Ptr<SharedHwShadow> sharedHwShadow_;
  Pelto::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig_;
};

}  // namespace Hardware::Duve::Mivo
