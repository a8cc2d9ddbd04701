#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"

#include "DuveMivo/chip/EsemCmds.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreSchanCmdTypes.h"
#include "platform/duve/CmdRing.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"

QEL_TRACE_FACILITY("TapAggMvGreEsemMgrSm");

namespace Hardware::Duve::Mivo {
namespace {

template <class P>
const P& required(const P& input, const char* name) {
  QEL_ASSERT(input, "TapAggMvGreEsemMgrSm needs " << name);
  return input;
}

}  // namespace

TapAggMvGreEsemMgrSm::TapAggMvGreEsemMgrSm(const Inputs& inputs)
    : Reactor("TapAggMvGreEsemMgrSm"),
      in_{required(inputs.mvGreEsemEntries, "mvGreEsemEntries"),
          required(inputs.tmMapping, "tmMapping"),
          required(inputs.duveStatus, "duveStatus"),
          required(inputs.mdbStatus, "mdbStatus"),
          required(inputs.writeCmdRingConfig, "writeCmdRingConfig"),
          required(inputs.writeCmdRingStatus, "writeCmdRingStatus"),
          required(inputs.mivoStatus, "mivoStatus")} {
  watch(in_.mvGreEsemEntries->mvGreEsem, &TapAggMvGreEsemMgrSm::handleEsemEntry);
  watch(in_.writeCmdRingStatus->completedVersion, &TapAggMvGreEsemMgrSm::handleCompletedVersion);
  handleInitialized();
}

// With entries, the first flush takes whatever an earlier run left. With none, the tables are left alone, and with
// them accelerated sFlow's entries, unless an earlier run may have left some of MvGre's: the deletes or the clear that
// would have taken them went with that run's queued commands, and a first start with nothing mapped leaves none.
void TapAggMvGreEsemMgrSm::handleInitialized() {
  TRACE(9, "handleInitialized");
  if (in_.mvGreEsemEntries->mvGreEsem.empty() && in_.mivoStatus->mvGreEsemWritten()) {
    flush();
    noteEmptied();
    return;
  }
  handlePortMapVersion();
}

void TapAggMvGreEsemMgrSm::handleEsemEntry(const MvGreEsemKey& key) {
  TRACE(9, "handleEsemEntry key: {}", key);
  if (const auto value = in_.mvGreEsemEntries->mvGreEsem.get(key)) {
    addEntry(key, *value);
  } else {
    delEntry(key);
  }
}

void TapAggMvGreEsemMgrSm::addEntry(const MvGreEsemKey& key, const MvGreEsemValue& value) {
  TRACE(9, "addEntry key: {} value: {}", key, value);
  emptiedVersion_.reset();
  in_.mivoStatus->mvGreEsemWrittenIs(true);
  MvGreEsemConfig(in_.duveStatus, emDbsInsert, key, value).writeAllHw(in_.writeCmdRingConfig);
}

void TapAggMvGreEsemMgrSm::delEntry(const MvGreEsemKey& key) {
  TRACE(9, "delEntry key: {}", key);
  MvGreEsemConfig(in_.duveStatus, emDbsDelete, key, {}).writeAllHw(in_.writeCmdRingConfig);
  noteEmptied();
}

void TapAggMvGreEsemMgrSm::noteEmptied() {
  if (!in_.mvGreEsemEntries->mvGreEsem.empty() || !in_.mivoStatus->mvGreEsemWritten()) {
    return;
  }
  // Every batch enqueued so far is done when the completed version reaches this one.
  emptiedVersion_ = in_.writeCmdRingConfig->enqueueVersion();
  handleCompletedVersion();
}

void TapAggMvGreEsemMgrSm::handleCompletedVersion() {
  if (emptiedVersion_ && *emptiedVersion_ <= in_.writeCmdRingStatus->completedVersion()) {
    emptiedVersion_.reset();
    in_.mivoStatus->mvGreEsemWrittenIs(false);
  }
}

void TapAggMvGreEsemMgrSm::flush() {
  TRACE(9, "flush");
  flushed_ = true;
  clearEsemTables(in_.writeCmdRingConfig, in_.duveStatus, in_.mdbStatus, {fapTypeJericho2});
}

// The port map and the TM mapping are not consulted: every call clears and rewrites all.
void TapAggMvGreEsemMgrSm::handlePortMapVersion() {
  TRACE(9, "handlePortMapVersion");
  if (in_.mvGreEsemEntries->mvGreEsem.empty()) {
    return;
  }
  flush();
  rewriteEntries();
}

void TapAggMvGreEsemMgrSm::rewriteEntries() {
  TRACE(9, "rewriteEntries");
  for (const auto& key : in_.mvGreEsemEntries->mvGreEsem.keys()) {
    handleEsemEntry(key);
  }
}

}  // namespace Hardware::Duve::Mivo
