#include "DuveMivo/sflow/SflowResourceMgrSm.h"

#include <algorithm>
#include <optional>

#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/chip/QosFieldMap.h"
#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/sflow/SflowSchanCmdTypes.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/entities/SwTable.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("SflowResourceMgrSm");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;

constexpr Duve::SnifProfile ingressSflowProfile{1};
constexpr Duve::SnifProfile egressSflowProfile{19};
/// The sniff profiles of accelerated sFlow.
constexpr U8 firstAccelProfile = 2;
constexpr U8 lastAccelProfile = 18;
constexpr U16 sflowStatCode = 1;
constexpr U16 egressSflowStatCode = 19;

/// The FAP revision major of the Jericho3 family's packet processors, on which accelerated samples are cropped.
constexpr FapRevMajor fppRevMajor = 11;

/// Trap codes and strengths of the PinfoLlr trap profile.
constexpr U16 sflowAccelTrapCode = 258;
constexpr U16 defaultTrapCode = 9;
constexpr U8 jericho3TrapStrength = 14;
constexpr U8 trapStrength = 15;
constexpr U8 snoopStrengthMask = 7;

bool isAccelProfile(Duve::SnifProfile profile) { return profile >= firstAccelProfile && profile <= lastAccelProfile; }

void zlog(int level, const Pelto::String& text) { Zephlog::defaultHandle().write(level, text); }

}  // namespace

SflowResourceMgrSm::SflowResourceMgrSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.sflowHwConfig->enabled, [this] {
    handleEnabled();
    handleSflowAccelRate();
  });
  watch(in_.sftHwConfig->enabled, &SflowResourceMgrSm::handleEnabled);
  watch(in_.sflowAccelHwConfig->sampleRate, &SflowResourceMgrSm::handleSflowAccelRate);
  const SflowAccelResourceMgrConfig& accel = *in_.sflowAccelResMgrConfig;
  watch(accel.sflowProfile, &SflowResourceMgrSm::handleSnifProfileConfig);
  watch(accel.dscpValue, &SflowResourceMgrSm::handleDscpValue);
  watch(accel.sflowTrapProfile, &SflowResourceMgrSm::handleMcastDestination);
  watch(accel.trapIntf, [this](Vorin::IntfId intf) { handleTrapIntf(intf); });
  watch(accel.enableSampling, &SflowResourceMgrSm::handleSflowAccelRate);
  watch(accel.eventorStatus, &SflowResourceMgrSm::handleEventorStatus);
  handleInitialized();
  watch(in_.smcd->activeFapId, &SflowResourceMgrSm::handleEventorPort);
  watch(in_.smcd->duveSystemStatus()->eventorPort, &SflowResourceMgrSm::handleEventorPort);
}

SflowResourceMgrSm::~SflowResourceMgrSm() = default;

const Pelto::Ptr<SchanAccel::CmdRingConfig>& SflowResourceMgrSm::writeRing() const {
  return in_.cmdRingHelper->writeCmdRingConfig();
}

void SflowResourceMgrSm::handleInitialized() {
  TRACE(8, "SflowResourceMgrSm::handleInitialized");
  removeEntriesOfAbsentFaps();
  const Pelto::Ptr<const Status>& status = in_.smcd->duveSystemStatus();
  const auto actions = sflowActionsIs("DuveMivoSflowActions");
  watch(actions->actionCmd, &SflowResourceMgrSm::programActionCmdSflowInfo);
  sflowSnifActionTableIs("SflowSnifActionHwTable", appIdMirroring, status, actions);
  sflowSnifSysHeaderInfoTableIs("SflowSnifSysHeaderInfoTable", appIdMirroring, status, actions);
  tunnelEncapQosMapHwTableIs("TunnelEncapQosMapHwTable", appIdMirroring, status, qosFieldMapIs("QosFieldMap"));
  sflowHwInit();
  doCreateSflowSampling(DestinationId(DestinationId::idTypeSnoopSysPort, softwareSflowSystemPort));
  handleEnabled();
  handleSflowRate();
  handleInitSflowAccelRate(Fapmask::allFaps());
  handleSflowAccelRate();
  eventorFapIdToSpidDelAll();
  eventorSpidToFapIdDelAll();
  for (const SflowSnifProfileKey& key : in_.sflowAccelResMgrConfig->sflowProfile.keys()) {
    handleSnifProfileConfig(key);
  }
  handleDscpValue();
  trapTableIs("SflowAccelTrapIdHwTable", appIdMirroring, status);
  downloadTrapIdTable();
  handleTrapIntf();
}

