#pragma once

#include "platform/duve/Ids.h"
#include "platform/statedb/AgentCommand.h"

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

class DuveMivoAgentSm;

/// Answers every command of its type, whatever the text, with the TAP aggregation dump.
class TapAggShowCommandCB : public Agent::AgentCommandCallback {
 public:
  TapAggShowCommandCB(Pelto::String name, Pelto::String commandType, const DuveMivoAgentSm* agentSm)
      : AgentCommandCallback(std::move(name), std::move(commandType)), agentSm_(agentSm) {}

  void handleCommand(U32 socket, const Pelto::String& command) override;

 private:
  const DuveMivoAgentSm* agentSm_;
};

/// Takes the commands that read a FAP's tables back: a keyword, one separating character and the FAP's name. The
/// mirroring resource manager reads back the two mirroring views and the sFlow show helper the sFlow one; an agent
/// without the mirroring resource manager closes the socket unanswered, for the sFlow view too. Each command that it
/// takes uses up a request number, even one that it then refuses; a read-back that starts owns the socket.
class DuveMivoCommandCB : public Agent::AgentCommandCallback {
 public:
  enum class View { mirroringEgressTable, mirroring, sflow };

  struct ReadBack {
    View view;
    FapId fapId;
  };

  DuveMivoCommandCB(Pelto::String name, Pelto::String commandType, Pelto::Ptr<const Status> duveSystemStatus,
                    const DuveMivoAgentSm* agentSm = nullptr)
      : AgentCommandCallback(std::move(name), std::move(commandType)),
        duveSystemStatus_(std::move(duveSystemStatus)),
        agentSm_(agentSm) {}

  void handleCommand(U32 socket, const Pelto::String& command) override;

  /// What `command` asks for. One with an unknown keyword or FAP is answered here, and its socket closed.
  std::optional<ReadBack> accept(U32 socket, const Pelto::String& command) const;

 private:
  std::optional<ReadBack> parse(std::string_view command) const;

  Pelto::Ptr<const Status> duveSystemStatus_;
  const DuveMivoAgentSm* agentSm_;
};

}  // namespace Hardware::Duve::Mivo
