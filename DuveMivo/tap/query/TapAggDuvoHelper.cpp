#include "DuveMivo/tap/query/TapAggDuvoHelper.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {

using TapAgg::PolicyFeatureType;
using Vorin::IntfId;

TapAggDuvoHelper::TapAggDuvoHelper(Inputs inputs) : in_(std::move(inputs)) {
  if (!in_.fwdInfo) {
    in_.fwdInfo = std::make_shared<Nox::NoxTapAgg::ForwardingInformation>();
  }
  if (!in_.groupComponentMap) {
    in_.groupComponentMap = std::make_shared<GroupComponentMap>();
  }
}

TapAggDuvoHelper::~TapAggDuvoHelper() = default;

void TapAggDuvoHelper::setAllLinecardNames() const {
  for (U32 slot = in_.hwFruConfig->firstLinecardSlotId(); slot <= in_.hwFruConfig->lastLinecardSlotId(); ++slot) {
    if (const auto slice = slotIdToSliceId(static_cast<Fru::SlotId>(slot), *in_.hwDuveStatus); !slice.empty()) {
      linecardName.is(slice);
    }
  }
}

bool TapAggDuvoHelper::singlePortSupportChanged() const {
  const bool supported = utils()->tcamSupportsSinglePortDest();
  if (supported == tcamSupportsSinglePortDest()) {
    return false;
  }
  TRACE(5, "Single port dest support changed. Support is now {}", supported);
  tcamSupportsSinglePortDest.is(supported);
  return true;
}

Pelto::String TapAggDuvoHelper::pmapGroupName(const Pelto::String& policy, const Pelto::String& className,
                                              bool trafficPolicy) {
  return TapAgg::pmapGroupName(trafficPolicy ? PolicyFeatureType::trafficPolicy : PolicyFeatureType::policyMap, policy,
                               className);
}

Pelto::String TapAggDuvoHelper::pmapName(const Pelto::String& name) {
  // Three characters tell the two prefixes apart.
  const bool trafficPolicy = name.starts_with(TapAgg::getGroupPrefix(PolicyFeatureType::trafficPolicy).substr(0, 3));
  return TapAgg::pmapName(trafficPolicy ? PolicyFeatureType::trafficPolicy : PolicyFeatureType::policyMap, name);
}

bool TapAggDuvoHelper::isValidIntf(IntfId intf) const {
  if (Vorin::PortChannelIntfId::isPortChannelIntfId(intf)) {
    return in_.lagStatus->lagStatusHas(intf);
  }
  return !Vorin::EthIntfId::isEthIntfId(intf) || sppid(intf).valid();
}

bool TapAggDuvoHelper::isEmptyLag(IntfId lag) const {
  const auto status = in_.lagStatus->lagStatus(lag);
  return status &&
         std::ranges::none_of(status->memberId(), [this](const auto& member) { return isValidIntf(member.first); });
}

bool TapAggDuvoHelper::isValidToolPort(IntfId intf) const {
  return isValidIntf(intf) && in_.fwdInfo->toolPort(intf) && !isEmptyLag(intf);
}

bool TapAggDuvoHelper::isTapPort(IntfId intf, IntfId lag) const {
  return lag ? in_.fwdInfo->tapPortHas(lag) && isLagMember(intf, lag)
             : in_.fwdInfo->tapPortHas(intf) && in_.hwDuveStatus->systemPhyPortIdHas(intf);
}

bool TapAggDuvoHelper::isToolPort(IntfId intf, IntfId lag) const {
  return lag ? in_.fwdInfo->toolPortHas(lag) && isLagMember(intf, lag) : in_.fwdInfo->toolPortHas(intf);
}

bool TapAggDuvoHelper::isLagMember(IntfId intf, IntfId lag) const {
  const auto status = in_.lagStatus->lagStatus(lag);
  return intf && status && status->memberIdHas(intf);
}

IntfId TapAggDuvoHelper::getParentLag(IntfId intf) const { return in_.smcd->portToLag(intf); }

SystemPhyPortId TapAggDuvoHelper::sppid(IntfId intf) const { return in_.hwDuveStatus->systemPhyPortId(intf); }

VaveZirUze::GroupId TapAggDuvoHelper::groupId(const Pelto::String& source) const {
  const ComponentKey* key = in_.fwdInfo->componentSourceKeyMap.find(source);
  const auto component = key ? in_.fwdInfo->component(*key) : nullptr;
  return component ? GroupId(component->groupId()) : GroupId();
}

Mirroring::IntfList TapAggDuvoHelper::getSourceIntfs(const Pelto::String& source) const {
  Mirroring::IntfList result;
  const IntfId intf = IntfId::parse(source).value_or(IntfId());
  if (isLagIntfName(source)) {
    if (const auto lag = in_.lagStatus->lagStatus(intf)) {
      for (const auto& [member, memberId] : lag->memberId) {
        result.intfIs(member, true);
      }
    }
    return result;
  }
  // `pmapName` makes a policy's name of any text: "t1" of "Ethernet1".
  if (const auto policy = isPolicyClass(source) ? in_.groupComponentMap->policySource(pmapName(source)) : nullptr) {
    for (const IntfId port : policy->tapPort) {
      result.intfIs(port, true);
    }
  } else {
    result.intfIs(intf, true);
  }
  return result;
}

}  // namespace Hardware::Duve::Mivo
