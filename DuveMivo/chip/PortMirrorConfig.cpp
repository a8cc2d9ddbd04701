#include "DuveMivo/chip/PortMirrorConfig.h"

#include "DuveMivo/chip/WriteCmds.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MivoCmdRing");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;
using Ring = Pelto::Ptr<SchanAccel::CmdRingConfig>;

bool validTxMirrorProfileId(SnifProfile profile, FapType fapType) {
  constexpr U32 lastProfileBeforeJericho2 = 14;
  return profile >= firstSessionTxProfileId &&
         profile <= (fapType >= fapTypeJericho2 ? txMirrorProfileCount - 1 : lastProfileBeforeJericho2);
}

PortMirrorTablesRecord& recorded(PortMirrorTablesRecord* record) {
  QEL_ASSERT(record, "a write of the port mirror tables needs their record");
  return *record;
}

}  // namespace

PortMirrorTablesRecord::OfFap& PortMirrorTablesRecord::current(const Status& status, FapId fap) {
  const auto arrival = status.fapArrivals.ofFap.find(fap);
  const U64 now = arrival == status.fapArrivals.ofFap.end() ? 0 : arrival->second;
  OfFap& held = faps_[fap];
  if (held.arrival != now) {
    held = OfFap{.arrival = now};
  }
  return held;
}

void PortMirrorTablesRecord::profilesWritten(const Status& status, const TxPortMirrorInfo& port) {
  current(status, port.fapId).profiles[{port.localCoreId.value(), port.localPortId}] = txMirrorProfilesImage(port);
}

void PortMirrorTablesRecord::mapWritten(const Status& status, FapId fap, const TxMirrorProfileMap& map) {
  current(status, fap).map = map;
}

void PortMirrorTablesRecord::rxProfileWritten(const Status& status, FapId fap, LocalCoreId core, U32 localPortId,
                                              VidIndex vid, SnifProfile profile) {
  RxProfiles& place = current(status, fap).rxProfiles[{core.value(), localPortId}];
  place.ofVid[vid.value()] = profile;
  place.written.set(vid.value());
}

void PortMirrorTablesRecord::cleanedUp() {
  for (auto& [fap, held] : faps_) {
    held.map = TxMirrorProfileMap();
    for (auto& [place, profiles] : held.rxProfiles) {
      profiles.ofVid.fill(SnifProfile());
    }
  }
}

const PortMirrorTablesRecord::OfFap* PortMirrorTablesRecord::present(const Status& status, FapId fap) {
  if (!status.fapRevision.get(fap)) {
    faps_.erase(fap);
    return nullptr;
  }
  return &current(status, fap);
}

void PortMirrorTablesRecord::writeTxAgain(const Ring& ring, const Pelto::Ptr<const Status>& status, FapId fap) {
  const OfFap* const held = present(*status, fap);
  if (!held) {
    return;
  }
  TRACE(8, "PortMirrorTablesRecord::writeTxAgain fapId:{} ports:{} map:{}", fap, held->profiles.size(),
        held->map.has_value());
  const Fapmask fapmask = Fapmask::of(fap);
  const auto batch = SchanAccel::schanCmdsFactory();
  for (const auto& [place, profiles] : held->profiles) {
    batch->cmdEnq(
        onCore(LocalCoreId(place.first), txLlMirrorProfileWriteCmdFactory(fapmask, status, place.second, profiles)));
  }
  if (held->map) {
    batch->cmdEnq(txMirrorProfileMappingWriteCmdFactory(fapmask, status, *held->map));
  }
  cmdBatchEnqHelper(ring, batch);
}

