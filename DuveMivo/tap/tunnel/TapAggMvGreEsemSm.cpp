#include "DuveMivo/tap/tunnel/TapAggMvGreEsemSm.h"

#include "platform/framework/Assert.h"

QEL_TRACE_FACILITY("TapAggMvGreEsemSm");

namespace Hardware::Duve::Mivo {

TapAggMvGreEsemSm::TapAggMvGreEsemSm(const Pelto::Ptr<const TapAgg::CliConfig>& tapAggCliConfig,
                                     const Pelto::Ptr<MvGreEsemEntries>& mvGreEsemEntries)
    : Reactor("TapAggMvGreEsemSm"), tapAggCliConfig_(tapAggCliConfig), mvGreEsemEntries_(mvGreEsemEntries) {
  QEL_ASSERT(mvGreEsemEntries_, "TapAggMvGreEsemSm needs its entries");
  handleInitialized();
}

// The switch ports' mappings reach the entries first, then the policies', each map in its key order. Each output is
// looked at once as soon as it is watched, before anything is applied: that look only traces.
void TapAggMvGreEsemSm::handleInitialized() {
  TRACE(3, "handleInitialized");
  const Oyx::SmControl control{.priority = childPriority};
  mvGreSwitchIdPortIdEsemSm_ = std::make_shared<MvGreSwitchIdPortIdEsemSm>(tapAggCliConfig_, control);
  mvGreSwitchIdPortIdEsemSm_->follow(*this);
  watch(mvGreSwitchIdPortIdEsemSm_->outputState()->publicStreamOutput,
        &TapAggMvGreEsemSm::handleMvGreSwitchIdPortIdEsemSmInput);
  handleMvGreSwitchIdPortIdEsemSmInput();
  mvGrePolicyIdEsemSm_ = std::make_shared<MvGrePolicyIdEsemSm>(tapAggCliConfig_, control);
  mvGrePolicyIdEsemSm_->follow(*this);
  watch(mvGrePolicyIdEsemSm_->outputState()->publicStreamOutput, &TapAggMvGreEsemSm::handleMvGrePolicyIdEsemSmInput);
  handleMvGrePolicyIdEsemSmInput();
  initialized_ = true;
  mvGreSwitchIdPortIdEsemSm_->start();
  mvGrePolicyIdEsemSm_->start();
}

void TapAggMvGreEsemSm::handleMvGreSwitchIdPortIdEsemSmInput() {
  TRACE(3, "handleMvGreSwitchIdPortIdEsemSmInput");
  if (initialized_) {
    const PublicStreamOutput& output = mvGreSwitchIdPortIdEsemSm_->outputState()->publicStreamOutput();
    handlePublicStreamOutput(output.attr0, output.attr1);
  }
}

void TapAggMvGreEsemSm::handleMvGrePolicyIdEsemSmInput() {
  TRACE(3, "handleMvGrePolicyIdEsemSmInput");
  if (initialized_) {
    const PublicStreamOutput& output = mvGrePolicyIdEsemSm_->outputState()->publicStreamOutput();
    handlePublicStreamOutput(output.attr0, output.attr1);
  }
}

void TapAggMvGreEsemSm::handlePublicStreamOutput(const MvGreEsemKey& esemKey, const MvGreEsemValue& esemValue) {
  TRACE(3, "handlePublicStreamOutput esemKey: {} esemValue: {}", esemKey, esemValue);
  if (esemValue.value == 0) {
    mvGreEsemEntries_->mvGreEsemDel(esemKey);
  } else {
    mvGreEsemEntries_->mvGreEsemIs(esemKey, esemValue);
  }
}

}  // namespace Hardware::Duve::Mivo
