#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/agent/HwShadowChunk.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/Veldra.h"

// The wiring of the components through which the features reach the chips.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startCommandRing() {}

void DuveMivoAgentSm::startTcamServices() {}

void DuveMivoAgentSm::startHwShadow() {
  constexpr U64 chunkSize = 512;
  veldraChunk.store(in_.veldra->createChunk(in_.veldra->name(), chunkSize, Veldra::ChunkMode{},
                                            getVeldraDmamemMode(*in_.duveSystemStatus)));
  hwShadowIs("DuveMivoHwShadow");
  createVeldraHwShadow(*hwShadow(), veldraChunk());
}

void DuveMivoAgentSm::startClb() {}

}  // namespace Hardware::Duve::Mivo
