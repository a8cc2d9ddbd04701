/*
 * Keeps the sFlow statistics code of each port in a hardware table in step with two
 * configurations. Notifications about a port, its codes or the port map end in handleIntf, which
 * works out the code from the current state and writes it, so a repeated notification gives the
 * same entry. Entries are removed elsewhere: when a FAP goes, when the port map changes, and at
 * start and cleanup.
 */
#include "DuveMivo/sflow/PinfoLlrSm.h"

#include <set>

#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuveMivoPinfoLlrSm");

namespace Hardware::Duve::Mivo {

PinfoLlrSm::PinfoLlrSm(Pelto::Ptr<const PinfoLlrConfig> swSflowConfig, Pelto::Ptr<const PinfoLlrConfig> hwSflowConfig,
                       Pelto::Ptr<SwTable> pinfoLlrStat, Pelto::Ptr<const DuveMivoCommonData> smcd)
    : swSflowConfig_(std::move(swSflowConfig)),
      hwSflowConfig_(std::move(hwSflowConfig)),
      pinfoLlrStat_(std::move(pinfoLlrStat)),
      smcd_(std::move(smcd)) {
  // The members are used here because the parameters have been moved from. The first full pass
  // comes last, once the watches stand.
  watch(swSflowConfig_->statCode, &PinfoLlrSm::handleSwIntf);
  watch(hwSflowConfig_->statCode, &PinfoLlrSm::handleHwIntf);
  watch(smcd_->intf, &PinfoLlrSm::handleIntf);
  watch(smcd_->activeFapId, &PinfoLlrSm::handleActiveFapId);
  handleInitialized();
}

void PinfoLlrSm::handleInitialized() {
  TRACE(8, "PinfoLlrSm::handleInitialized");
  // Clearing first drops entries of ports that no longer exist, which the loop over the known
  // ports would not reach.
  pinfoLlrStat_->delAllSwTableEntries();
  for (const Vorin::IntfId intf : smcd_->intf.keys()) {
    handleIntf(intf);
  }
}

void PinfoLlrSm::doCleanup() {
  TRACE(8, "PinfoLlrSm::doCleanup");
  // FAPs that left earlier have already lost their entries in handleActiveFapId.
  for (const FapId fap : smcd_->activeFapId.keys()) {
    pinfoLlrStat_->removeEntriesForFap(fap);
  }
}

void PinfoLlrSm::handlePortMapVersion() {
  TRACE(8, "PinfoLlrSm::handlePortMapVersion");
  // An entry stands where a port that may have one is now: another kind of port that took the place of such a port
  // keeps none.
  std::set<EntryKey> places;
  for (const Vorin::IntfId intf : smcd_->intf.keys()) {
    if (!mayHaveEntry(intf)) {
      continue;
    }
    const PortMap portMap = smcd_->intfIdToFapPort(intf);
    places.insert(
        {portMap.fapId, static_cast<U16>(portMap.fapPortId.value()), 0, static_cast<U8>(portMap.core.value())});
  }
  // If a port moved from FAP port 20 to 24 and nothing took its place, key 20 is not among the
  // places and its entry goes; the last loop then writes 24.
  for (const EntryKey& key : pinfoLlrStat_->entry.keys()) {
    if (!places.contains(key)) {
      TRACE(8, "No port at FAP {} port {} core {}", key.fapId, key.index, key.instance);
      pinfoLlrStat_->delSwTableEntry(key);
    }
  }
  for (const Vorin::IntfId intf : smcd_->intf.keys()) {
    handleIntf(intf);
  }
}

void PinfoLlrSm::handleActiveFapId(FapId fapId) {
  if (!smcd_->activeFapIdHas(fapId)) {
    TRACE(8, "FapId {} removed", fapId);
    pinfoLlrStat_->removeEntriesForFap(fapId);
  }
}

void PinfoLlrSm::handleSwIntf(Vorin::IntfId intf) {
  TRACE(8, "Intf {} {}", intf, swSflowConfig_->statCodeHas(intf) ? "added" : "delete");
  handleIntf(intf);
}

void PinfoLlrSm::handleHwIntf(Vorin::IntfId intf) {
  TRACE(8, "Intf {} {}", intf, hwSflowConfig_->statCodeHas(intf) ? "added" : "delete");
  handleIntf(intf);
}

// LAGs and sub-interfaces never have an entry: the writers of the configurations put codes on member ports. An L3
// flood port is never sampled, but holds its code 0 all the same, so that the code comes back after a chip fault.
bool PinfoLlrSm::mayHaveEntry(Vorin::IntfId intf) {
  return Vorin::EthIntfId::isEthIntfId(intf) || Vorin::InternalRecircIntfId::isInternalRecircIntfId(intf) ||
         Vorin::L3FloodIntfId::isL3FloodIntfId(intf);
}

void PinfoLlrSm::handleIntf(Vorin::IntfId intf) {
  // The early returns leave the table untouched: an interface that is gone keeps its entry until
  // the port map or FAP handler removes it.
  if (!smcd_->intfHas(intf)) {
    return;
  }
  const auto systemPort = smcd_->duveSystemStatus()->systemPhyPortId.get(intf);
  if (!systemPort || !systemPort->valid()) {
    return;
  }
  if (!mayHaveEntry(intf)) {
    return;
  }
  const PortMap portMap = smcd_->intfIdToFapPort(intf);
  const LocalCoreId core = smcd_->duveSystemStatus()->coreMap(*systemPort).core;
  const auto hwCode = hwSflowConfig_->statCode.get(intf);
  // The hardware configuration wins by presence, not by value: hardware 0 with software 7 gives 0,
  // and software 7 alone gives 7. With neither, sflowStatCodeNone is written; the entry is not
  // deleted.
  const U16 code = hwCode ? *hwCode : swSflowConfig_->statCode.get(intf).value_or(sflowStatCodeNone);
  TRACE(1, "Intf {} FapId {} FapPort {} Core {} StatCode {}", intf, portMap.fapId, portMap.fapPortId, core, code);
  Zephlog::defaultHandle().write(1, Qel::format("Intf {} FapId {} FapPort {} Core {} StatCode {}", intf, portMap.fapId,
                                                portMap.fapPortId, core, code));
  const FapRevision* revision = smcd_->duveSystemStatus()->fapRevision.find(portMap.fapId);
  // The revision of a mapped port's FAP must be known by now, as the steps below dereference the
  // pointer.
  QEL_ASSERT(revision, "duveStatus->fapRevisionHas( fapId )");
  // A FAP of the first generation has no such table.
  if (!IppePinfoLlr::chipTypeVariantValid(revision->chipType(), 0)) {
    TRACE(8, "{} has no PinfoLlr table", portMap.fapId);
    return;
  }
  // The mask and the setter have to name the same field. The FAP port is the index and the core
  // the instance, as in the keys that handlePortMapVersion compares.
  writeSwTableField(*pinfoLlrStat_, portMap.fapId, revision->chipType(), &IppePinfoLlr::defaultActionStatisticsCodeMask,
                    &IppePinfoLlr::defaultActionStatisticsCodeIs, code, static_cast<U16>(portMap.fapPortId.value()),
                    static_cast<U8>(core.value()));
}

}  // namespace Hardware::Duve::Mivo
