#include "DuveMivo/tap/nexthop/TapAggNexthopGroupTypes.h"

#include "DuveMivo/common/Messages.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"
#include "platform/nox/GroupAllocator.h"
#include "platform/reactive/Registry.h"

QEL_TRACE_FACILITY("NexthopGroupTypes");

namespace Hardware::Duve::Mivo {

QEL_DEFINE(SourceNameList);
QEL_DEFINE(NexthopGroupList);
QEL_DEFINE(HwViaList);
QEL_DEFINE(NexthopGroupLocalStore);

using Routing::NexthopGroup::NexthopGroupType;

NexthopGroupHelper::NexthopGroupHelper(Inputs inputs)
    : in_(std::move(inputs)),
      kickTimeMaintainsAnchor_(Oyx::RegistryAnchor::make(in_.tapAggPmapGroupConfigDir, kickTimePath,
                                                         in_.tapAggPmapGroupConfigDir, nexthopGroupPath)) {
  TRACE(8, "");
  for (const auto& [source, componentId] : in_.mivoStatus->sourceComponentIdMap) {
    in_.allocator->freeGroupBitmapDel(componentId);
  }
}

Nox::NexthopGroupHwVia NexthopGroupHelper::findDesignatedHwVia(const Nox::NexthopGroupHwAdj& nhgHwAdj) const {
  TRACE(9, ": nexthop-group {}", nhgHwAdj.name());
  for (const auto& [position, via] : nhgHwAdj.via) {
    if (via.l2Intf != Vorin::IntfId() && via.outlif != Nox::NexthopGroupHwVia::invalidOutlif) {
      TRACE(8,
            " designated entry for nexthop-group {}: l2Intf: {}, hop: {}, "
            "outlif: {}",
            nhgHwAdj.name(), via.l2Intf, via.hop, via.outlif);
      return via;
    }
  }
  return {};
}

bool NexthopGroupHelper::hasMvGreNexthopGroup(const NexthopGroupList& nhgList) const {
  TRACE(9, "");
  for (const Pelto::String& nhgName : nhgList.nexthopGroupName) {
    if (in_.nhgStatus->allNexthopGroupType.get(nhgName) == NexthopGroupType::mvgre) {
      return true;
    }
  }
  return false;
}

Pelto::String NexthopGroupHelper::isSupportedNexthopGroupType(const Pelto::String& nhgName,
                                                              const Pelto::String& pmName) const {
  TRACE(9, "");
  if (in_.cliConfig->mode() == TapAgg::TapAggMode{}) {
    return {};
  }
  const auto type = in_.nhgStatus->allNexthopGroupType.get(nhgName).value_or(NexthopGroupType::nexthopGroupTypeNone);
  if (type == NexthopGroupType::nexthopGroupTypeNone || type == NexthopGroupType::mvgre ||
      type == NexthopGroupType::gre) {
    return {};
  }
  Qel::log(TAPAGG_NEXTHOP_GROUP_TYPE_UNSUPPORTED, getPmapName(pmName), nhgName, type);
  return unsupportedTypeText;
}

Pelto::String NexthopGroupHelper::getPmapName(const Pelto::String& name) {
  const auto first = name.find('%');
  const auto last = name.rfind('%');
  if (first == Pelto::String::npos || first == last) {
    return {};
  }
  return name.substr(first + 1, last - first - 1);
}

}  // namespace Hardware::Duve::Mivo