void SflowResourceMgrSm::sflowHwInit() { SflowHwInitConfig{in_.smcd->duveSystemStatus()}.writeAllHw(writeRing()); }

void SflowResourceMgrSm::handlePortMapVersion() {
  TRACE(8, "SflowResourceMgrSm::handlePortMapVersion");
  sflowHwInit();
  doProgramActionCmds();
  handleDscpValue();
  removeStrayTrapRows();
  handleTrapIntf();
  downloadTrapIdTable();
}

std::array<SwTable*, 4> SflowResourceMgrSm::pinfoLlrTables() const {
  return {in_.mivoPinfoLlr.get(), in_.mivoPinfoLlrTrap.get(), in_.mivoPinfoLlrActionFwd.get(),
          in_.mivoPinfoLlrActionSnp.get()};
}

// The shares outlive the agent: a FAP that left while no agent ran, or while operations restarted, still has entries
// there, which would be merged into the next chip that takes its id. The port map may not be handled yet at a start
// (a standby agent has none), so the FAPs present are those of the Duve status.
void SflowResourceMgrSm::removeEntriesOfAbsentFaps() {
  const Status& status = *in_.smcd->duveSystemStatus();
  for (SwTable* table : pinfoLlrTables()) {
    for (const EntryKey& key : table->entry.keys()) {
      if (table->entryHas(key) && !status.fapNameHas(key.fapId)) {
        TRACE(8, "SflowResourceMgrSm::removeEntriesOfAbsentFaps Removing entries for FAP {}", key.fapId);
        table->removeEntriesForFap(key.fapId);
      }
    }
  }
}

// An sFlow trap row stays where it was written: at a FAP port that its port left, where it would trap the next port's
// packets to the Eventor, or that no port holds any more, and at an Eventor port that an earlier agent trapped and
// this one does not. Only a FAP's Eventor port traps so; the rows of recirculation ports, which mirroring writes into
// the same shares, hold other trap codes. The plain row that a port leaving `trapIntf` gets (trap code 9, strength
// 0, as mirroring also writes it back) is its port's as long as the port is there; where no port is left, or another
// port has taken the place (maybe within the same change), nobody writes it again, and a start writes nothing there.
void SflowResourceMgrSm::removeStrayTrapRows(bool atEventorPorts) {
  const Status& status = *in_.smcd->duveSystemStatus();
  if (!atEventorPorts && !status.portMapValid()) {
    return;
  }
  SwTable& trap = *in_.mivoPinfoLlrTrap;
  const auto trapCode = [&](const EntryKey& key) -> std::optional<U16> {
    const ChipType chipType = status.fapRevision(key.fapId).chipType();
    if (!IppePinfoLlr::chipTypeVariantValid(chipType, 0)) {
      return std::nullopt;
    }
    IppePinfoLlr::WithStorage row(chipType);
    const std::vector<U8> bytes = trap.entry(key).bytes;
    std::copy_n(bytes.begin(), std::min(bytes.size(), row.image().size()), row.image().begin());
    return row.defaultCpuTrapCode();
  };
  const auto zero = [](const SwTable& table, const EntryKey& key) {
    const std::vector<U8> bytes = table.entry(key).bytes;
    return std::all_of(bytes.begin(), bytes.end(), [](U8 byte) { return byte == 0; });
  };
  std::erase_if(plainRowPort_, [&](const auto& row) { return !trap.entryHas(row.first); });
  for (const EntryKey& key : trap.entry.keys()) {
    if (!status.fapNameHas(key.fapId)) {
      continue;
    }
    const std::optional<U16> code = trapCode(key);
    const auto intf = status.portMapToIntfId.get({key.fapId, FapPortId(key.index), LocalCoreId(key.instance)});
    if (code != defaultTrapCode) {
      plainRowPort_.erase(key);
    } else if (intf && status.portMapValid()) {
      plainRowPort_.try_emplace(key, *intf);
    }
    if (code == defaultTrapCode && status.portMapValid() && (!intf || plainRowPort_.at(key) != *intf)) {
      TRACE(8, "SflowResourceMgrSm::removeStrayTrapRows Removing the plain row {}", key);
      plainRowPort_.erase(key);
      trap.delSwTableEntry(key);
      for (SwTable* table : {in_.mivoPinfoLlrActionFwd.get(), in_.mivoPinfoLlrActionSnp.get()}) {
        if (table->entryHas(key) && zero(*table, key)) {
          table->delSwTableEntry(key);
        }
      }
      continue;
    }
    if (code != sflowAccelTrapCode) {
      continue;
    }
    if (!atEventorPorts && intf && status.eventorPort(key.fapId) == status.systemPhyPortId(*intf) &&
        in_.sflowAccelResMgrConfig->trapIntfHas(*intf)) {
      continue;
    }
    TRACE(8, "SflowResourceMgrSm::removeStrayTrapRows Removing {}", key);
    for (SwTable* table : {&trap, in_.mivoPinfoLlrActionFwd.get(), in_.mivoPinfoLlrActionSnp.get()}) {
      table->delSwTableEntry(key);
    }
  }
}

