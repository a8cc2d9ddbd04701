/*
 * Builds a sub-interface's ESEM value from its status and reads the Duve.json toggle for egress
 * sub-interfaces, both afresh on each call, with no result kept here.
 */
#include "DuveMivo/sflow/SflowEsemSmOyxHelper.h"

#include "platform/entities/Interface.h"
#include "platform/framework/Toggles.h"

namespace Hardware::Duve::Mivo {

SflowEsemValue SflowEsemSmOyxHelper::subIntfSflowEsemValue(const Interface::SubIntfStatus& subIntfStatus) const {
  return SflowEsemValue::esemValueFromFormatIfIndex(0, subIntfStatus.ifIndex());
}

bool SflowEsemSmOyxHelper::toggleEgressSubIntfEnabled() const {
  return VeskToggles::getToggleState("Duve.json", "J2SflowAccelEgressSubIntf");
}

}  // namespace Hardware::Duve::Mivo
