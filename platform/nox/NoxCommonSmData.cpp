/*
 * Defines the entity types for switch-wide state and enters the CPU interface in `cpuIntf` on
 * construction.
 */
#include "platform/nox/NoxCommonSmData.h"

#include "platform/framework/Reflection.h"

namespace Nox {

QEL_DEFINE(NoxLagPortList);

NoxCommonSmData::NoxCommonSmData(Qel::String entityName) : QelBase(std::move(entityName)) {
  cpuIntfIs(Vorin::IntfId("Cpu"), true);
}
NoxCommonSmData::~NoxCommonSmData() = default;
QEL_DEFINE_TYPE(NoxCommonSmData);

}  // namespace Nox
