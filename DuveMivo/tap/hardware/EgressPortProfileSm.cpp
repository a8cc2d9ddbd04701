#include "DuveMivo/tap/hardware/EgressPortProfileSm.h"

#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/registers/Etpp.h"
#include "platform/duve/FapPortData.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("EgressPortProfileSm");

namespace Hardware::Duve::Mivo {
namespace {

using Item = FwdCodePortProfile::Item;
using Vorin::IntfId;

/// FAP port 0 is the CPU's; the last is the ERP, which stands for the FAP's egress replication.
constexpr U32 cpuFapPort = 0;
constexpr U32 erpFapPort = 255;
/// The system ports below this one are the FAPs' own.
constexpr U32 firstGlobalSystemPort = 256;
constexpr U8 lastMvGreMode = 4;

/// A port that this machine may not program is refused: reported as a failed check would be, and nothing written.
void refuse(std::string_view condition, const Pelto::String& message) {
  TRACE(1, "`{}' failed. {}", condition, message);
}

}  // namespace

EgressPortProfileSm::EgressPortProfileSm(const Inputs& inputs) : Reactor("EgressPortProfileSm"), in_(inputs) {
  watch(in_.fwdCodePortProfileList->intf, &EgressPortProfileSm::handleIntf);
  watch(in_.duveMivoStatus->toolPort, &EgressPortProfileSm::handleIntf);
  watch(in_.duveMivoStatus->doCleanup, &EgressPortProfileSm::doCleanup);
  handleInitialized();
  toolPort_.track(in_.duveMivoStatus->toolPort,
                  entryHooks<IntfId, VaveZirUze::ToolPortConfig>(
                      [this](Qel::Reactor& reactor, const VaveZirUze::ToolPortConfig& entry, IntfId intf) {
                        reactor.watch(entry.mvGreTaggingMode, [this, intf] { handleIntf(intf); });
                      },
                      [this](IntfId intf) { handleIntf(intf); }));
}

void EgressPortProfileSm::handleInitialized() {
  TRACE(0, "EgressPortProfileSm::handleInitialized");
  reconcile(*in_.egressPerPortTableFwdPrp);
  reconcile(*in_.egressPerPortTableFwdCode);
  handleListedAndMvGrePorts();
}

void EgressPortProfileSm::reconcile(SwTable& table) {
  // The port map places no port until it has a FAP: at a start, and while no coprocessor serves one. Reconciled then,
  // every FAP would look gone and every tool port lose its PRP and forward-code profiles until the FAP comes, whose
  // coming reconciles them anyway.
  if (in_.fapPortData->fap.empty()) {
    return;
  }
  for (const EntryKey& key : table.entry.keys()) {
    if (!table.entryHas(key)) {
      continue;
    }
    if (!in_.fapPortData->fapHas(key.fapId)) {
      TRACE(0, "EgressPortProfileSm::handleInitialized Removing entries for FAP {}", key.fapId);
      table.removeEntriesForFap(key.fapId);
    } else if (const IntfId intf = intfOf(key); needsEntries(intf)) {
      handleIntf(intf);
    } else {
      table.delSwTableEntry(key);
    }
  }
}

void EgressPortProfileSm::handleListedAndMvGrePorts() {
  for (const IntfId intf : in_.fwdCodePortProfileList->intf.keys()) {
    handleIntf(intf);
  }
  for (const IntfId intf : in_.duveMivoStatus->toolPort.keys()) {
    const auto toolPort = in_.duveMivoStatus->toolPort(intf);
    if (toolPort && toolPort->mvGreTaggingMode() != Bridging::Input::mvGreNone) {
      handleIntf(intf);
    }
  }
}

// A port that has moved leaves its entries at its old place, where they would apply to the next port. A tool port that
// has moved, or whose FAP has come back, is programmed at its new place, as a start programs it when its status entry
// comes.
void EgressPortProfileSm::handlePortMapVersion() {
  TRACE(0, "EgressPortProfileSm::handlePortMapVersion");
  reconcile(*in_.egressPerPortTableFwdPrp);
  reconcile(*in_.egressPerPortTableFwdCode);
  handleListedAndToolPorts();
}

void EgressPortProfileSm::resume() {
  TRACE(0, "EgressPortProfileSm::resume");
  handleListedAndToolPorts();
}

void EgressPortProfileSm::handleListedAndToolPorts() {
  handleListedAndMvGrePorts();
  for (const IntfId intf : in_.duveMivoStatus->toolPort.keys()) {
    handleIntf(intf);
  }
}

void EgressPortProfileSm::handleFapChange(FapId fap, bool added) {
  TRACE(0, "EgressPortProfileSm::handleFapChange FapId: {} Added: {}", fap, added);
  if (added) {
    return;
  }
  TRACE(0, "EgressPortProfileSm::handleFapChange Removing entries for FAP {}", fap);
  in_.egressPerPortTableFwdPrp->removeEntriesForFap(fap);
  in_.egressPerPortTableFwdCode->removeEntriesForFap(fap);
}

// The ports are programmed `normal_` first, and then their entries go: what another owner writes stays. A Jericho3 port
// has an entry in each table, and programming it writes both, so no table is emptied before both are programmed.
void EgressPortProfileSm::doCleanup() {
  TRACE(0, "EgressPortProfileSm::doCleanup at {}", in_.duveMivoStatus->doCleanup());
  cleanupInProgress_ = true;
  const auto tables = {in_.egressPerPortTableFwdPrp.get(), in_.egressPerPortTableFwdCode.get()};
  for (SwTable* table : tables) {
    for (const EntryKey& key : table->entry.keys()) {
      if (table->entryHas(key)) {
        updatePortProfile(intfOf(key), Item::normal_);
      }
    }
  }
  for (SwTable* table : tables) {
    while (!table->entry.empty()) {
      const FapId fap = table->entry.begin()->first.fapId;
      TRACE(0, "EgressPortProfileSm::doCleanup Removing entries for FAP {}", fap);
      table->removeEntriesForFap(fap);
    }
  }
  cleanupInProgress_ = false;
}

void EgressPortProfileSm::handleIntf(IntfId intf) {
  TRACE(0, "EgressPortProfileSm::handleIntf IntfId: {}", intf);
  if (cleanupInProgress_ || !intf) {
    return;
  }
  updatePortProfile(intf, in_.fwdCodePortProfileList->intf.get(intf).value_or(Item::normal_));
}

bool EgressPortProfileSm::needsEntries(IntfId intf) const {
  return in_.duveMivoStatus->toolPortHas(intf) || in_.fwdCodePortProfileList->intfHas(intf);
}

IntfId EgressPortProfileSm::intfOf(const EntryKey& key) const {
  return in_.fapPortData->portMapToIntf(PortMap{key.fapId, FapPortId(key.index), LocalCoreId(key.instance)});
}

void EgressPortProfileSm::updatePortProfile(IntfId intf, Item profile) {
  TRACE(0, "EgressPortProfileSm::updatePortProfile IntfId: {} Profile: {}", intf, static_cast<U32>(profile));
  const PortMap portMap = in_.fapPortData->intfToPortMap(intf);
  if (portMap == PortMap{}) {
    TRACE(8, "EgressPortProfileSm::updatePortProfile PortMap not ready, exiting function.");
    return;
  }
  const Status& status = *in_.duveStatus;
  const SystemPhyPortId sppid = status.systemPhyPortId.get(intf).value_or(SystemPhyPortId(0x7FFF));
  const CoreMap coreMap = status.coreMap(sppid);
  if (coreMap == CoreMap{}) {
    TRACE(8, "EgressPortProfileSm::updatePortProfile IntfId {} not a valid port, exiting function.", intf);
    return;
  }
  const FapType fapType = status.fapType(portMap.fapId);
  const bool validPort =
      portMap.fapPortId != cpuFapPort && portMap.fapPortId != erpFapPort && sppid >= firstGlobalSystemPort &&
      (Vorin::EthIntfId::isEthIntfId(intf) || Vorin::InternalRecircIntfId::isInternalRecircIntfId(intf));
  if (!validPort) {
    refuse(
        "!portMap.fapPortId().isCpuPort() && !portMap.fapPortId().isErpPort() && !sppid.isLocal() && ( "
        "Vorin::EthIntfId::isEthIntfId( intfId ) || Vorin::InternalRecircIntfId::isInternalRecircIntfId( intfId ) )",
        Qel::format("Attempted to modify egress forward code profile on {}\n", intf));
    return;
  }
  const FapRevision revision = status.fapRevision(portMap.fapId);
  const ChipType chipType = revision.chipType();
  const auto index = static_cast<U16>(portMap.fapPortId.value());
  const auto core = static_cast<U8>(coreMap.core.value());
  const auto toolPort = in_.duveMivoStatus->toolPort(intf);
  const auto mvGreMode = toolPort ? toolPort->mvGreTaggingMode() : Bridging::Input::mvGreNone;
  const bool listed = needsEntries(intf);
  const auto refused = [&]() {
    if (profile != Item::normal_ && profile != Item::raw_) {
      refuse("profile == FwdCodePortProfile::Item::normal_ || profile == FwdCodePortProfile::Item::raw_",
             Qel::format("Attempted to set port profile value to something other than normal or raw: {}",
                         static_cast<U32>(profile)));
      return true;
    }
    if (mvGreMode > lastMvGreMode) {
      TRACE(1, "Unhandle MVGRE tag mode: {}", U32{mvGreMode});
      return true;
    }
    return false;
  };
  const auto prpValue = [&] {
    return mvGreMode != Bridging::Input::mvGreNone
               ? FwdCodePortProfileList::mvGreTagModeToPrpCtxPortProfileHwValue(revision, mvGreMode)
               : FwdCodePortProfileList::fwdCodePortProfileToPrpCtxPortProfileHwValue(revision, profile);
  };

  if (fapType == fapTypeJericho2) {
    SwTableWriter<EtppaPerPortTable> entry(
        *in_.egressPerPortTableFwdPrp, portMap.fapId, chipType,
        {&EtppaPerPortTable::fwdCodePortProfileMask, &EtppaPerPortTable::prpContextPortProfileMask});
    if (!listed) {
      entry.del(index, core);
      return;
    }
    if (refused()) {
      return;
    }
    entry->fwdCodePortProfileIs(FwdCodePortProfile::hwValue(revision, profile));
    entry->prpContextPortProfileIs(static_cast<U8>(prpValue()));
    entry.add(index, core);
  } else if (fapType == fapTypeJericho3) {
    SwTableWriter<Gen5EtppaOutPerPortTable> code(*in_.egressPerPortTableFwdCode, portMap.fapId, chipType,
                                                 {&Gen5EtppaOutPerPortTable::forwardCodeSelectionPortTypeMask});
    SwTableWriter<EtppaPrpPortAttributes> prp(*in_.egressPerPortTableFwdPrp, portMap.fapId, chipType,
                                              {&EtppaPrpPortAttributes::prpContextPortProfileMask});
    // Neither entry may outlive the port's place in the list: the next port there would inherit it.
    if (!listed) {
      code.del(index, core);
      prp.del(index, core);
      return;
    }
    if (refused()) {
      return;
    }
    code->forwardCodeSelectionPortTypeIs(FwdCodePortProfile::hwValue(revision, profile));
    code.add(index, core);
    prp->prpContextPortProfileIs(static_cast<U8>(prpValue()));
    prp.add(index, core);
  } else {
    TRACE(1, "unsupported fapType {}", fapType);
  }
}

}  // namespace Hardware::Duve::Mivo
