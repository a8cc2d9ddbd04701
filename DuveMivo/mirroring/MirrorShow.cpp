/*
 * Starts two hardware read-backs for one FAP, one of the mirroring setup and one of the egress
 * tables. Each method builds a shared read object from the request's socket, number and FAP, tells
 * it how many cores will reply to each command type, and hands it to the ring helper under the
 * request number. The reads then go out through the helper's read ring. Neither method returns a
 * result or changes a member of its own.
 */
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/MirroringEgressTableReadConfig.h"
#include "DuveMivo/chip/MirroringReadConfig.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"

// The two read-backs of the agent commands. Each counts the replies it waits for before it is registered, and is
// registered before its first read goes out; it answers on the socket, and closes it, when the last reply is in.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

void MirroringResourceMgrSm::showMirroring(U32 socket, FapId fap, U16 reqNum) {
  TRACE(8, "MirroringResourceMgrSm::showMirroring socket: {} fap: {}", socket, fap);
  const auto read = std::make_shared<MirroringReadConfig>(
      ReadConfig::Inputs{
          .duveStatus = in_.duveStatus, .smcd = in_.smcd, .socket = socket, .reqNum = reqNum, .fapId = fap},
      in_.mirroringHwConfig, in_.duveLagInternalLagConfig);
  // A FAP without a core count gives 0, so no reply is counted for it, yet the reads below are
  // still issued.
  const U8 cores = in_.duveStatus->numCores.get(fap).value_or(0);
  // Every type listed is counted once per core: with 2 cores, the seven types make 14 replies.
  for (const CmdType perCore :
       {CmdType::readIhbSnifActProfile, CmdType::readIhpLlMirrorProfile, CmdType::readItppSniffSysHeaderInfo,
        CmdType::readSnifActionTable, CmdType::readTxLlMirrorProfile, CmdType::readTxMirrorProfileMapping,
        CmdType::readIppdMirrorCodeToCmd}) {
    read->readQueueIs(perCore, cores);
  }
  in_.cmdRingHelper->readConfigIs(reqNum, read);
  const auto& ring = in_.cmdRingHelper->readCmdRingConfig();
  read->readRxPortMirrorInfo(ring);
  read->readTxPortMirrorInfo(ring);
  read->readTxMirrorProfileMapping(ring);
  read->readActionCmdSnifInfo(ring, snifTypeMirror_);
}

void MirroringResourceMgrSm::showMirroringEgressTable(U32 socket, FapId fap, U16 reqNum) {
  TRACE(8, "MirroringResourceMgrSm::showMirroringEgressTable socket: {} fap: {}", socket, fap);
  const auto read = std::make_shared<MirroringEgressTableReadConfig>(ReadConfig::Inputs{
      .duveStatus = in_.duveStatus, .smcd = in_.smcd, .socket = socket, .reqNum = reqNum, .fapId = fap});
  const U8 cores = in_.duveStatus->numCores.get(fap).value_or(0);
  // These three types go with the three reads below; a read added there needs its type counted
  // here, before the registration.
  read->readQueueIs(CmdType::readTxLlMirrorProfile, cores);
  read->readQueueIs(CmdType::readTxMirrorAction, cores);
  read->readQueueIs(CmdType::readTxMirrorProfileMapping, cores);
  in_.cmdRingHelper->readConfigIs(reqNum, read);
  const auto& ring = in_.cmdRingHelper->readCmdRingConfig();
  read->readTxPortMirrorInfo(ring);
  read->readTxMirrorAction(ring);
  read->readTxMirrorProfileMapping(ring);
}

}  // namespace Hardware::Duve::Mivo
