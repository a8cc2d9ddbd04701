#include "DuveMivo/multicast/ToolGroup.h"

#include <array>

#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"

namespace Hardware::Duve::Mivo {
namespace {

constexpr std::array<const char*, 3> typeNames{"compTypeRegular", "compTypeEgressTruncation",
                                               "compTypeNotEgressTruncation"};

[[noreturn]] void throwUnknownType(const Pelto::String& value) {
  throw Qel::RangeException(
      Qel::format("Hardware::Duve::Mivo::ToolGroupComponentType: {} is no component type", value));
}

}  // namespace

const char* enumName(ToolGroupComponentType type) {
  return type < typeNames.size() ? typeNames[type] : "compTypeUnknown";
}

ToolGroupComponentType ToolGroupComponentTypeInstance(unsigned value) {
  if (value >= typeNames.size()) {
    throwUnknownType(Qel::valueToString(value));
  }
  return static_cast<ToolGroupComponentType>(value);
}

ToolGroupComponentType ToolGroupComponentTypeInstance(std::string_view name) {
  for (unsigned value = 0; value < typeNames.size(); ++value) {
    if (name == typeNames[value]) {
      return static_cast<ToolGroupComponentType>(value);
    }
  }
  throwUnknownType(Pelto::String(name));
}

void ToolGroup::componentIs(ToolGroupComponentType type, Pelto::Ptr<ToolGroupComponent> comp) {
  if (comp) {
    component.is(type, std::move(comp));
  } else {
    component.del(type);
  }
}

Pelto::Ptr<ToolGroupComponent> ToolGroup::componentDel(ToolGroupComponentType type) {
  Pelto::Ptr<ToolGroupComponent> removed = component(type);
  component.del(type);
  return removed;
}

bool ToolGroup::toolPortDel(Vorin::IntfId intf) {
  const bool removed = toolPort(intf);
  toolPort.del(intf);
  return removed;
}

Vorin::IntfId ToolGroup::hwLagDel(Vorin::IntfId lag) {
  const Vorin::IntfId member = hwLag(lag);
  hwLag.del(lag);
  return member;
}

Vorin::IntfId ToolGroup::swLagDel(Vorin::IntfId lag) {
  const Vorin::IntfId member = swLag(lag);
  swLag.del(lag);
  return member;
}

Pelto::Ptr<IntfIdList> ToolGroup::memberListForComp(const TapAggUtils& utils) const { return memberList(utils, false); }

Pelto::Ptr<IntfIdList> ToolGroup::memberListAll(const TapAggUtils& utils) const { return memberList(utils, true); }

Pelto::Ptr<IntfIdList> ToolGroup::memberList(const TapAggUtils& utils, bool all) const {
  const Pelto::Ptr<IntfIdList> list = intfIdListFactory();
  for (const auto& [port, flag] : toolPort) {
    if (utils.sppidForIntf(port).valid()) {
      list->intfIs(port, true);
    }
  }
  for (const auto* lags : {&hwLag, &swLag}) {
    for (const auto& [lag, member] : *lags) {
      if (all || member != lag) {
        list->intfIs(lag, true);
      }
    }
  }
  return list;
}

}  // namespace Hardware::Duve::Mivo
