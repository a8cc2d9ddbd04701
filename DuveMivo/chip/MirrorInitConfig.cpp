/*
 * Writes the mirroring tables to a set of FAPs in one batch: the action and sniff mappings for the
 * whole mask, then, FAP by FAP, the map from Ethernet ports' queue pairs to recycle channels. The
 * port walk that forEachPortWithQueuePairs does feeds both that map and the list of queue pairs
 * held by other ports. Channels given out are recorded in ireCtxtMapInfo. When recycledQueuePairs
 * is present it carries the queue pairs led from one set-up to the next, so that stale ones can be
 * led back.
 */
#include "DuveMivo/chip/MirrorInitConfig.h"

#include "DuveMivo/chip/SflowTypes.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "platform/duve/ChannelId.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/framework/Assert.h"

QEL_TRACE_FACILITY("MivoCmdRing");

namespace Hardware::Duve::Mivo {

using SchanAccel::Fapmask;

void MirrorInitConfig::writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Fapmask& fapmask) const {
  TRACE(8, "MirrorInitConfig");
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(txMirrorActionWriteCmdFactory(fapmask, duveStatus, txGreSessions));
  // Code 0 too, though it maps to command 0 as a chip that no agent wrote holds it: every port that no session mirrors
  // leads to code 0, so a fault there would copy them all.
  for (U8 mirrorCode = 0; mirrorCode <= SnifProfile::max; ++mirrorCode) {
    // Code and command are the same number: code 5 leads to command 5. SnifProfile::max must stay
    // below 255, or the byte counter would wrap to 0 and the loop would not end.
    batch->cmdEnq(ippdMirrorCodeToCmdWriteCmdFactory(fapmask, duveStatus, mirrorCode, SnifProfile(mirrorCode)));
  }
  batch->cmdEnq(cfgMirrorActionNullProfileWriteCmdFactory(fapmask, duveStatus));
  batch->cmdEnq(cfgMapSniffToMirrorActionWriteCmdFactory(fapmask, duveStatus, nullptr, nullptr));
  batch->cmdEnq(cfgStackMirrorActionProfileWriteCmdFactory(fapmask, duveStatus));
  batch->cmdEnq(cfgMapStackActionProfileIdxWriteCmdFactory(fapmask, duveStatus));
  for (const auto& [fapId, fapType] : duveStatus->fapType) {
    // Queue pairs and cores belong to one FAP, so this map cannot be written for the whole mask at
    // once as the tables above are.
    if (recycleChannelNeeded(fapType) && fapmask.has(fapId)) {
      cmdEnqMirrQpToChannelMap(batch, fapId);
    }
  }
  cmdBatchEnqHelper(ring, batch);
}

// Calls `visit` with the interface, core, first queue pair and number of queue pairs of each port
// on the FAP that is fully mapped. `ethernet` picks either the Ethernet ports or all the others,
// never both. A port that lacks a mapping is traced and passed over, so it gets no channel until a
// later set-up finds it complete.
template <class Visit>
void MirrorInitConfig::forEachPortWithQueuePairs(FapId fapId, Visit&& visit, bool ethernet) const {
  const U32 numCores = duveStatus->numCores(fapId);
  for (const auto& [sppid, intf] : duveStatus->sppidToIntfId) {
    const PortMap portMap = duveStatus->portMap(sppid);
    if (Vorin::EthIntfId::isEthIntfId(intf) != ethernet || portMap.fapId != fapId) {
      continue;
    }
    const CoreMap coreMap = duveStatus->coreMap(sppid);
    if (!sppid.valid() || portMap == PortMap() || coreMap == CoreMap()) {
      TRACE(8, "MirrorInitConfig sppid:{}, not in duveStatus", sppid);
      continue;
    }
    const DuveTm::PortTmMap tmMap = tmMapping->portTmMap(sppid);
    if (tmMap.baseQPair == DuveTm::nullQPair) {
      TRACE(8, "MirrorInitConfig sppid:{} not in tmMapping", sppid);
      continue;
    }
    // Callers may index by core an array sized to the FAP's core count, as
    // cmdEnqMirrQpToChannelMap does; a core out of range must not reach them.
    if (coreMap.core >= numCores) {
      TRACE(8, "MirrorInitConfig sppid:{} is on core {} of a FAP with {} cores", sppid, coreMap.core, numCores);
      continue;
    }
    TRACE(8, "MirrorInitConfig intfId:{}, sppid:{}, portMap:{}, baseQPair:{}, numQPairs:{}, coreMap: {}", intf, sppid,
          portMap, tmMap.baseQPair, tmMap.numQPairs, coreMap);
    visit(intf, coreMap.core, tmMap.baseQPair, tmMap.numQPairs);
  }
}

