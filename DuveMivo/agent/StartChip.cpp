/*
 * Creates the command ring, the TCAM services, the hardware shadow and the CLB manager, and passes
 * each the mounts, inputs and earlier components it works with. startCommandRing comes first,
 * because the other three methods use the ring helper made there. The TCAM services also need its
 * shared shadow, and startHwShadow its ring machine.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/agent/HwShadowChunk.h"
#include "DuveMivo/chip/ClbResourceMgrSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoCmdRingSm.h"
#include "DuveMivo/chip/ExemEmTableWriter.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/ExactMatch.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/Veldra.h"
#include "platform/duve/tcam/SharedHwShadow.h"

// The wiring of the components through which the features reach the chips.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startCommandRing() {
  sharedHwShadowIs(sharedVeldraInfo());
  // The helper is created while these inputs are built; later steps fetch the same one through
  // mivoCmdRingHelper().
  mivoCmdRingSmIs(name(), DuveMivoCmdRingSm::Inputs{.smcd = scsd(),
                                                    .coprocessorStatus = in_.coprocessorStatus,
                                                    .attachedCoprocessor = in_.attachedCoprocessor,
                                                    .cmdRingHelper = mivoCmdRingHelperIs(),
                                                    .mivoStatus = mounts_->mivoStatus});
}

void DuveMivoAgentSm::startTcamServices() {
  const auto writeRing = mivoCmdRingHelper()->writeCmdRingConfig();
  // Request and reply entries are set before the manager and the writer below receive the data.
  // Both work on this one object.
  dbDataIs()->entryRequestIs(RuviVO::entryRequestFactory("DuveMivoEntryRequest"));
  dbData()->entryReplyIs(RuviVO::entryReplyFactory("DuveMivoEntryReply"));
  tcamDbManagerSmIs(MivoTcamDbManagerSm::Inputs{.hwDuveStatus = in_.duveSystemStatus,
                                                .tcamGrantStatus = mounts_->tcamMounts.tcamGrantStatus,
                                                .tcamRequestDir = mounts_->tcamMounts.tcamRequestDir,
                                                .sharedHwShadow = sharedHwShadow(),
                                                .writeCmdRingConfig = writeRing,
                                                .dbData = dbData()});
  // The returned list is dereferenced, so it must not be null.
  tcamDbManagerSm()->insertFapTcams(*supportedFapRevMajors(*in_.duveSystemStatus, fapTypeJericho));
  tcamWriterIs(scsd(), dbData(), sharedHwShadow(), writeRing);
}

void DuveMivoAgentSm::startHwShadow() {
  // Has to hold the chunk header and, for each table, its header, data and guard words. Check it
  // whenever a table is added or grows, since a table that does not fit is fatal.
  constexpr U64 chunkSize = 512;
  veldraChunk.store(in_.veldra->createChunk(in_.veldra->name(), chunkSize, Veldra::ChunkMode{},
                                            getVeldraDmamemMode(*in_.duveSystemStatus)));
  exemTableMirrorOnCongestion.store(exemTableMirrorOnCongestionFactory(
      "exemTableMirrorOnCongestion", in_.duveSystemStatus, ExemEmTableSize::maxNumExemEntries));
  // The table must be in the shadow before the layout below, which places only the tables it finds
  // there. The writer, made last, gets this same table with its place already known.
  hwShadowIs("DuveMivoHwShadow")->tableIs(exemTableMirrorOnCongestion());
  createVeldraHwShadow(*hwShadow(), veldraChunk());
  exemEmTableWriterIs(ExemEmTableWriter::Inputs{.duveStatus = in_.duveSystemStatus,
                                                .cmdRingConfig = mivoCmdRingHelper()->writeCmdRingConfig(),
                                                .exemTableMirrorOnCongestion = exemTableMirrorOnCongestion(),
                                                .epmfMirrorInfo = mivoCmdRingSm()->epmfMirrorInfo(),
                                                .tapAggCliConfig = mounts_->tapAggMounts.tapAggCliConfig});
}

void DuveMivoAgentSm::startClb(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors) {
  clbResourceMgrSmIs(fapRevMajors, in_.duveSystemStatus, mivoCmdRingHelper());
}

}  // namespace Hardware::Duve::Mivo
