#include "platform/duve/CoprocessorTcamDbStatusSm.h"

#include "platform/duve/StatusQueries.h"

namespace VazaVivo {

CoprocessorTcamDbStatusSm::CoprocessorTcamDbStatusSm(
    Pelto::Ptr<const SchanAccel::CoprocessorStatusAttrLog> copStatusAttr,
    Pelto::Ptr<const Hardware::Duve::TcamSchan::TcamCopReadyStatus> tcamCopStatus,
    Pelto::Ptr<SchanAccel::CoprocessorStatus> outCopStatus, Pelto::Ptr<const Hardware::Duve::Status> hwDuveStatus,
    const Pelto::Ptr<const TcamDbStatusDirBySlice>&)
    : copStatusAttr_(std::move(copStatusAttr)),
      tcamCopStatus_(std::move(tcamCopStatus)),
      outCopStatus_(std::move(outCopStatus)),
      hwDuveStatus_(std::move(hwDuveStatus)) {
  watch(copStatusAttr_->coprocessor, &CoprocessorTcamDbStatusSm::update);
  watch(tcamCopStatus_->ready, &CoprocessorTcamDbStatusSm::update);
  watch(hwDuveStatus_->fapRevision, &CoprocessorTcamDbStatusSm::update);
  update();
}

void CoprocessorTcamDbStatusSm::update() {
  const SchanAccel::Fapmask present = getSystemFapmask(*hwDuveStatus_);
  for (const Pelto::String& name : outCopStatus_->coprocessor.keys()) {
    if (!copStatusAttr_->coprocessorHas(name) || !tcamCopStatus_->readyHas(name)) {
      outCopStatus_->coprocessorDel(name);
    }
  }
  SchanAccel::Fapmask served;
  for (const auto& [name, coprocessor] : copStatusAttr_->coprocessor) {
    if (tcamCopStatus_->readyHas(name)) {
      outCopStatus_->coprocessorIs(name, {coprocessor.fapId, coprocessor.fapmask & present});
      served |= coprocessor.fapmask;
    }
  }
  outCopStatus_->fapmaskIs(served & present);
}

}  // namespace VazaVivo
