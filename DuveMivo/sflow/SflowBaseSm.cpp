#include "DuveMivo/sflow/SflowBaseSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuveMivoSflowSm");

namespace Hardware::Duve::Mivo {

SflowBaseSm::SflowBaseSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.smcd->intf, [this](Vorin::IntfId intf) { handleRunIntf(intf); });
  watch(in_.smcd->portToLag, &SflowBaseSm::handlePortToLag);
  watch(in_.smcd->activeFapId, [this](FapId fap) { handleActiveFapId(fap); });
  watch(in_.sflowSmHwConfig->enabled, [this] { handleEnabled(); });
  watch(in_.sflowSmHwConfig->runIntf, [this](Vorin::IntfId intf) { handleRunIntf(intf); });
  watch(in_.sflowSmHwConfig->runEgressIntf, [this](Vorin::IntfId intf) { handleRunEgressIntf(intf); });
}

SflowBaseSm::~SflowBaseSm() = default;

bool SflowBaseSm::checkForIntfPresent(Vorin::IntfId intf) const {
  return sflowSmHwConfig().runIntf.get(intf) == Sflow::trafficSampledAll;
}

void SflowBaseSm::handleIntf(Vorin::IntfId intf) {
  if (smcd().lagToPortHas(intf)) {
    handlePortChannel(intf);
    return;
  }
  if (const auto lag = smcd().portToLag.get(intf)) {
    TRACE(7, "{} is handled with its LAG {}", intf, *lag);
    handlePortChannel(*lag);
    return;
  }
  const bool present = checkForIntfPresent(intf);
  if (present) {
    TRACE(7, "Adding {}", intf);
  }
  doConfigureIntf(intf, present);
}

void SflowBaseSm::handlePortChannel(Vorin::IntfId lag) {
  TRACE(5, "LAG {}", lag);
  const bool present = checkForIntfPresent(lag);
  const auto members = smcd().lagToPort(lag);
  for (const Vorin::IntfId member : members ? members->port.keys() : std::vector<Vorin::IntfId>()) {
    if (present) {
      TRACE(7, "Adding member {}", member);
    }
    doConfigureIntf(member, present);
  }
}

void SflowBaseSm::handlePortToLag(Vorin::IntfId intf) {
  TRACE(5, "Port {}", intf);
  if (const auto lag = smcd().portToLag.get(intf)) {
    TRACE(5, "{} is part of {}", intf, *lag);
    handlePortChannel(*lag);
  } else {
    TRACE(5, "{} is no longer part of a LAG", intf);
    handleIntf(intf);
  }
}

// An interface that has left the common data is still judged by its chip.
bool SflowBaseSm::intfOnManagedFap(Vorin::IntfId intf) const {
  TRACE(8, "Interface {}", intf);
  if (!smcd().intfHas(intf)) {
    TRACE(8, "{} is inactive", intf);
  }
  const FapId fap = smcd().intfIdToFapPort(intf).fapId;
  return in_.fapRevMajorList->has(smcd().duveSystemStatus()->fapRevision(fap));
}

void SflowBaseSm::updatePinfoLlrActionStatisticsCode(Vorin::IntfId intf, U8 code) {
  in_.pinfoLlrConfig->statCodeIs(intf, code);
  currentSflowPortCodeIs(intf, code);
}

SflowSm::SflowSm(const Inputs& inputs) : SflowBaseSm(inputs) {
  watch(inputs.smcd->intfIdToFapPort, &SflowSm::handleFapPort);
  handleRunIntf();
}

IntfPortCodeList SflowSm::activeIntfPortCodeList() const {
  IntfPortCodeList list;
  for (const auto& [intf, code] : currentSflowPortCode) {
    list.intfPortCodeIs({intf, code}, true);
  }
  return list;
}

void SflowSm::handleRunIntf() {
  for (const Vorin::IntfId intf : sflowSmHwConfig().runIntf.keys()) {
    handleRunIntf(intf);
  }
}

void SflowSm::handleRunIntf(Vorin::IntfId intf) {
  if (Vorin::SubIntfId::isSubIntfId(intf)) {
    TRACE(8, "Ignoring the sub-interface {}", intf);
    return;
  }
  handleIntf(intf);
}

// A port that a port list moves to another FAP keeps its interface when its withdrawal and its new place reach the
// consistent status as one change, and the new FAP may be of a family that the machine manages where the old one was
// not, or the other way round. A port that comes is configured as it comes.
void SflowSm::handleFapPort(Vorin::IntfId intf, const PortMap* old) {
  const auto place = smcd().intfIdToFapPort.get(intf);
  if (!old || !place || old->fapId == place->fapId) {
    return;
  }
  TRACE(8, "{} is now on FAP {}", intf, place->fapId);
  handleRunIntf(intf);
}

// A code is written again even when it is already 1.
void SflowSm::doConfigureIntf(Vorin::IntfId intf, bool enable) {
  Zephlog::defaultHandle().write(1, Qel::format("SflowSm interface: {}, enabled: {}", intf, enable));
  TRACE(1, "interface: {}, enabled: {}", intf, enable);
  if (!intfOnManagedFap(intf)) {
    TRACE(3, "{} is not on a J2 FAP", intf);
    // The code of a port whose FAP came back of a family that is not managed goes, as a start leaves the port.
    if (currentSflowPortCode(intf) != sflowStatCodeNone) {
      updatePinfoLlrActionStatisticsCode(intf, sflowStatCodeNone);
    }
    return;
  }
  if (enable) {
    updatePinfoLlrActionStatisticsCode(intf, sflowStatCode);
    return;
  }
  if (currentSflowPortCode(intf) == sflowStatCodeNone) {
    return;
  }
  TRACE(7, "Deleting {}", intf);
  updatePinfoLlrActionStatisticsCode(intf, sflowStatCodeNone);
}

}  // namespace Hardware::Duve::Mivo
