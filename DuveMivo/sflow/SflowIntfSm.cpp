#include "DuveMivo/sflow/SflowIntfSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoSflowSm");

namespace Hardware::Duve::Mivo {
namespace {

/// The codes of the sub-interface map: which path samples a sub-interface.
constexpr SflowPmfStatCodeValue softwareSubIntfCode = 1;
constexpr SflowPmfStatCodeValue acceleratedSubIntfCode = 2;

}  // namespace

SflowIntfSm::SflowIntfSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.sflowHwConfig->enabled, &SflowIntfSm::handleEnabled);
  watch(in_.sftHwConfig->enabled, &SflowIntfSm::handleEnabled);
  watch(in_.sflowAccelRunnability->runnable, [this] { handleRunIntf(); });
  // Any change of the disabled slots may move interfaces between the two paths.
  watch(in_.sflowAccelConfig->slotDisabled, [this] { handleRunIntf(); });
  // So may a change of the card records: a FAP's ports come up before its card's record covers the FAP, and until it
  // does they are judged to be in slot 0.
  watch(in_.smcd->duveSystemStatus()->slotInfo, [this] { handleRunIntf(); });
  watch(in_.smcd->portState, &SflowIntfSm::handleSmcdPortState);
  watch(in_.smcd->intfIdToFapPort, &SflowIntfSm::handleSmcdFapPort);
  handleInitialized();
}

SflowIntfSm::~SflowIntfSm() = default;

void SflowIntfSm::handleInitialized() {
  TRACE(8, "SflowIntfSm::handleInitialized");
  doHandleEnabled();
  handleRunIntf();
  handleRunEgressIntf();
}

void SflowIntfSm::doHandleEnabled() {
  if (!in_.sflowHwConfig->enabled() && in_.sftHwConfig->enabled()) {
    selectedSwFlowHwConfigIs(in_.sftHwConfig);
    selectedRequestorIntfIs(in_.sftRequestorIntfs);
  } else {
    selectedSwFlowHwConfigIs(in_.sflowHwConfig);
    selectedRequestorIntfIs(in_.sflowRequestorIntfs);
  }
  in_.egressSflowSmHwConfig->enabledIs(selectedSwFlowHwConfig_->enabled());
}

void SflowIntfSm::selectedSwFlowHwConfigIs(const Pelto::Ptr<const Sflow::HwConfig>& config) {
  if (config == selectedSwFlowHwConfig_) {
    return;
  }
  selectedSwFlowHwConfig_ = config;
  selectedWatcher_ = std::make_shared<Qel::Reactor>();
  selectedWatcher_->follow(*this);
  selectedWatcher_->watch(config->runIntf, [this](Vorin::IntfId intf) { handleSelectedRunIntf(intf); });
  selectedWatcher_->watch(config->runEgressIntf, [this](Vorin::IntfId intf) { handleRunEgressIntf(intf); });
}

void SflowIntfSm::selectedRequestorIntfIs(const Pelto::Ptr<const Sflow::SflowRequestorIntfs>& mapping) {
  if (mapping == selectedRequestorIntf_) {
    return;
  }
  selectedRequestorIntf_ = mapping;
  // A parent's set that comes or is replaced only changes its reactor; the codes follow at the next evaluation. One
  // that goes takes the requests of its sub-interfaces with it, which nothing else may evaluate again.
  reqIntfs_.track(mapping->requestorIntfToIntfMapping,
                  {.create =
                       [this](Vorin::IntfId, const Pelto::Ptr<const Sflow::IntfSet>& set) {
                         auto reactor = std::make_shared<Qel::Reactor>();
                         reactor->watch(set->intf,
                                        [this](Vorin::IntfId member) { handleRequestorIntfMapping(member); });
                         return reactor;
                       },
                   .retire = [this](Vorin::IntfId parent, Qel::Reactor&) { handleRequestorsGone(parent); }});
}

