#include "DuveMivo/tap/tunnel/TapAggMvGreTypes.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(MvGreEsemEntries);

Pelto::String enumName(MvGreEsemKeyType type) {
  switch (type) {
    case switchIdPortIdVlan: return "switchIdPortIdVlan";
    case policyIdVlan: return "policyIdVlan";
  }
  return Qel::format("{}", +static_cast<U8>(type));
}

MvGreEsemKey MvGreEsemKey::esemKeyForSwitchIdPortIdMap(U16 switchId, U16 portId) {
  return {switchIdPortIdVlan, U32{switchIdPortIdVlan} << typeShift | switchId, portId};
}

MvGreEsemKey MvGreEsemKey::esemKeyForPolicyIdMap(U16 policyId) {
  return {policyIdVlan, U32{policyIdVlan} << typeShift | policyId, 0};
}

Pelto::Ptr<MvGreEsemEntries> mvGreEsemEntriesFactory() { return std::make_shared<MvGreEsemEntries>(); }

}  // namespace Hardware::Duve::Mivo
