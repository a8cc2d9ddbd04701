#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/mirroring/MirroringTimestampConfigSm.h"

namespace Hardware::Duve::Mivo {

// Whatever the chips, the timestamping service hears whether mirroring stamps packets.
void DuveMivoAgentSm::startMirroringTimestamping() {
  mirroringTimestampConfigSmIs(mounts_->tapAggMounts.timestampConfigDir, mounts_->mirroringMounts.mirroringStatus);
}

}  // namespace Hardware::Duve::Mivo