void SflowIntfSm::handleRequestorsGone(Vorin::IntfId parent) {
  std::vector<Vorin::IntfId> subIntfs;
  for (const auto& [subIntf, code] : in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode()) {
    if (Vorin::SubIntfId::parentIntfId(subIntf) == parent) {
      subIntfs.push_back(subIntf);
    }
  }
  if (const auto lagSubIntfs = in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf(parent)) {
    for (const Vorin::IntfId subIntf : lagSubIntfs->intf.keys()) {
      subIntfs.push_back(subIntf);
    }
  }
  for (const Vorin::IntfId subIntf : subIntfs) {
    handleRequestorIntfMapping(subIntf);
  }
}

void SflowIntfSm::handleEnabled() {
  const Pelto::Ptr<const Sflow::HwConfig> previous = selectedSwFlowHwConfig_;
  doHandleEnabled();
  const Pelto::Ptr<const Sflow::HwConfig> current = selectedSwFlowHwConfig_;
  TRACE(8, "SflowIntfSm::handleEnabled previous is sflow: {}, now: {}", previous == in_.sflowHwConfig,
        current == in_.sflowHwConfig);
  // The accelerator serves sFlow alone.
  if (current == in_.sftHwConfig) {
    in_.sflowAccelPPConfigSmHwConfig->runIntfDelAll();
  }
  if (current == previous) {
    return;
  }
  const auto differing = [this](const Sflow::HwConfig& from, const Sflow::HwConfig& to) {
    for (const auto& [intf, value] : from.runIntf()) {
      if (to.runIntf.get(intf).value_or(Sflow::trafficSampledNone) != value) {
        handleRunIntf(intf);
        if (Vorin::SubIntfId::isSubIntfId(intf)) {
          handleRequestorIntfMapping(intf);
        }
      }
    }
  };
  differing(*previous, *current);
  differing(*current, *previous);
  const auto differingEgress = [this](const Sflow::HwConfig& from, const Sflow::HwConfig& to) {
    for (const auto& [intf, egress] : from.runEgressIntf()) {
      if (egress && !to.runEgressIntf(intf)) {
        handleRunEgressIntf(intf);
      }
    }
  };
  differingEgress(*previous, *current);
  differingEgress(*current, *previous);
  // An interface with the same run value in both may still have to change paths, the other way round since the
  // accelerated copy was emptied, and the new producer's sub-interfaces are judged against its own requestors.
  handleRunIntf();
}

bool SflowIntfSm::sflowAccelEnabledOnIntf(Vorin::IntfId intf) const {
  if (selectedSwFlowHwConfig_ != in_.sflowHwConfig || !in_.sflowAccelRunnability->runnable()) {
    return false;
  }
  if (onPortChannel(intf)) {
    TRACE(8, "{} is a port channel: accelerated", intf);
    return true;
  }
  const FapId fap = in_.smcd->intfIdToFapPort(intf).fapId;
  Fru::SlotId slot = 0;
  for (const auto& [card, info] : in_.smcd->duveSystemStatus()->slotInfo) {
    if (info.firstFapId <= fap && fap.value() < info.firstFapId.value() + info.numFaps) {
      slot = info.slotId;
      break;
    }
  }
  const bool accelerated = !in_.sflowAccelConfig->slotDisabledHas(slot);
  TRACE(8, "{} on FAP {} in slot {}: accelerated {}", intf, fap, slot, accelerated);
  return accelerated;
}

U8 SflowIntfSm::runValue(Vorin::IntfId intf) const {
  return selectedSwFlowHwConfig_->runIntf.get(intf).value_or(Sflow::trafficSampledNone);
}

void SflowIntfSm::handleSelectedRunIntf(Vorin::IntfId intf) {
  handleRunIntf(intf);
  handleRequestorIntfMapping(intf);
}

void SflowIntfSm::handleRunIntf(Vorin::IntfId intf) {
  const U8 value = runValue(intf);
  Sflow::HwConfig& software = *in_.sflowSmHwConfig;
  Sflow::HwConfig& accelerated = *in_.sflowAccelPPConfigSmHwConfig;
  if (value == Sflow::trafficSampledNone) {
    software.runIntfDel(intf);
    accelerated.runIntfDel(intf);
    return;
  }
  // Such a sub-interface is sampled by its code in the sub-interface map.
  if (Vorin::SubIntfId::isSubIntfId(intf) && value != Sflow::trafficSampledFiltered) {
    software.runIntfDel(intf);
    return;
  }
  if (!sflowAccelEnabledOnIntf(intf)) {
    accelerated.runIntfDel(intf);
    software.runIntfIs(intf, static_cast<Sflow::TrafficSampled>(value));
    return;
  }
  if (const auto subIntfs = in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf(intf)) {
    subIntfs->intfDelAll();
    in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntfDel(intf);
  }
  software.runIntfDel(intf);
  accelerated.runIntfIs(intf, Sflow::trafficSampledAll);
}

