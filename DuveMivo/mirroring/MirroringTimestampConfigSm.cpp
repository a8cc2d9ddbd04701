/*
 * Combines an initialized flag with the mirroring status's timestamping flag into one enabled
 * answer, re-evaluated when the status changes and on cleanup.
 */
#include "DuveMivo/mirroring/MirroringTimestampConfigSm.h"

#include "platform/entities/Mirroring.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {

MirroringTimestampConfigSm::MirroringTimestampConfigSm(Pelto::Ptr<Qel::Dir> featureConfigDir,
                                                       Pelto::Ptr<const Mirroring::Status> mirroringStatus)
    : TimestampFeatureConfigSmBase(std::move(featureConfigDir)), mirroringStatus_(std::move(mirroringStatus)) {
  if (mirroringStatus_) {
    watch(mirroringStatus_->timestampingEnabled, &MirroringTimestampConfigSm::evaluateFeatureConfig);
  }
  initializedIs(true);
}

bool MirroringTimestampConfigSm::isFeatureEnabled() const {
  if (!initialized()) {
    return false;
  }
  // Reached only once initialized, so a null status is tolerated until then.
  QEL_ASSERT_AS(mirroringStatus_, "mirroringStatus()");
  return mirroringStatus_->timestampingEnabled();
}

void MirroringTimestampConfigSm::doCleanup() {
  // Cleared before the evaluation, so that isFeatureEnabled already answers false whatever the
  // status says.
  initializedIs(false);
  evaluateFeatureConfig();
}

// Only the flag needs restoring: doCleanup keeps the status pointer.
void MirroringTimestampConfigSm::resume() { initializedIs(true); }

}  // namespace Hardware::Duve::Mivo
