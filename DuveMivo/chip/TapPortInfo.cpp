#include "DuveMivo/chip/TapPortInfo.h"

#include "DuveMivo/chip/WriteCmds.h"
#include "platform/entities/DuveStatus.h"

QEL_TRACE_FACILITY("MivoCmdRing");

namespace Hardware::Duve {

bool isClmacBlock(const Pelto::Ptr<const Status>& duveStatus, Vorin::IntfId intfId) {
  const auto beyond = [&](AradNifSerdesId lastCdmacSerdes) {
    const AradNifSerdesId* serdes = duveStatus->primarySerdesId.find(intfId);
    return !serdes || *serdes > lastCdmacSerdes;
  };
  // Only two chips have both kinds of MAC, with the CDMACs on their first SerDes.
  const FapId fapId = duveStatus->portMap(duveStatus->systemPhyPortId(intfId)).fapId;
  switch (duveStatus->fapRevision(fapId).revMajor()) {
    case revMajorBcm88800: return beyond(31);
    case revMajorBcm88480: return beyond(15);
    default: return false;
  }
}

}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

using SchanAccel::Fapmask;
using Vorin::InternalRecircIntfId;

TapPortInfo::TapPortInfo(Pelto::Ptr<const Status> chipStatus, Pelto::Ptr<const MivoStatus> featureStatus,
                         Vorin::IntfId intf)
    : duveStatus(std::move(chipStatus)), mivoStatus(std::move(featureStatus)), intfId(intf) {}

void TapPortInfo::writeRsvMask(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const {
  if (InternalRecircIntfId::isInternalRecircIntfId(intfId) || nifPort == noNifPort) {
    return;
  }
  TRACE(8, "TapPortInfo mask: {}", macRsvMask);
  const auto factory = clmac ? clportMacRsvMaskWriteCmdFactory : cdmacRsvMaskWriteCmdFactory;
  enqueueAlone(ring, factory(Fapmask::of(fapId), duveStatus, nifPort, macRsvMask));
}

void TapPortInfo::writeRxMaxSize(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const {
  if (InternalRecircIntfId::isInternalRecircIntfId(intfId) || nifPort == noNifPort) {
    return;
  }
  TRACE(8, "TapPortInfo rxMaxSize: {}", rxMaxSize);
  const auto factory = clmac ? clmacRxMaxSizeWriteCmdFactory : cdmacRxMaxSizeWriteCmdFactory;
  enqueueAlone(ring, factory(Fapmask::of(fapId), duveStatus, nifPort, rxMaxSize));
}

void TapPortInfo::writePtcProfile(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, bool tapAggOn) const {
  TRACE(8, "TapPortInfo");
  enqueueAlone(ring, onCore(coreId, ippeLlrPtcTableWriteCmdFactory(Fapmask::of(fapId), duveStatus, mivoStatus, fapId,
                                                                   fapPortId, tapAggOn)));
}

}  // namespace Hardware::Duve::Mivo