// The copies' entries of interfaces that have left the served configuration go by their own notifications.
void SflowIntfSm::handleRunIntf() {
  for (const Vorin::IntfId intf : selectedSwFlowHwConfig_->runIntf.keys()) {
    handleRunIntf(intf);
    if (Vorin::SubIntfId::isSubIntfId(intf)) {
      handleRequestorIntfMapping(intf);
    }
  }
  for (const Vorin::IntfId subIntf : in_.sflowSubIntfStatCodeMap->subintfToHwSnifCode.keys()) {
    if (!selectedSwFlowHwConfig_->runIntfHas(subIntf)) {
      removeFromSflowSubIntfStatCodeMap(subIntf);
    }
  }
}

// Egress sampling is always the software path's.
void SflowIntfSm::handleRunEgressIntf(Vorin::IntfId intf) {
  if (selectedSwFlowHwConfig_->runEgressIntf(intf)) {
    in_.egressSflowSmHwConfig->runEgressIntfIs(intf, true);
  } else {
    in_.egressSflowSmHwConfig->runEgressIntfDel(intf);
  }
}

void SflowIntfSm::handleRunEgressIntf() {
  for (const Vorin::IntfId intf : selectedSwFlowHwConfig_->runEgressIntf.keys()) {
    handleRunEgressIntf(intf);
  }
}

void SflowIntfSm::handleSmcdPortState(SystemPhyPortId sppid) {
  const U8 state = in_.smcd->portState(sppid);
  TRACE(8, "System port {} state {}", sppid, state);
  if (state != CsdHelper::portStateActive) {
    return;
  }
  const Vorin::IntfId intf = in_.smcd->sppidToIntfId(sppid);
  TRACE(8, "{} is now active, program sflow config", intf);
  handleRunIntf(intf);
  handleRunEgressIntf(intf);
}

// A port that moves to another FAP keeps its port state when its withdrawal and its new place reach the consistent
// status as one change, and the new FAP's slot may call for the other path. A port that comes is decided as it
// becomes active.
void SflowIntfSm::handleSmcdFapPort(Vorin::IntfId intf, const PortMap* old) {
  const auto place = in_.smcd->intfIdToFapPort.get(intf);
  if (!old || !place || old->fapId == place->fapId) {
    return;
  }
  TRACE(8, "{} is now on FAP {}", intf, place->fapId);
  handleRunIntf(intf);
}

void SflowIntfSm::handleRequestorIntfMapping(Vorin::IntfId intf) {
  if (Vorin::SubIntfId::isSubIntfId(intf)) {
    handleSubIntfRequestors(intf);
  } else {
    handleParentRequestors(intf);
  }
}

void SflowIntfSm::handleParentRequestors(Vorin::IntfId parent) {
  const auto requestors = selectedRequestorIntf_->requestorIntfToIntfMapping(parent);
  if (!requestors) {
    return;
  }
  if (requestors->intfHas(parent)) {
    TRACE(5, "{} is getting added, its sub-interfaces removed", parent);
    if (requestors->intf.size() > 1) {
      reportConflict(parent);
    }
    for (const Vorin::IntfId member : requestors->intf.keys()) {
      if (member != parent) {
        removeFromSflowSubIntfStatCodeMap(member);
      }
    }
    return;
  }
  TRACE(5, "{} is getting removed, its sub-interfaces added", parent);
  if (!requestors->intf.empty()) {
    reportNoConflict(parent);
  }
  for (const Vorin::IntfId member : requestors->intf.keys()) {
    if (sampledByCode(member)) {
      addToSflowSubIntfStatCodeMap(member);
    }
  }
}