// What a run whose stop was not seen carried out left in the sniff profiles, this start has blanked already, as every
// start blanks the profiles that it holds no command for: its trap rows are what is left to clear.
void SflowResourceMgrSm::clearEarlierAccelRuns() {
  TRACE(8, "SflowResourceMgrSm::clearEarlierAccelRuns");
  removeStrayTrapRows(true);
}

void SflowResourceMgrSm::handleFapChange(FapId fapId, bool added) {
  TRACE(0, "SflowResourceMgrSm::handleFapChange FAP {} added {}", fapId, added);
  if (!added) {
    TRACE(8, "SflowResourceMgrSm::handleFapChange Removing entries for FAP {}", fapId);
    for (SwTable* table : pinfoLlrTables()) {
      table->removeEntriesForFap(fapId);
    }
  } else {
    // The other FAPs hold the probabilities already: only the new one starts from none.
    handleInitSflowAccelRate(Fapmask::of(fapId.value()));
  }
  handleSflowAccelRate();
}

// The trap codes that the trap profile gives ports lead to snoop codes that no one writes, where a start leaves 0:
// written with the commands, they come back after a fault.
void SflowResourceMgrSm::doProgramActionCmds() {
  for (const SflowActionCmdKey& key : sflowActions()->actionCmd.keys()) {
    programActionCmdSflowInfo(key);
  }
  writeUnsnoopedTrapCodes(writeRing(), in_.smcd->duveSystemStatus(), Fapmask::allFaps(),
                          {sflowAccelTrapCode, defaultTrapCode});
}

void SflowResourceMgrSm::blankUnheldAccelProfiles() {
  for (const auto& [fap, revision] : in_.smcd->duveSystemStatus()->fapRevision) {
    const Fapmask fapMask = Fapmask::of(fap.value());
    for (U8 profile = firstAccelProfile; profile <= lastAccelProfile; ++profile) {
      const Duve::SnifProfile snifProfile(profile);
      if (sflowActions()->actionCmdHas({Fapmask::allFaps(), snifProfile}) ||
          sflowActions()->actionCmdHas({fapMask, snifProfile})) {
        continue;
      }
      blankAccelProfile(fapMask, profile);
    }
  }
}

void SflowResourceMgrSm::doCreateSflowSampling(const DestinationId& destId) {
  createSflowActionCmds(destId, sflowStatCode, sflowStatCode);
  createSflowActionCmds(destId, egressSflowStatCode, egressSflowStatCode);
  zlog(8, Qel::format("SflowActionCmd dest:{}", destId.destination()));
}

void SflowResourceMgrSm::createSflowActionCmds(const DestinationId& destId, U16 statCode, U16 statCmd) {
  const SflowActionCmdKey key{Fapmask::allFaps(), Duve::SnifProfile(statCode)};
  ActionCmdSflowInfo cmd(in_.fapRevMajorList);
  cmd.ftmhBaseInfo = {.tmActionType = FtmhBaseInfo::tmActionSample, .trafficClass = 0, .trafficClassValid = true};
  cmd.destinationId = destId;
  cmd.cmdMaskSflowConfig = Fapmask::allFaps();
  cmd.statisticsCode = statCode;
  cmd.statisticsCmd = static_cast<U8>(statCmd);
  sflowActions()->actionCmdIs(key, cmd);
}

