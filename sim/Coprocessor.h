#pragma once

#include <map>
#include <optional>

#include "platform/duve/Accelerator.h"
#include "platform/duve/Ids.h"
#include "platform/framework/Task.h"
#include "sim/ChipPort.h"
#include "sim/Peer.h"

namespace Sim {

class Chips;

inline constexpr const char* coprocessorKnobsPath = "sim/coprocessor";

struct CoprocessorKnobs : Qel::Entity {
  QEL_ENTITY(CoprocessorKnobs);
  /// While this is clear the switch publishes no coprocessor, and the agent keeps its batches.
  QEL_ATTR(bool, attached, true);
  /// Messages wait in the rings, and run in their order once this is cleared.
  QEL_ATTR(bool, hold);
  /// An error state with which the next command fails, on all its FAPs and cores. It then goes back to 0, so a command
  /// that the agent runs again succeeds.
  QEL_ATTR(U8, failNext);
};

/// Executes the messages of the command rings on the chips, from a task, in the order of their commands. After a
/// command of which a message failed it halts the channel, until the agent has dealt with the failure.
class Coprocessor : public Peer {
 public:
  explicit Coprocessor(Switch& sw);

  void handleAgentKilled() override { clients_.clear(); }

  /// The messages executed so far, each one S-channel command on one chip, failed ones included.
  U64 messagesRun() const { return messagesRun_; }
  /// From now on keeps which entries the messages write, on every chip, so that `entriesWritten` can tell them.
  void countEntriesWritten();
  /// The entries that messages have written since `countEntriesWritten`, each counted once however often it was
  /// written; 0 before it.
  std::size_t entriesWritten() const;

 private:
  struct Client {
    std::weak_ptr<SchanAccel::Channel> channel;
    /// The command that is being executed, and the error state with which it is made to fail.
    U64 cmdSequence = 0;
    SchanAccel::AccelErrorState failure = SchanAccel::accelErrorNone;
  };

  void handleDoorbell(const Pelto::Ptr<SchanAccel::Channel>& channel);
  void run();
  void drain(Client& client, const SchanAccel::Channel& channel);
  void execute(Client& client, SchanAccel::RingSlot& slot, Hardware::Duve::DmaMemory& bus);

  Chips& chips_;
  Pelto::Ptr<CoprocessorKnobs> knobs_;
  std::vector<Client> clients_;
  U64 messagesRun_ = 0;
  std::optional<std::map<Hardware::Duve::FapId, EntriesWritten>> written_;
  Pelto::Subscription doorbell_;
  Ruk::Task task_{"Coprocessor", [this] { run(); }};
};

}  // namespace Sim
