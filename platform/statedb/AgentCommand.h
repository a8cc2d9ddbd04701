#pragma once

#include <string_view>

#include "platform/framework/Entity.h"
#include "platform/framework/Owner.h"

namespace Agent {

/// Answers the commands of one type. Like a subscription, it belongs to the owner whose code made it, and runs as that
/// owner.
class AgentCommandCallback : public Qel::Entity {
 public:
  AgentCommandCallback(Pelto::String name, Pelto::String commandType)
      : Entity(std::move(name)), commandType_(std::move(commandType)) {}

  const Pelto::String& commandType() const { return commandType_; }
  const Pelto::Owner::Claim& claim() const { return claim_; }

  /// The descriptor is the callback's from now on: it writes the answer, now or later, and closes it.
  virtual void handleCommand(U32 socket, const Pelto::String& command) = 0;

 private:
  Pelto::String commandType_;
  Pelto::Owner::Claim claim_;
};

/// Writes all of `text` to a command's descriptor. A client that has gone away is no error.
void writeAnswer(U32 socket, std::string_view text);
void closeSocket(U32 socket);

/// Hands each command to the callback of exactly its type.
class AgentCommandRequestDirSm : public Pelto::Node {
 public:
  /// Replaces an earlier callback of the same type.
  void agentCommandCallbackIs(Pelto::Ptr<AgentCommandCallback> callback);
  void agentCommandCallbackDelAll() { callbacks_.clear(); }
  /// The types that a callback answers, in order.
  std::vector<Pelto::String> commandTypes() const;

  /// Closes the descriptor unanswered if no callback has the type, or its owner is cancelled.
  void handleRequest(const Pelto::String& commandType, const Pelto::String& command, U32 socket);

 private:
  std::map<Pelto::String, Pelto::Ptr<AgentCommandCallback>> callbacks_;
};

/// The client's end of one command. The descriptor is an in-memory file: a long answer would fill a socket and block
/// the one thread, on which the reader runs too.
class CommandChannel {
 public:
  CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  /// Also closes the agent's descriptor if the agent has not, as the end of its process would.
  ~CommandChannel();

  /// The agent's descriptor.
  U32 socket() const { return static_cast<U32>(agentEnd_); }
  bool closedByAgent() const;
  /// What has been written so far.
  Pelto::String answer() const;

 private:
  int clientEnd_;
  int agentEnd_;
};

}  // namespace Agent