// The tracker is served only when sFlow is not enabled.
void SflowResourceMgrSm::handleEnabled() {
  if (in_.sflowHwConfig->enabled() || !in_.sftHwConfig->enabled()) {
    selectedSampledFlowHwConfigIs(in_.sflowHwConfig);
  } else {
    selectedSampledFlowHwConfigIs(in_.sftHwConfig);
  }
  handleSflowRate();
}

void SflowResourceMgrSm::selectedSampledFlowHwConfigIs(const Pelto::Ptr<const Sflow::HwConfig>& config) {
  if (config == selectedSampledFlowHwConfig_) {
    return;
  }
  selectedSampledFlowHwConfig_ = config;
  selectedWatcher_ = std::make_shared<Qel::Reactor>();
  selectedWatcher_->follow(*this);
  selectedWatcher_->watch(config->enabled, [this] { handleSflowRate(); });
  selectedWatcher_->watch(config->sampleRate, [this] { handleSflowRate(); });
  handleSflowRate();
}

void SflowResourceMgrSm::handleSflowRate() {
  const Sflow::HwConfig& selected = *selectedSampledFlowHwConfig_;
  const U32 probability = selected.enabled() ? selected.sampleRate() : 0;
  doSetSflowSampleRate(probability, sflowStatCode);
  doSetSflowSampleRate(probability, egressSflowStatCode);
}

void SflowResourceMgrSm::doSetSflowSampleRate(U32 probability, U16 statCode) {
  const SflowActionCmdKey key{Fapmask::allFaps(), Duve::SnifProfile(statCode)};
  auto cmd = sflowActions()->actionCmd.get(key);
  if (!cmd) {
    TRACE(8, "SflowResourceMgrSm::doSetSflowSampleRate SflowActionCmdKey {} not configured", key);
    return;
  }
  cmd->prob = probability;
  sflowActions()->actionCmdIs(key, *cmd);
  TRACE(4, "SflowResourceMgrSm::doSetSflowSampleRate {}", *cmd);
  zlog(4, Qel::format("SflowActionCmd setSflowSampleRate:{}", probability));
}

void SflowResourceMgrSm::handleSflowAccelRate() {
  const bool sampling = in_.sflowHwConfig->enabled() && in_.sflowAccelResMgrConfig->enableSampling();
  doSetSflowAccelPPSampleRate(sampling ? in_.sflowAccelHwConfig->sampleRate() : 0);
}

void SflowResourceMgrSm::restoreActionCmd(const SflowActionCmdKey& key, const ActionCmdSflowInfo& cmd) {
  sflowActions()->actionCmdDel(key);
  sflowActions()->actionCmdIs(key, cmd);
}

void SflowResourceMgrSm::doSetSflowAccelPPSampleRate(U32 samplingRate) {
  const SflowActionCmdKey ingress{Fapmask::allFaps(), ingressSflowProfile};
  const SflowActionCmdKey egress{Fapmask::allFaps(), egressSflowProfile};
  for (const SflowActionCmdKey& key : sflowActions()->actionCmd.keys()) {
    if (key == ingress || key == egress) {
      continue;
    }
    ActionCmdSflowInfo cmd = sflowActions()->actionCmd(key);
    cmd.prob = samplingRate;
    restoreActionCmd(key, cmd);
    zlog(4, Qel::format("SflowActionCmd Profile:{} setSflowAccelSampleRate {}", key.sflowProfileId, samplingRate));
  }
}

void SflowResourceMgrSm::handleInitSflowAccelRate(const Fapmask& fapMask) {
  for (U8 profile = firstAccelProfile; profile <= lastAccelProfile; ++profile) {
    const SflowActionCmdKey key{fapMask, Duve::SnifProfile(profile)};
    if (auto cmd = sflowActions()->actionCmd.get(key)) {
      cmd->prob = 0;
      restoreActionCmd(key, *cmd);
      continue;
    }
    // Blank, not only without probability: a profile that an earlier agent used and this one has not taken into use
    // would keep its code and its entries, the whole command toward that agent's choice of Eventor port, where a
    // start writes none.
    blankAccelProfile(fapMask, profile);
  }
}

