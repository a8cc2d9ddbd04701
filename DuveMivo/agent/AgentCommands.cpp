#include "DuveMivo/agent/AgentCommands.h"

#include <algorithm>

#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/sflow/SflowIntfShowCommandHelper.h"
#include "DuveMivo/tap/show/TapAggShowHelper.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {
namespace {

using View = DuveMivoCommandCB::View;

/// The first that a command starts with is taken.
constexpr std::pair<std::string_view, View> keywords[] = {
    {"mirroring egress table", View::mirroringEgressTable},
    {"mirroring", View::mirroring},
    {"sflow", View::sflow},
};

}  // namespace

void TapAggShowCommandCB::handleCommand(U32 socket, const Pelto::String&) {
  TRACE(0, "virtual void Hardware::Duve::Mivo::TapAggShowCommandCB::handleCommand(U32, const String&)");
  agentSm_->tapAggShowHelper.ifFilled(&TapAggShowHelper::showTapAgg, socket);
  Agent::closeSocket(socket);
}

void DuveMivoCommandCB::handleCommand(U32 socket, const Pelto::String& command) {
  TRACE(0, "virtual void Hardware::Duve::Mivo::DuveMivoCommandCB::handleCommand(U32, const String&){}", command);
  const auto resourceMgr = agentSm_ ? agentSm_->mirroringResourceMgrSm() : nullptr;
  if (!resourceMgr) {
    TRACE(0, "DuveMivo::MirroringResourceMgrSm Unavailable for command {}", command);
    Agent::closeSocket(socket);
    return;
  }
  // A command that is refused uses up its number too.
  const auto cmdRingHelper = agentSm_->mivoCmdRingHelper();
  const U16 reqNum = cmdRingHelper ? cmdRingHelper->takeReqNum() : U16{0};
  const std::optional<ReadBack> readBack = accept(socket, command);
  if (!readBack) {
    return;
  }
  if (!agentSm_->mivoCmdRingSm()) {
    Agent::closeSocket(socket);
    return;
  }
  TRACE(9, "Issuing ReadConfig {} for {} DuveMivoCmdRingSm has {} readConfigs active ", reqNum, command,
        cmdRingHelper->readConfig().size());
  switch (readBack->view) {
    case View::mirroringEgressTable: return resourceMgr->showMirroringEgressTable(socket, readBack->fapId, reqNum);
    case View::mirroring: return resourceMgr->showMirroring(socket, readBack->fapId, reqNum);
    case View::sflow:
      if (const auto showHelper = agentSm_->sflowIntfShowCommandHelper()) {
        return showHelper->showSflow(socket, readBack->fapId, reqNum);
      }
      Agent::closeSocket(socket);
      return;
  }
}

std::optional<DuveMivoCommandCB::ReadBack> DuveMivoCommandCB::accept(U32 socket, const Pelto::String& command) const {
  const std::optional<ReadBack> readBack = parse(command);
  if (!readBack) {
    Agent::writeAnswer(socket, Qel::format("Unknown command '{}'\n", command));
    Agent::closeSocket(socket);
  }
  return readBack;
}

std::optional<DuveMivoCommandCB::ReadBack> DuveMivoCommandCB::parse(std::string_view command) const {
  for (const auto& [keyword, view] : keywords) {
    if (!command.starts_with(keyword)) {
      continue;
    }
    // A bare keyword has not even the separating character.
    const Pelto::String fapName(command.substr(std::min(keyword.size() + 1, command.size())));
    if (const auto fapId = duveSystemStatus_->fapId.get(fapName)) {
      return ReadBack{view, *fapId};
    }
    TRACE(0, "Unsupported FAP {} sent to DuveMivo Callback", fapName);
    break;
  }
  return std::nullopt;
}

}  // namespace Hardware::Duve::Mivo
