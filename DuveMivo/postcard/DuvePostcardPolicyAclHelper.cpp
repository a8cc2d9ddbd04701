/*
 * Decides whether an interface can take a policy, and makes the sampling state machine look at an
 * interface again when the shared active set changes. That set may be null: then port channels
 * alone exist, and nothing is watched.
 */
#include "DuveMivo/postcard/DuvePostcardPolicyAclHelper.h"

#include "platform/framework/Reflection.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuvePostcardPolicyAclHelper");

namespace Hardware::Duve::Mivo {

QEL_DEFINE(PhyIntfSet);

bool DuvePostcardPolicyAclHelper::intfExists(Vorin::IntfId intf) const {
  const bool active = activeIntf_ && activeIntf_->intfHas(intf);
  ZTRACE(9, "intfExists intf: {} active: {}", intf, active);
  TRACE(9, "intf: {} active: {}", intf, active);
  return Vorin::PortChannelIntfId::isPortChannelIntfId(intf) || active;
}

DuvePostcardSamplePolicySm::DuvePostcardSamplePolicySm(Inputs inputs, Pelto::Ptr<const PhyIntfSet> activeIntf)
    : NoxSamplePolicySm(std::move(inputs)), activeIntf_(std::move(activeIntf)) {
  // Virtual dispatch from the base constructor cannot reach this class's watchConfiguration(), so
  // the watch is set here too.
  watchActiveIntf();
}

void DuvePostcardSamplePolicySm::watchConfiguration() {
  NoxSamplePolicySm::watchConfiguration();
  watchActiveIntf();
}

void DuvePostcardSamplePolicySm::watchActiveIntf() {
  if (activeIntf_) {
    watch(activeIntf_->intf, [this](Vorin::IntfId intf) { handleIntf(intf, false, 0); });
  }
}

}  // namespace Hardware::Duve::Mivo