void SflowResourceMgrSm::handleSnifProfileConfig(const SflowSnifProfileKey& profileKey) {
  const SflowAccelResourceMgrConfig& accel = *in_.sflowAccelResMgrConfig;
  const U32 baseProbability = in_.sflowHwConfig->enabled() ? in_.sflowAccelHwConfig->sampleRate() : 0;
  const Fapmask fapMask =
      profileKey.fapId == SflowSnifProfileKey::allFaps ? Fapmask::allFaps() : Fapmask::of(profileKey.fapId.value());
  const auto profile = accel.sflowProfile.get(profileKey);
  std::optional<SystemPhyPortId> port;
  if (profile) {
    port = SystemPhyPortId(profile->destinationId.destination());
    if (eventorSpidToFapIdHas(*port)) {
      updateEventorPort(eventorSpidToFapId(*port));
    }
  }
  const bool hasEventorDestination =
      port && eventorSpidToFapIdHas(*port) && accel.eventorStatusHas(eventorSpidToFapId(*port));
  TRACE(0, "SflowResourceMgrSm::handleSnifProfileConfig {} hasEventorDestination: {}", profileKey,
        hasEventorDestination);
  const SflowActionCmdKey actionKey{fapMask, Duve::SnifProfile(profileKey.statisticsCode & 0xFF)};

  ActionCmdSflowInfo cmd(in_.fapRevMajorList);
  cmd.cmdMaskSflowConfig = fapMask;
  cmd.statisticsCode = profileKey.statisticsCode;
  cmd.statisticsCmd = profileKey.statisticsCmd;
  if (hasEventorDestination) {
    cmd.ftmhBaseInfo = {.tmActionType = FtmhBaseInfo::tmActionSample,
                        .mcidOrOutlif = profile->outlifValue,
                        .trafficClass = 0,
                        .trafficClassValid = false,
                        .asePresent = true,
                        .flowIdPresent = true,
                        .pphType = FtmhBaseInfo::pphTypeWithTimestamp};
    cmd.destinationId = profile->destinationId;
    cmd.outlifValue = profile->outlifValue;
    cmd.pphBaseInfo.inLifProfile = 24;
    cmd.cropEnable = true;
    cmd.cudType = true;
    cmd.sniffAppendMode = true;
    if (VeskToggles::getToggleState("DuveToggles.json", "Jericho3FppSflowAccel") &&
        in_.smcd->duveSystemStatus()->fapRevMajorHas(fppRevMajor)) {
      TRACE(0, "SflowResourceMgrSm::handleSnifProfileConfig setting crop fields");
      cmd.cropPktEn = SnifTableCropFields::cropPktEn;
      cmd.cropPktSize = SnifTableCropFields::cropPktSize;
      cmd.allowPadToCropSize = SnifTableCropFields::allowPadToCropSize;
    }
    cmd.prob = accel.enableSampling() ? baseProbability : 0;
    TRACE(0, "SflowResourceMgrSm::handleSnifProfileConfig info.probIs {}", cmd.prob);
    restoreActionCmd(actionKey, cmd);
    return;
  }
  if (sflowActions()->actionCmdHas(actionKey)) {
    clearAccelProfile(actionKey, cmd);
  }
}

// A profile that nothing samples into any more is blank on its FAPs, as a start finds every profile that it does not
// take into use.
void SflowResourceMgrSm::clearAccelProfile(const SflowActionCmdKey& actionKey, const ActionCmdSflowInfo& cmd) {
  sflowActions()->actionCmdDel(actionKey);
  blankAccelProfile(cmd);
}

void SflowResourceMgrSm::blankAccelProfile(const ActionCmdSflowInfo& cmd) {
  ActionCmdSflowConfig{in_.smcd->duveSystemStatus(), cmd, sflowSnifActionTable(), sflowSnifSysHeaderInfoTable()}
      .writeBlank(writeRing());
}

void SflowResourceMgrSm::blankAccelProfile(const Fapmask& fapMask, U8 profile) {
  ActionCmdSflowInfo cmd(in_.fapRevMajorList);
  cmd.statisticsCode = profile;
  cmd.statisticsCmd = profile;
  cmd.cmdMaskSflowConfig = fapMask;
  blankAccelProfile(cmd);
}

