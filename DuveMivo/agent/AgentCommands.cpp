#include "DuveMivo/agent/AgentCommands.h"

#include <algorithm>

#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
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
  const auto cmdRingHelper = agentSm_->mivoCmdRingHelper();
  if (!agentSm_->mirroringResourceMgrSm() || !cmdRingHelper) {
    TRACE(0, "DuveMivo::MirroringResourceMgrSm Unavailable for command {}", command);
    Agent::closeSocket(socket);
    return;
  }
  const U16 reqNum = cmdRingHelper->takeReqNum();
  const std::optional<ReadBack> readBack = accept(socket, command);
  if (!readBack) {
    return;
  }
  const auto showHelper = agentSm_->sflowIntfShowCommandHelper();
  // The mirroring views have no read-back of their own yet.
  if (!agentSm_->mivoCmdRingSm() || !agentSm_->mirroringResourceMgrSm() || readBack->view != View::sflow ||
      !showHelper) {
    Agent::closeSocket(socket);
    return;
  }
  TRACE(9, "Issuing ReadConfig {} for {} DuveMivoCmdRingSm has {} readConfigs active ", reqNum, command,
        cmdRingHelper->readConfig().size());
  showHelper->showSflow(socket, readBack->fapId, reqNum);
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
