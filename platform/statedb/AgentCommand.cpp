#include "platform/statedb/AgentCommand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/framework/Assert.h"

namespace Agent {

void writeAnswer(U32 socket, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(static_cast<int>(socket), text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

void closeSocket(U32 socket) { close(static_cast<int>(socket)); }

void AgentCommandRequestDirSm::agentCommandCallbackIs(Pelto::Ptr<AgentCommandCallback> callback) {
  auto& registered = callbacks_[callback->commandType()];
  registered = std::move(callback);
}

std::vector<Pelto::String> AgentCommandRequestDirSm::commandTypes() const {
  std::vector<Pelto::String> types;
  for (const auto& [type, callback] : callbacks_) {
    types.push_back(type);
  }
  return types;
}

void AgentCommandRequestDirSm::handleRequest(const Pelto::String& commandType, const Pelto::String& command,
                                             U32 socket) {
  const auto entry = callbacks_.find(commandType);
  if (entry == callbacks_.end() || entry->second->claim().cancelled()) {
    return closeSocket(socket);
  }
  const auto callback = entry->second;
  const Pelto::Owner::Scope scope(callback->claim().owner());
  callback->handleCommand(socket, command);
}

CommandChannel::CommandChannel()
    : clientEnd_(memfd_create("agent-command", MFD_CLOEXEC)), agentEnd_(fcntl(clientEnd_, F_DUPFD_CLOEXEC, 0)) {
  QEL_ASSERT(agentEnd_ >= 0, std::strerror(errno));
}

CommandChannel::~CommandChannel() {
  if (!closedByAgent()) {
    close(agentEnd_);
  }
  close(clientEnd_);
}

bool CommandChannel::closedByAgent() const {
  // A closed descriptor's number may have gone to another file since.
  struct stat64 ours {};
  struct stat64 theirs {};
  return fstat64(clientEnd_, &ours) != 0 || fstat64(agentEnd_, &theirs) != 0 || ours.st_dev != theirs.st_dev ||
         ours.st_ino != theirs.st_ino;
}

Pelto::String CommandChannel::answer() const {
  Pelto::String text;
  char buffer[4096];
  for (ssize_t count; (count = pread(clientEnd_, buffer, sizeof(buffer), static_cast<off_t>(text.size()))) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace Agent