// An accelerated command reaches the chips with probability 0 first, and its probability in a second write. A software
// command whose probability alone has changed since it was last written whole has only its probability written: the
// code map and the profile's sniff action and system-header entries do not depend on it. Written again unchanged, as
// after a change of the port map or a chip error, a command is written whole.
void SflowResourceMgrSm::programActionCmdSflowInfo(const SflowActionCmdKey& actionKey) {
  const auto stored = sflowActions()->actionCmd.get(actionKey);
  if (!stored) {
    TRACE(8, "SflowResourceMgrSm::programActionCmdSflowInfo SflowActionCmdKey {} entry was deleted", actionKey);
    writtenWhole_.erase(actionKey);
    return;
  }
  ActionCmdSflowInfo cmd = *stored;
  const bool accelerated = isAccelProfile(actionKey.sflowProfileId);
  if (const auto written = writtenWhole_.find(actionKey); !accelerated && written != writtenWhole_.end()) {
    ActionCmdSflowInfo withWrittenProbability = cmd;
    withWrittenProbability.prob = written->second.prob;
    if (cmd.prob != written->second.prob && withWrittenProbability == written->second) {
      ActionCmdSflowConfig{in_.smcd->duveSystemStatus(), cmd, sflowSnifActionTable(), sflowSnifSysHeaderInfoTable()}
          .writeOnlyProbability(writeRing());
      written->second = cmd;
      return;
    }
  }
  writtenWhole_.insert_or_assign(actionKey, cmd);
  const U32 probability = accelerated ? std::exchange(cmd.prob, 0) : 0;
  ActionCmdSflowConfig config{in_.smcd->duveSystemStatus(), cmd, sflowSnifActionTable(), sflowSnifSysHeaderInfoTable()};
  config.writeAllHw(writeRing());
  if (probability != 0) {
    config.actionCmdSflowInfo.prob = probability;
    config.writeOnlyProbability(writeRing());
  }
}

void SflowResourceMgrSm::handleDscpValue() {
  qosFieldMap()->qosFieldIs(qosDpFieldIndex,
                            static_cast<QosFieldEntry>(in_.sflowAccelResMgrConfig->dscpValue().value() << 2));
  const auto batch = SchanAccel::schanCmdsFactory();
  tunnelEncapQosMapHwTable()->writeCmds(batch, {qosDpFieldIndex, 0}, Fapmask::allFaps());
  cmdBatchEnqHelper(writeRing(), batch);
}

void SflowResourceMgrSm::downloadTrapIdTable(FapId fapId) {
  const SflowTrapProfile profile = in_.sflowAccelResMgrConfig->sflowTrapProfile.get(fapId).value_or(SflowTrapProfile());
  trapTable()->sflowTrapProfileIs(fapId, profile);
  const auto batch = SchanAccel::schanCmdsFactory();
  trapTable()->writeCmds(batch, {SflowAccelTrapTable::sflowAccelMulticastTrapId, 0}, Fapmask::of(fapId.value()));
  cmdBatchEnqHelper(writeRing(), batch);
}

void SflowResourceMgrSm::downloadTrapIdTable() {
  for (const FapId fapId : in_.smcd->duveSystemStatus()->fapName.keys()) {
    downloadTrapIdTable(fapId);
  }
}

void SflowResourceMgrSm::handleMcastDestination(FapId fapId) { downloadTrapIdTable(fapId); }

void SflowResourceMgrSm::handleTrapIntf(Vorin::IntfId intfId) {
  const Status& status = *in_.smcd->duveSystemStatus();
  const SystemPhyPortId port = status.systemPhyPortId(intfId);
  const FapType fapType = status.fapType(status.portMap(port).fapId);
  TRACE(8, "SflowResourceMgrSm::handleTrapIntf {} FAP type {}", intfId, static_cast<U32>(fapType));
  if (!in_.sflowAccelResMgrConfig->trapIntfHas(intfId)) {
    programPinfoLlrTrapProfile(intfId, defaultTrapCode, 0);
    return;
  }
  programPinfoLlrTrapProfile(intfId, sflowAccelTrapCode,
                             fapType == fapTypeJericho3 ? jericho3TrapStrength : trapStrength);
}

void SflowResourceMgrSm::handleTrapIntf() {
  for (const Vorin::IntfId intf : in_.sflowAccelResMgrConfig->trapIntf.keys()) {
    handleTrapIntf(intf);
  }
}