// A sub-interface that the configuration samples, but not through filtered sampling. One that the requestors name
// without a run value takes no code: the walk of the whole configuration takes away every code that no run value
// stands for, and a start gives none.
bool SflowIntfSm::sampledByCode(Vorin::IntfId subIntf) const {
  const U8 value = runValue(subIntf);
  return value != Sflow::trafficSampledNone && value != Sflow::trafficSampledFiltered;
}

void SflowIntfSm::handleSubIntfRequestors(Vorin::IntfId subIntf) {
  const Vorin::IntfId parent = Vorin::SubIntfId::parentIntfId(subIntf);
  const auto requestors = selectedRequestorIntf_->requestorIntfToIntfMapping(parent);
  if (!requestors) {
    TRACE(5, "Sampling is getting disabled on the last sub-interface {}", subIntf);
    removeFromSflowSubIntfStatCodeMap(subIntf);
    return;
  }
  if (requestors->intfHas(parent)) {
    if (requestors->intfHas(subIntf)) {
      reportConflict(parent);
    } else if (requestors->intf.size() == 1) {
      reportNoConflict(parent);
    }
    // The parent's sampling covers the sub-interface. Its code is taken away here too: one given under the other
    // producer's requestors, or left by an earlier agent before the parent came, outlives the parent's evaluation.
    removeFromSflowSubIntfStatCodeMap(subIntf);
    return;
  }
  if (requestors->intfHas(subIntf) && sampledByCode(subIntf)) {
    TRACE(5, "{} gets its code", subIntf);
    addToSflowSubIntfStatCodeMap(subIntf);
  } else {
    TRACE(5, "{} loses its code", subIntf);
    removeFromSflowSubIntfStatCodeMap(subIntf);
  }
}

void SflowIntfSm::addToSflowSubIntfStatCodeMap(Vorin::IntfId subIntf) {
  if (!sflowAccelEnabledOnIntf(subIntf)) {
    in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeIs(subIntf, softwareSubIntfCode);
    return;
  }
  QEL_ASSERT(selectedRequestorIntf_ == in_.sflowRequestorIntfs, "selectedRequestorIntf() == sflowRequestorIntfs()");
  if (onPortChannel(subIntf)) {
    TRACE(5, "{} is added to be processed by sflow accel", subIntf);
    in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntfIs(Vorin::SubIntfId::parentIntfId(subIntf))->intfIs(subIntf);
    return;
  }
  in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeIs(subIntf, acceleratedSubIntfCode);
}

// A sub-interface leaves its LAG's set wherever it was put there, whichever path serves it now.
void SflowIntfSm::removeFromSflowSubIntfStatCodeMap(Vorin::IntfId subIntf) {
  const Vorin::IntfId lag = Vorin::SubIntfId::parentIntfId(subIntf);
  if (const auto subIntfs = onPortChannel(subIntf) ? in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntf(lag) : nullptr;
      subIntfs && subIntfs->intfHas(subIntf)) {
    TRACE(5, "Removing {} from sflow accel processing", subIntf);
    subIntfs->intfDel(subIntf);
    if (subIntfs->intf.empty()) {
      in_.sflowAccelLagToSubIntfsMap->lagIntfToSubIntfDel(lag);
    }
  }
  in_.sflowSubIntfStatCodeMap->subintfToHwSnifCodeDel(subIntf);
}

void SflowIntfSm::reportConflict(Vorin::IntfId parent) {
  if (parentWithPreviousLog(parent) != logTypeConflict) {
    Qel::log(DUVE_INGRESS_SAMPLING_SUBINTF_CONFLICT, parent);
    parentWithPreviousLogIs(parent, logTypeConflict);
  }
}

void SflowIntfSm::reportNoConflict(Vorin::IntfId parent) {
  if (parentWithPreviousLog(parent) != logTypeNoConflict) {
    Qel::log(DUVE_INGRESS_SAMPLING_SUBINTF_NO_CONFLICT, parent);
    parentWithPreviousLogIs(parent, logTypeNoConflict);
  }
}

}  // namespace Hardware::Duve::Mivo
