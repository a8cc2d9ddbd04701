#include "DuveMivo/chip/DuveMivoSchanCmd.h"

namespace Hardware::Duve::Mivo {

const Qel::TraceHandle cmdRingTrace("MivoCmdRing");

void DuveMivoSchanCmd::traceFill(const char* className, const SchanAccel::schan_xmsg_user_* msg, ChipType chipType,
                                 U8 coreId) {
  TRACE_TO(cmdRingTrace, 8, "{} Msg buf = {} chipType = {} coreId = {}", className, addressText(msg), chipType, coreId);
}

void DuveMivoSchanCmd::traceBeyondTable(const char* className, ChipType chipType, U32 entry) {
  TRACE_TO(cmdRingTrace, 0, "{} entry {} is beyond the table of chipType = {}: not written", className, entry,
           chipType);
}

FapMaskTypeList fapMaskTypesListJericho2() { return fapMaskTypeListFactory({6, 7, 8, 9, 10}); }

FapMaskTypeList fapMaskTypesListJericho3() { return fapMaskTypeListFactory({11, 12, 14}); }

FapMaskTypeList fapMaskTypesListJericho2Jericho3() { return fapMaskTypeListFactory({6, 7, 8, 9, 10, 11, 12, 14}); }

void cmdBatchEnqHelper(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring,
                       const Pelto::Ptr<SchanAccel::SchanCmds>& batch) {
  TRACE_TO(cmdRingTrace, 8, "Num cmds {}", batch->cmd().size());
  Duve::cmdBatchEnqHelper(ring, batch);
}

void enqueueAlone(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, Pelto::Ptr<SchanAccel::SchanCmd> cmd) {
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(std::move(cmd));
  cmdBatchEnqHelper(ring, batch);
}

}  // namespace Hardware::Duve::Mivo