void SflowResourceMgrSm::programPinfoLlrTrapProfile(Vorin::IntfId intfId, U16 trapCode, U8 strength) {
  TRACE(8, "SflowResourceMgrSm::programPinfoLlrTrapProfile {} trap code {} strength {}", intfId, trapCode, strength);
  const Status& status = *in_.smcd->duveSystemStatus();
  const SystemPhyPortId port = status.systemPhyPortId(intfId);
  const CoreMap coreMap = status.coreMap(port);
  const PortMap portMap = status.portMap(port);
  if (!coreMap.fapId.valid() || !portMap.fapId.valid()) {
    TRACE(8, "SflowResourceMgrSm::programPinfoLlrTrapProfile {} not a valid port!", intfId);
    return;
  }
  const ChipType chipType = status.fapRevision(portMap.fapId).chipType();
  if (!IppePinfoLlr::chipTypeVariantValid(chipType, 0)) {
    return;
  }
  const auto index = static_cast<U16>(portMap.fapPortId.value());
  const auto core = static_cast<U8>(coreMap.core.value());
  writeSwTableField(*in_.mivoPinfoLlrTrap, portMap.fapId, chipType, &IppePinfoLlr::defaultCpuTrapCodeMask,
                    &IppePinfoLlr::defaultCpuTrapCodeIs, trapCode, index, core);
  const EntryKey key{portMap.fapId, index, 0, core};
  if (trapCode == defaultTrapCode) {
    plainRowPort_.insert_or_assign(key, intfId);
  } else {
    plainRowPort_.erase(key);
  }
  TRACE(8, "Write {}  strength {} to IPPE core {} port {}", trapCode, strength, core, index);
  writeSwTableField(*in_.mivoPinfoLlrActionFwd, portMap.fapId, chipType, &IppePinfoLlr::defaultActionProfileFwdMask,
                    &IppePinfoLlr::defaultActionProfileFwdIs, strength, index, core);
  writeSwTableField(*in_.mivoPinfoLlrActionSnp, portMap.fapId, chipType, &IppePinfoLlr::defaultActionProfileSnpMask,
                    &IppePinfoLlr::defaultActionProfileSnpIs, strength & snoopStrengthMask, index, core);
}

SystemPhyPortId SflowResourceMgrSm::updateEventorPort(FapId fapId) {
  if (const auto port = in_.smcd->duveSystemStatus()->eventorPort.get(fapId)) {
    eventorFapIdToSpidIs(fapId, *port);
    eventorSpidToFapIdIs(*port, fapId);
    return *port;
  }
  const SystemPhyPortId port = eventorFapIdToSpid(fapId);
  eventorFapIdToSpidDel(fapId);
  eventorSpidToFapIdDel(port);
  return port;
}

void SflowResourceMgrSm::handleEventorPort(FapId fapId) {
  TRACE(0, "SflowResourceMgrSm::handleEventorPort FAP {} added {} fapValid {}", fapId,
        in_.smcd->duveSystemStatus()->eventorPortHas(fapId), in_.smcd->activeFapIdHas(fapId));
  handleEventorStatus(fapId);
}

// The profiles that point at this FAP's Eventor port, and those whose Eventor port has gone, are built or cleared.
void SflowResourceMgrSm::handleEventorStatus(FapId fapId) {
  const bool reported = in_.smcd->duveSystemStatus()->eventorPortHas(fapId);
  TRACE(0, "SflowResourceMgrSm::handleEventorStatus FAP {} eventor port {} active {}", fapId, reported,
        in_.smcd->activeFapIdHas(fapId));
  const SystemPhyPortId port = updateEventorPort(fapId);
  if (!reported) {
    TRACE(0, "SflowResourceMgrSm::handleEventorStatus local eventorPort not present {}", fapId);
  }
  const DestinationId eventorDestination(DestinationId::idTypeSnoopSysPort, port.value());
  for (const auto& [key, profile] : in_.sflowAccelResMgrConfig->sflowProfile()) {
    const SystemPhyPortId profilePort(profile.destinationId.destination());
    TRACE(0, "SflowResourceMgrSm::handleEventorStatus destination {} port {}", profile.destinationId, profilePort);
    if (profile.destinationId == eventorDestination) {
      handleSnifProfileConfig(key);
    }
    if (!eventorSpidToFapIdHas(profilePort)) {
      handleSnifProfileConfig(key);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
