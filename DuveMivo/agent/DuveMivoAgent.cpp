#include "DuveMivo/agent/DuveMivoAgent.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

QEL_DEFINE_TYPE(DuveMivoAgent);

void DuveMivoAgent::doInit() {
  TRACE(0, "Creating agent {}", name());
  entityManager()->getMountGroup(*this)->doClose();
}

void DuveMivoAgent::doMountsComplete(Vantry::MountStatus mountStatus, const Pelto::Ptr<Vantry::EntityManager>&) {
  TRACE(0, "Agent {}: doMountsComplete", name());
  QEL_ASSERT(mountStatus == Vantry::mountSuccess_);
}

}  // namespace Hardware::Duve::Mivo
