#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/agent/HwShadowChunk.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoCmdRingSm.h"
#include "DuveMivo/chip/ExemEmTableWriter.h"
#include "platform/duve/ExactMatch.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/Veldra.h"

// The wiring of the components through which the features reach the chips.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startCommandRing() {
  mivoCmdRingSmIs(name(), DuveMivoCmdRingSm::Inputs{.smcd = scsd(),
                                                    .coprocessorStatus = in_.coprocessorStatus,
                                                    .attachedCoprocessor = in_.attachedCoprocessor,
                                                    .cmdRingHelper = mivoCmdRingHelperIs(),
                                                    .mivoStatus = mounts_->mivoStatus});
}

void DuveMivoAgentSm::startTcamServices() {}

void DuveMivoAgentSm::startHwShadow() {
  constexpr U64 chunkSize = 512;
  veldraChunk.store(in_.veldra->createChunk(in_.veldra->name(), chunkSize, Veldra::ChunkMode{},
                                            getVeldraDmamemMode(*in_.duveSystemStatus)));
  exemTableMirrorOnCongestion.store(exemTableMirrorOnCongestionFactory(
      "exemTableMirrorOnCongestion", in_.duveSystemStatus, ExemEmTableSize::maxNumExemEntries));
  hwShadowIs("DuveMivoHwShadow")->tableIs(exemTableMirrorOnCongestion());
  createVeldraHwShadow(*hwShadow(), veldraChunk());
  exemEmTableWriterIs(ExemEmTableWriter::Inputs{.duveStatus = in_.duveSystemStatus,
                                                .cmdRingConfig = mivoCmdRingHelper()->writeCmdRingConfig(),
                                                .exemTableMirrorOnCongestion = exemTableMirrorOnCongestion(),
                                                .epmfMirrorInfo = mivoCmdRingSm()->epmfMirrorInfo(),
                                                .tapAggCliConfig = mounts_->tapAggMounts.tapAggCliConfig});
}

void DuveMivoAgentSm::startClb() {}

}  // namespace Hardware::Duve::Mivo
