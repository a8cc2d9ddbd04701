#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"

#include "DuveMivo/chip/EsemCmds.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreSchanCmdTypes.h"
#include "platform/entities/DuveStatus.h"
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
      in_{required(inputs.mvGreEsemEntries, "mvGreEsemEntries"), required(inputs.tmMapping, "tmMapping"),
          required(inputs.duveStatus, "duveStatus"), required(inputs.mdbStatus, "mdbStatus"),
          required(inputs.writeCmdRingConfig, "writeCmdRingConfig")} {
  watch(in_.mvGreEsemEntries->mvGreEsem, &TapAggMvGreEsemMgrSm::handleEsemEntry);
  handleInitialized();
}

void TapAggMvGreEsemMgrSm::handleInitialized() {
  TRACE(9, "handleInitialized");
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
  MvGreEsemConfig(in_.duveStatus, emDbsInsert, key, value).writeAllHw(in_.writeCmdRingConfig);
}

void TapAggMvGreEsemMgrSm::delEntry(const MvGreEsemKey& key) {
  TRACE(9, "delEntry key: {}", key);
  MvGreEsemConfig(in_.duveStatus, emDbsDelete, key, {}).writeAllHw(in_.writeCmdRingConfig);
}

void TapAggMvGreEsemMgrSm::flush() {
  TRACE(9, "flush");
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
