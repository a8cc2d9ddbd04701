#include "DuveMivo/recovery/Rewrites.h"

#include <fmt/format.h>

#include <map>

#include "DuveMivo/chip/ClbResourceMgrSm.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowResourceMgrSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/Fapmask.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

namespace Hardware::Duve::Mivo {
namespace {

using ::Duve::Interrupts::DuveInterruptId;

struct InterruptRow {
  Rewrite rewrite;
  std::vector<DuveInterruptId> ids;
};

// The interrupts of each memory that holds something of the agent's, for each chip generation.
const std::vector<InterruptRow> interruptTable = {
    {Rewrite::tcamRules, {30744,  30760,  30761,  30762,  50688,  50697,  50698,  50699,  60809,  60825, 60826,
                          60827,  80270,  80271,  80272,  80274,  80275,  90281,  90282,  90283,  90286, 90287,
                          101395, 101396, 101397, 101400, 101401, 110319, 110320, 110321, 110324, 110325}},
    {Rewrite::mirrorInit, {81279, 81280, 91228, 91229, 100698, 100699, 111118, 111119}},
    {Rewrite::snifActionCmds,
     {80636, 80637, 81406, 81407, 90610, 90611, 91405, 91406, 101171, 101172, 102395, 102396, 110332, 110333, 111232,
      111233}},
    {Rewrite::fwdActProfiles,
     {81136, 81166, 81167, 91093, 91123, 91124, 101585, 101635, 101636, 110962, 110992, 110993}},
    {Rewrite::txPortMirrorInfo,
     {80978, 80979, 80980, 90937, 90938, 90939, 101469, 101470, 101471, 110676, 110677, 110678}},
    {Rewrite::rxPortMirrorInfo,
     {80711, 80712, 80713, 90691, 90692, 90693, 100790, 100791, 100792, 110444, 110445, 110446}},
    {Rewrite::esemTables, {81691, 91702, 102417, 111473}},
    {Rewrite::eoemTables, {81689, 81690, 91700, 91701, 102415, 102416, 111471, 111472}},
};

const std::map<DuveInterruptId, Rewrite>& rewriteById() {
  static const std::map<DuveInterruptId, Rewrite> byId = [] {
    std::map<DuveInterruptId, Rewrite> result;
    for (const InterruptRow& row : interruptTable) {
      for (const DuveInterruptId id : row.ids) {
        QEL_ASSERT_AS(result.emplace(id, row.rewrite).second, "each interrupt once", id);
      }
    }
    return result;
  }();
  return byId;
}

/// The words that announce each rewrite; the walks announce each port instead.
const char* announcement(Rewrite rewrite) {
  switch (rewrite) {
    case Rewrite::tcamRules: return "Re-download TCAM rules";
    case Rewrite::mirrorInit: return "Re-process mirrorHwInit";
    case Rewrite::snifActionCmds: return "Re-process SNIF ActionCmds";
    case Rewrite::fwdActProfiles: return "Re-download IPPD_FWD_ACT_PROFILE";
    case Rewrite::esemTables: return "Re-download ESEM tables";
    case Rewrite::eoemTables: return "Re-download EOEM tables";
    case Rewrite::txPortMirrorInfo:
    case Rewrite::rxPortMirrorInfo: break;
  }
  return nullptr;
}

/// Writes a record of the rewrite at level 9: the parity handlers' also go to the binary trace. The walks write one
/// for each queued port of the switch, so the record is formed once, on the stack, and only when a trace takes it.
template <class... Args>
void say(const RewriteRequest& request, Qel::FormatString<Args...> text, const Args&... args) {
  Zephlog::TraceHandle& binaryTrace = Zephlog::defaultHandle();
  const bool binary = request.machine == RecoveryMachine::parity && binaryTrace.takes(9);
  if (!binary && !request.trace.enabled(9)) {
    return;
  }
  fmt::memory_buffer record;
  record.append(request.speaker);
  record.append(std::string_view(": "));
  Qel::formatTo(record, text, args...);
  const std::string_view line(record.data(), record.size());
  TRACE_TO(request.trace, 9, "{}", line);
  if (binary) {
    binaryTrace.write(9, line);
  }
}

template <class Requests>
std::vector<Vorin::IntfId> keysOf(const Requests& requests) {
  std::vector<Vorin::IntfId> keys;
  for (const auto& [intf, info] : requests) {
    keys.push_back(intf);
  }
  return keys;
}

/// The TX or RX walk: the queued port-mirror info of each port of the FAP is written again. A port that has no place
/// yet, or lies on another FAP, is passed by.
void rewritePorts(const std::vector<Vorin::IntfId>& queued, std::string_view direction, const FapPortData& fapPortData,
                  const RewriteRequest& request, const std::function<void(Vorin::IntfId)>& write) {
  const bool parity = request.machine == RecoveryMachine::parity;
  for (const Vorin::IntfId intf : queued) {
    const PortMap portMap = fapPortData.intfToPortMap(intf);
    if (portMap == PortMap()) {
      say(request, "intfId: {} portMap not ready", intf);
    } else if (portMap.fapId != request.fapId) {
      if (parity) {
        say(request, "intfId: {} not on fap", intf);
      } else {
        say(request, "intfId: {} not on fap: {}", intf, request.fapName);
      }
    } else {
      say(request, "{}Re-process {}PortMirrorInfoWriteReq( {} )", parity ? "intfId: " : "", direction, intf);
      write(intf);
    }
  }
}

/// Every feature's TCAM entries stand in the shadow. The postcard client writes its own databases again while it runs,
/// and says so; every other database, or every one when the client wrote nothing, is written from here.
void rewriteTcamBanks(const RecoveryTargets& targets, FapId fapId, const SchanAccel::Fapmask& fapMask) {
  const bool postcardWritten = targets.postcardClientSm && targets.postcardClientSm->handleTcamParity(fapId);
  if (!targets.tcamDbManagerSm) {
    return;
  }
  std::set<VazaVivo::Database> databases = targets.tcamDbManagerSm->databases();
  if (postcardWritten) {
    for (const VazaVivo::Database db : DuvePostcardPolicyClientSm::tcamDatabases()) {
      databases.erase(db);
    }
  }
  targets.tcamDbManagerSm->downloadShadow(fapMask, databases);
}

}  // namespace

RecoveryTargets recoveryTargets(
    Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> duveInterruptStatus,
    Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
    Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm,
    Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm, Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
    Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm, Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm,
    Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm) {
  return {
      .duveStatus = std::move(duveStatus),
      .duveInterruptStatus = std::move(duveInterruptStatus),
      .fapPortData = std::move(fapPortData),
      .mirroringResourceMgrSm = std::move(mirroringResourceMgrSm),
      .sflowResourceMgrSm = std::move(sflowResourceMgrSm),
      .mirrorOnDropResourceMgrSm = std::move(mirrorOnDropResourceMgrSm),
      .clbResourceMgrSm = std::move(clbResourceMgrSm),
      .sflowAccelRunnabilitySm = std::move(sflowAccelRunnabilitySm),
      .postcardClientSm = std::move(postcardClientSm),
      .tcamDbManagerSm = std::move(tcamDbManagerSm),
      .mvGreEsemMgrSm = std::move(mvGreEsemMgrSm),
  };
}

bool onOneFap(Rewrite rewrite) {
  return rewrite != Rewrite::snifActionCmds && rewrite != Rewrite::esemTables && rewrite != Rewrite::eoemTables;
}

std::optional<Rewrite> rewriteOfInterrupt(DuveInterruptId id) {
  const auto found = rewriteById().find(id);
  return found == rewriteById().end() ? std::nullopt : std::optional(found->second);
}

std::vector<DuveInterruptId> recoveryInterruptIds() {
  std::vector<DuveInterruptId> ids;
  for (const auto& [id, rewrite] : rewriteById()) {
    ids.push_back(id);
  }
  return ids;
}

const std::vector<ParityBlock>& parityBlocks() {
  static const std::vector<ParityBlock> blocks = {
      {Block::epni, "DuveMivoEpniParityHandler", Rewrite::mirrorInit},
      {Block::etppa, "DuveMivoNullParityHandler", std::nullopt},
      {Block::etppb, "DuveMivoEtppbParityHandler", Rewrite::txPortMirrorInfo},
      {Block::ippe, "DuveMivoIppeParityHandler", Rewrite::rxPortMirrorInfo},
      {Block::itpp0, "DuveMivoItppParityHandler", Rewrite::snifActionCmds},
      {Block::itpp1, "DuveMivoItppParityHandler", Rewrite::snifActionCmds},
      {Block::ippd, "DuveMivoIppdParityHandler", Rewrite::fwdActProfiles},
      {Block::mdbEoem0, "DuveMivoMdbEoemParityHandler", Rewrite::eoemTables},
      {Block::mdbEoem1, "DuveMivoMdbEoemParityHandler", Rewrite::eoemTables},
      {Block::mdbEsem, "DuveMivoMdbEsemParityHandler", Rewrite::esemTables},
      {Block::tcam, "DuveMivoTcamParityHandler", Rewrite::tcamRules},
  };
  return blocks;
}

void rewrite(Rewrite rewrite, const RecoveryTargets& targets, const RewriteRequest& request) {
  if (const char* text = announcement(rewrite)) {
    say(request, "{}", text);
  }
  MirroringResourceMgrSm* const mirroring = targets.mirroringResourceMgrSm.get();
  const auto mask = [&] { return SchanAccel::Fapmask::of(request.fapId.value()); };
  switch (rewrite) {
    case Rewrite::tcamRules: rewriteTcamBanks(targets, request.fapId, mask()); break;
    case Rewrite::mirrorInit:
      if (mirroring) {
        mirroring->mirrorHwInit(mask());
      }
      break;
    case Rewrite::snifActionCmds:
      if (mirroring) {
        mirroring->doProgramActionCmds();
      }
      if (targets.sflowResourceMgrSm) {
        targets.sflowResourceMgrSm->doProgramActionCmds();
        targets.sflowResourceMgrSm->blankUnheldAccelProfiles();
      }
      if (targets.mirrorOnDropResourceMgrSm) {
        targets.mirrorOnDropResourceMgrSm->programActionCmdMirrorOnDropInfo();
      }
      if (targets.clbResourceMgrSm) {
        targets.clbResourceMgrSm->doProgramActionCmds();
      }
      if (targets.postcardClientSm) {
        targets.postcardClientSm->rewriteSnifProfile();
      }
      break;
    case Rewrite::fwdActProfiles:
      if (mirroring) {
        mirroring->downloadTrapIdTable(mask());
      }
      if (targets.sflowResourceMgrSm) {
        targets.sflowResourceMgrSm->downloadTrapIdTable(request.fapId);
      }
      break;
    case Rewrite::txPortMirrorInfo:
      if (mirroring) {
        rewritePorts(keysOf(mirroring->txPortMirrorInfoWriteReq()), "tx", *targets.fapPortData, request,
                     [mirroring](Vorin::IntfId intf) { mirroring->handleTxPortMirrorInfoWriteReq(intf); });
        // The walk knows the sessions' sources alone; every other port holds what egress sFlow or the reset of the
        // ports that no source holds gave it, and the record of the tables holds all of it.
        mirroring->writeTxMirrorTablesAgain(request.fapId);
      }
      break;
    case Rewrite::rxPortMirrorInfo:
      if (mirroring) {
        rewritePorts(keysOf(mirroring->rxPortMirrorInfoWriteReq()), "rx", *targets.fapPortData, request,
                     [mirroring](Vorin::IntfId intf) { mirroring->handleRxPortMirrorInfoWriteReq(intf); });
        // The walk knows the sessions' sources alone; every other port holds the 0 of a port that no RX source holds,
        // and the record of the tables holds it.
        mirroring->writeRxMirrorTablesAgain(request.fapId);
      }
      break;
    case Rewrite::esemTables:
      // MvGre's entries first, as a start leaves them: accelerated sFlow writes its own after MvGre's first clear.
      if (targets.mvGreEsemMgrSm) {
        targets.mvGreEsemMgrSm->rewriteEntries();
      }
      if (targets.sflowAccelRunnabilitySm) {
        targets.sflowAccelRunnabilitySm->downloadEsemTables();
      }
      break;
    case Rewrite::eoemTables:
      if (targets.sflowAccelRunnabilitySm) {
        targets.sflowAccelRunnabilitySm->downloadEoamTables();
      }
      break;
  }
}

}  // namespace Hardware::Duve::Mivo
