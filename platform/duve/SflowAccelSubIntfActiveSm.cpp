#include "platform/duve/SflowAccelSubIntfActiveSm.h"

#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"

namespace Hardware::Duve {

SflowAccelSubIntfActiveSm::SflowAccelSubIntfActiveSm(Pelto::Ptr<const Sflow::Status> sflowStatus,
                                                     Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability)
    : sflowStatus_(std::move(sflowStatus)), sflowAccelRunnability_(std::move(sflowAccelRunnability)) {
  enabled_ = evaluate();
  if (sflowStatus_) {
    watch(sflowStatus_->ingressSubintf, &SflowAccelSubIntfActiveSm::handleChange);
  }
  if (sflowAccelRunnability_) {
    watch(sflowAccelRunnability_->runnable, &SflowAccelSubIntfActiveSm::handleChange);
  }
}

SflowAccelSubIntfActiveSm::~SflowAccelSubIntfActiveSm() = default;

bool SflowAccelSubIntfActiveSm::evaluate() const {
  return sflowStatus_ && sflowAccelRunnability_ && sflowStatus_->ingressSubintf() && sflowAccelRunnability_->runnable();
}

void SflowAccelSubIntfActiveSm::handleChange() {
  const bool enabled = evaluate();
  if (enabled != enabled_) {
    enabled_ = enabled;
    onSflowAccelSubIntfChanged(enabled);
  }
}

}  // namespace Hardware::Duve