void PortMirrorTablesRecord::writeRxAgain(const Ring& ring, const Pelto::Ptr<const Status>& status, FapId fap) {
  const OfFap* const held = present(*status, fap);
  if (!held) {
    return;
  }
  TRACE(8, "PortMirrorTablesRecord::writeRxAgain fapId:{} ports:{}", fap, held->rxProfiles.size());
  const Fapmask fapmask = Fapmask::of(fap);
  const FapRevision fapRev = status->fapRevision(fap);
  const auto batch = SchanAccel::schanCmdsFactory();
  for (const auto& [place, profiles] : held->rxProfiles) {
    for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
      if (profiles.written.test(vid)) {
        const auto entry = static_cast<U16>(RxPortMirrorConfig::offset(vid, place.second, fapRev));
        batch->cmdEnq(onCore(LocalCoreId(place.first),
                             ihpLlMirrorProfileWriteCmdFactory(fapmask, status, profiles.ofVid[vid], entry)));
      }
    }
  }
  cmdBatchEnqHelper(ring, batch);
}

std::size_t PortMirrorTablesRecord::entries() const {
  std::size_t count = 0;
  for (const auto& [fap, held] : faps_) {
    count += held.profiles.size() + (held.map ? 1 : 0) + held.rxProfiles.size();
  }
  return count;
}

U32 RxPortMirrorConfig::offset(U32 vid, U32 localPortId, const FapRevision& fapRev) {
  // The table has a block for each VLAN index: of 1,024 ports on BCM88800 and BCM88480, of 256 on the other chips.
  const int portBits = fapRev.revMajor() == revMajorBcm88800 || fapRev.revMajor() == revMajorBcm88480 ? 10 : 8;
  return (vid << portBits) + localPortId;
}

void RxPortMirrorConfig::writeHw(const Ring& ring) const {
  TRACE(8, "RxPortMirrorConfig");
  const RxPortMirrorInfo& port = rxPortMirrorInfo;
  const Fapmask fapmask = Fapmask::of(port.fapId);
  TRACE(8, "RxPortMirrorConfig fapmask: {} fapId: {}", fapmask, port.fapId);

  const FapRevision fapRev = duveStatus->fapRevision(port.fapId);
  const auto batch = SchanAccel::schanCmdsFactory();
  for (const auto& [vid, profile] : port.mirrorProfile) {
    const auto entry = static_cast<U16>(offset(vid.value(), port.localPortId, fapRev));
    TRACE(8, "RxPortMirrorConfig fapmask: {} offset: {} coreInfo: {}", fapmask, entry,
          localCoreIdToCoreInfo(port.localCoreId));
    batch->cmdEnq(onCore(port.localCoreId, ihpLlMirrorProfileWriteCmdFactory(fapmask, duveStatus, profile, entry)));
    recorded(record).rxProfileWritten(*duveStatus, port.fapId, port.localCoreId, port.localPortId, vid, profile);
  }
  cmdBatchEnqHelper(ring, batch);
}

void TxPortMirrorConfig::writeHw(const Ring& ring) const {
  const TxPortMirrorInfo& port = txPortMirrorInfo;
  const Fapmask fapmask = Fapmask::of(port.fapId);
  const SnifProfile txMirrorProfile = port.profileOf(VidIndex(VidIndex::untaggedIndex));
  TRACE(8, "TxPortMirrorConfig fapmask:{}, fapId:{}, txMirrorProfile:{}", fapmask, port.fapId, txMirrorProfile);
  const ChipType chipType = duveStatus->fapRevision(port.fapId).chipType();
  QEL_ASSERT_AS(validTxMirrorProfileId(txMirrorProfile, chipTypeToFapType(chipType)),
                "validTxMirrorProfileId( txMirrorProfile, chipTypeToFapType( chipType ) )");

  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(onCore(port.localCoreId, txLlMirrorProfileWriteCmdFactory(fapmask, duveStatus, port.localPortId,
                                                                          txMirrorProfilesImage(port))));
  recorded(record).profilesWritten(*duveStatus, port);
  if (withProfileMap) {
    batch->cmdEnq(txMirrorProfileMappingWriteCmdFactory(fapmask, duveStatus, txMirrorProfileMap));
    record->mapWritten(*duveStatus, port.fapId, txMirrorProfileMap);
  }
  cmdBatchEnqHelper(ring, batch);

  if (duveStatus->fapType(port.fapId) == fapTypeJericho2 && txMirrorProfile > lastSessionTxProfileId) {
    TRACE(0,
          "Source intfs on J2 fap only support tx mirroring with session profile id from 1 to 7. Tx mirroring is not "
          "supported on:  srcIntf::{} fapName::{} mirrorProfileId::{}",
          port.intfId, duveStatus->fapName(port.fapId), txMirrorProfile);
  }
}

