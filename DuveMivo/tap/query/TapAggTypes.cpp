#include "DuveMivo/tap/query/TapAggTypes.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {
namespace {

template <class Container>
auto compareBySizeFirst(const Container& left, const Container& right) -> decltype(left <=> right) {
  if (left.size() != right.size()) {
    return left.size() <=> right.size();
  }
  return left <=> right;
}

}  // namespace

QEL_DEFINE(TapPortListByGroup);
QEL_DEFINE(TapPortListByPolicy);
QEL_DEFINE(GroupComponentMap);

std::strong_ordering PortVlanList::operator<=>(const PortVlanList& other) const {
  return compareBySizeFirst(portVlan, other.portVlan);
}

U16 PortVlanList::portVlanDel(const MrouteLib::PortVlan& member) {
  const auto removed = portVlan.extract(member);
  return removed ? removed.mapped() : U16{0};
}

std::weak_ordering ComponentKeyList::operator<=>(const ComponentKeyList& other) const {
  return compareBySizeFirst(key, other.key);
}

}  // namespace Hardware::Duve::Mivo
