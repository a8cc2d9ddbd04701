/*
 * Answers what sampling requests depend on: whether a TCAM's profile has a feature, whether some
 * port still justifies a request, and which slice name a message shows. The answers are worked out
 * from the current status, port map and profile on each call, so they hold only until one of these
 * changes.
 */
#include "DuveMivo/sflow/SflowFilteredSamplingSmHelpers.h"

#include <regex>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("SflowFilteredSamplingSm");

namespace Hardware::Duve::Mivo {
namespace {

// This file's occurrences do not silence those of the other raisers.
const Qel::LogHandle featureNotSupported = TCAM_FEATURE_NOT_SUPPORTED;

bool tcamSupports(SystemTcamId tcamId, VazaVivo::InLifFeatureType feature) {
  return VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getInLifData(tcamId).featureConfigured(feature);
}

}  // namespace

bool intfOnManagedFap(const DuveMivoCommonData& smcd, const FapRevMajorList& fapRevMajorList, Vorin::IntfId intf) {
  const FapId fap = smcd.intfIdToFapPort(intf).fapId;
  return fapRevMajorList.has(smcd.duveSystemStatus()->fapRevision(fap));
}

bool tcamIdWithFilteredSamplingTcamSupport(SystemTcamId tcamId) {
  return tcamSupports(tcamId, VazaVivo::lifSflowFilteredSampling);
}

bool tcamIdWithSubIntfSamplingTcamSupport(SystemTcamId tcamId) {
  return tcamSupports(tcamId, VazaVivo::lifSflowSubIntfSampling);
}

bool requestShouldBePresent(const DuveMivoCommonData& smcd, const IntfToIntfSet& tcamPhyIntfToIntf, SystemTcamId tcamId,
                            Vorin::IntfId intf) {
  const Vorin::IntfId base = Vorin::SubIntfId::parentIntfId(intf);
  std::vector<Vorin::IntfId> candidates;
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(intf)) {
    // Membership belongs to the LAG, so it is looked up under the parent id. A LAG without members
    // leaves no candidates, and the answer is false.
    if (const auto members = smcd.lagToPort(base)) {
      candidates = members->port.keys();
    }
  } else {
    candidates.push_back(base);
  }
  const Status& status = *smcd.duveSystemStatus();
  for (const Vorin::IntfId member : candidates) {
    // One and the same port has to meet all conditions. If Ethernet1 is on this TCAM and Ethernet2
    // on another, only Ethernet1 can justify a request of their LAG here. A sub-interface needs
    // both profile features, any other interface just the first.
    if (status.intfIdToSystemTcamId.get(member) == tcamId && tcamIdWithFilteredSamplingTcamSupport(tcamId) &&
        (!Vorin::SubIntfId::isSubIntfId(intf) || tcamIdWithSubIntfSamplingTcamSupport(tcamId)) &&
        tcamPhyIntfToIntf.memberHas(member, intf)) {
      return true;
    }
  }
  return false;
}

Pelto::String fapNameToModuleIdStr(const Pelto::String& fapName) {
  static const std::regex pattern(R"([a-zA-Z]+(\d+)/\d+)");
  std::smatch match;
  // The whole name has to match: Linecard12/0 gives 12, while Linecard12 lacks the slash part and
  // gives an empty string.
  if (!std::regex_match(fapName, match, pattern)) {
    TRACE(0, "{} does not match expected fapName format", fapName);
    return {};
  }
  return match[1].str();
}

Pelto::String tcamIdToSlice(const DuveMivoCommonData& smcd, SystemTcamId tcamId) {
  const Status& status = *smcd.duveSystemStatus();
  const Pelto::String fapName = status.fapName(systemTcamIdToFapId(status, tcamId));
  // The number comes from the FAP's name but the prefix from the chassis type, so Linecard3/1 on a
  // switchcard chassis becomes Switchcard3.
  const auto module = [&](const char* prefix) {
    const Pelto::String number = fapNameToModuleIdStr(fapName);
    return number.empty() ? fapName : prefix + number;
  };
  switch (status.chassisType()) {
    // The FAP's name plays no part here, so all TCAMs of a fixed system share one slice name.
    case chassisTypeFixedSystem: return "FixedSystem";
    case chassisTypeSwitchcard: return module("Switchcard");
    case chassisTypeLinecard: return module("Linecard");
    default: TRACE(0, "Unhandled chassisType: {}", static_cast<U32>(status.chassisType())); return fapName;
  }
}

void maybeLogTcamProfileFilteredSamplingNotSupported(const Pelto::String& slice, Vorin::IntfId intf, bool log) {
  if (log) {
    Qel::log(featureNotSupported, "ingress sFlow filtered sampling", slice,
             Qel::format("Enabling sFlow filtered sampling on {}", intf), "failed to program");
  }
}

// Shares its message with the function above; the feature text tells the operator which of the two
// profile features is missing.
void maybeLogTcamProfileSubIntfSamplingNotSupported(const Pelto::String& slice, Vorin::IntfId intf, bool log) {
  if (log) {
    Qel::log(featureNotSupported, "ingress sFlow on subinterfaces", slice, Qel::format("Enabling sFlow on {}", intf),
             "failed to program");
  }
}

}  // namespace Hardware::Duve::Mivo