void TxMirrorProfileMappingConfig::writeHw(const Ring& ring) const {
  TRACE(8, "TxMirrorProfileMappingConfig fapId:{}", fapId);
  enqueueAlone(ring, txMirrorProfileMappingWriteCmdFactory(Fapmask::of(fapId), duveStatus, txMirrorProfileMap));
  recorded(record).mapWritten(*duveStatus, fapId, txMirrorProfileMap);
}

void EpmfPortMirrorConfig::writeHw(const Ring& ring) const {
  const Fapmask fapmask = Fapmask::of(fapId);
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(
      onCore(localCoreId, cfgMapSniffToMirrorActionWriteCmdFactory(fapmask, duveStatus, txMirrorInfo, epmfMirrorInfo)));
  if (withProfileMap) {
    batch->cmdEnq(txMirrorProfileMappingWriteCmdFactory(fapmask, duveStatus, txMirrorProfileMap));
    recorded(record).mapWritten(*duveStatus, fapId, txMirrorProfileMap);
  }
  cmdBatchEnqHelper(ring, batch);
}

void BlankPortMirrorConfig::writeHw(const Ring& ring) const {
  TRACE(8, "BlankPortMirrorConfig fapId:{} port:{} core:{}", fapId, localPortId, localCoreId);
  const Fapmask fapmask = Fapmask::of(fapId);
  const auto batch = SchanAccel::schanCmdsFactory();
  TxPortMirrorInfo port;
  for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
    port.mirrorProfileIs(VidIndex(vid), SnifProfile());
    if (withRx) {
      const auto entry = static_cast<U16>(RxPortMirrorConfig::offset(vid, localPortId, duveStatus->fapRevision(fapId)));
      batch->cmdEnq(onCore(localCoreId, ihpLlMirrorProfileWriteCmdFactory(fapmask, duveStatus, SnifProfile(), entry)));
      recorded(record).rxProfileWritten(*duveStatus, fapId, localCoreId, localPortId, VidIndex(vid), SnifProfile());
    }
  }
  port.localPortId = localPortId;
  port.fapId = fapId;
  port.localCoreId = localCoreId;
  batch->cmdEnq(onCore(
      localCoreId, txLlMirrorProfileWriteCmdFactory(fapmask, duveStatus, localPortId, txMirrorProfilesImage(port))));
  recorded(record).profilesWritten(*duveStatus, port);
  cmdBatchEnqHelper(ring, batch);
}

void SflowTxPortConfig::writeHw(const Ring& ring) const {
  const SystemPhyPortId systemPort = duveStatus->systemPhyPortId(intfId);
  const PortMap portMap = duveStatus->portMap(systemPort);
  const Fapmask fapmask = Fapmask::of(portMap.fapId);
  TRACE(8, "SflowTxPortConfig fapmask:{}, fapId:{}", fapmask, portMap.fapId);

  TxPortMirrorInfo port(intfId);
  for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
    port.mirrorProfileIs(VidIndex(vid), snifProfile);
  }
  port.localPortId = portMap.fapPortId;
  port.fapId = portMap.fapId;
  port.localCoreId = duveStatus->coreMap(systemPort).core;
  enqueueAlone(ring, onCore(port.localCoreId, txLlMirrorProfileWriteCmdFactory(fapmask, duveStatus, port.localPortId,
                                                                               txMirrorProfilesImage(port))));
  recorded(record).profilesWritten(*duveStatus, port);
}

}  // namespace Hardware::Duve::Mivo