std::set<std::pair<U8, U16>> MirrorInitConfig::queuePairsHeld(FapId fapId, bool ethernet) const {
  std::set<std::pair<U8, U16>> held;
  forEachPortWithQueuePairs(
      fapId,
      [&](Vorin::IntfId, LocalCoreId core, auto baseQPair, auto numQPairs) {
        for (U32 qPair = 0; qPair < numQPairs; ++qPair) {
          // A port on core 1 with base 40 and 4 queue pairs adds (1, 40) to (1, 43).
          held.emplace(static_cast<U8>(core.value()), static_cast<U16>(baseQPair + qPair));
        }
      },
      ethernet);
  return held;
}

// Gives each Ethernet port one recycle channel of its core and leads all of the port's queue pairs
// there, then leads leftover queue pairs back to channel 0. It only queues commands; writeHw sends
// the batch.
void MirrorInitConfig::cmdEnqMirrQpToChannelMap(const Pelto::Ptr<SchanAccel::SchanCmds>& batch, FapId fapId) const {
  TRACE(8, "MirrorInitConfig fapId: {}", fapId);
  const Fapmask fapmask = Fapmask::of(fapId);
  // Each core counts from the same first channel on its own: if that is N, two ports on core 0 get
  // N and N + 1, and a port on core 1 gets N again.
  std::vector<U32> nextChannel(duveStatus->numCores(fapId),
                               ChannelId::firstMirrRcyChannelId(duveStatus->fapRevision(fapId)));
  std::set<std::pair<U8, U16>> led;
  forEachPortWithQueuePairs(fapId, [&](Vorin::IntfId intf, LocalCoreId core, auto baseQPair, auto numQPairs) {
    const U32 recyclingChannelId = nextChannel[core.value()]++;
    // More ports on a core than it has recycle channels left is fatal, rather than letting two
    // ports share a channel.
    QEL_ASSERT(recyclingChannelId < Hardware::Duve::ChannelId::numRcyChannelsPerCore());
    for (U32 qPair = 0; qPair < numQPairs; ++qPair) {
      batch->cmdEnq(
          onCore(core, mirrQpToChannelMapWriteCmdFactory(fapmask, duveStatus, static_cast<U16>(baseQPair + qPair),
                                                         static_cast<U16>(recyclingChannelId))));
      led.emplace(static_cast<U8>(core.value()), static_cast<U16>(baseQPair + qPair));
    }
    // Recorded per interface, so that others can find the channel; it must be the same number that
    // the commands above carry.
    ireCtxtMapInfo->mirrChannelMapIs(intf, recyclingChannelId);
  });
  if (!recycledQueuePairs) {
    return;
  }
  // An earlier agent may have led the queue pairs that another kind of port, an L3 flood port say, holds now, where an
  // Ethernet port stood: whether the port held them at the start or came to them since, each set-up of the FAP leads
  // them back to channel 0 with those that no port holds.
  auto& before = (*recycledQueuePairs)[fapId];
  before.merge(queuePairsHeld(fapId, false));
  for (const auto& [core, qPair] : before) {
    // If (0, 8) and (0, 9) were led before and only (0, 8) is led now, (0, 9) goes to channel 0.
    // Those just led are skipped, as a later write in the same batch would undo theirs.
    if (!led.contains({core, qPair})) {
      TRACE(8, "MirrorInitConfig fapId:{} core:{} qPair:{} is led to no channel", fapId, core, qPair);
      batch->cmdEnq(onCore(LocalCoreId(core), mirrQpToChannelMapWriteCmdFactory(fapmask, duveStatus, qPair, 0)));
    }
  }
  // Replaces the remembered set through the reference, and only after the loop has read it. The
  // other ports' queue pairs merged above drop out here and are gathered afresh at the next
  // set-up.
  before = std::move(led);
}

}  // namespace Hardware::Duve::Mivo
