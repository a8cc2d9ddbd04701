#pragma once

#include "platform/duve/Accelerator.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/SchanCmd.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"

namespace SchanAccel {

struct CoprocessorStatus;

/// The zeroed DMA memory that a set of rings shares.
struct SchanAccelCmdRing : Qel::Entity {
  SchanAccelCmdRing(Pelto::String name, U32 size, U64 rawPtr, U64 dmaAddress)
      : Entity(std::move(name)), cmdRingSize(size), dmabufRawPtr(rawPtr), dmabufDmaAddress(dmaAddress) {}

  const U32 cmdRingSize;
  const U64 dmabufRawPtr;
  const U64 dmabufDmaAddress;
};

/// The rings of one user, each as its two ends.
class CmdRingConfigStatusPairs : public Qel::Entity {
 public:
  using Entity::Entity;

  const std::vector<Pelto::Ptr<CmdRingConfig>>& config() const { return config_; }
  void configEnq(Pelto::Ptr<CmdRingConfig> config) { config_.push_back(std::move(config)); }

  const Pelto::Ptr<CmdRingStatus>& status(const Pelto::Ptr<CmdRingConfig>& config) const { return status_.at(config); }
  void statusIs(const Pelto::Ptr<CmdRingConfig>& config, Pelto::Ptr<CmdRingStatus> status) {
    status_[config] = std::move(status);
  }

 private:
  std::vector<Pelto::Ptr<CmdRingConfig>> config_;
  std::map<Pelto::Ptr<CmdRingConfig>, Pelto::Ptr<CmdRingStatus>> status_;
};

inline Pelto::Ptr<CmdRingConfigStatusPairs> cmdRingConfigStatusPairsFactory(const Pelto::String& name) {
  return std::make_shared<CmdRingConfigStatusPairs>(name);
}

/// Hears of each try of a command that failed, and says whether that was to be expected.
class SchanErrorHelper : public Pelto::Node {
 public:
  enum Verdict : U8 { unexpected = 1, expected = 2 };

  virtual Verdict handleError(U32 accelIndex, const Fapmask& failedFaps, const AccelErrorState& errorState,
                              const Pelto::Ptr<SchanCmds>& errorCmdBatch, const Pelto::Ptr<SchanCmd>& errorCmd) = 0;
};

/// Moves commands from the rings' configurations through the ring memory and reports them in the rings' statuses.
///
/// Commands run in the order in which they were announced, across all rings, so a read sees every earlier write. Their
/// messages are filled from a task, as slots become free, and not before a coprocessor is there. Each command completes
/// once, also if it fails or is for no FAP. The coprocessors found in `coprocessorStatus` are shown in
/// `attachedCoprocessor`. A message that still waits in a ring, or for room in one, when another chip has taken its
/// FAP's id, or the same FAP has come again, goes to no FAP, and fails there: it was made for the chip that left.
///
/// A command whose failure the error helper did not expect is run again, up to `triesPerCommand` tries in all, before
/// it completes as failed: its failed messages are laid out again ahead of every later command, which the coprocessor
/// has halted before, so what runs after it still sees it, and a read gives the reply of its last try. A failure that
/// the helper expects is not tried again, nor one of a message that went to no FAP, which no later try would reach.
class CmdRingSm : public Qel::Reactor {
 public:
  static constexpr U32 triesPerCommand = 3;

  struct Inputs {
    Pelto::Ptr<const CmdRingConfigStatusPairs> configStatus;
    Pelto::Ptr<const CoprocessorStatus> coprocessorStatus;
    Pelto::Ptr<CoprocessorStatus> attachedCoprocessor;
    Pelto::Ptr<const SchanAccelCmdRing> cmdRing;
    /// The simulated coprocessor cannot hang, so nothing is timed by these two.
    Pelto::Ptr<const Qel::Clock> clock;
    Pelto::Ptr<const Qel::Clock> healthTimer;
    U32 accelIndex = 0;

    QEL_FIELDS(configStatus, coprocessorStatus, attachedCoprocessor, cmdRing, clock, healthTimer, accelIndex);
  };

  CmdRingSm(Pelto::String name, Inputs inputs);

  QEL_ATTR(Pelto::Ptr<SchanErrorHelper>, errorHelper);
  /// The commands that completed as failed, with a failure that the error helper did not expect; a command that a
  /// later try mended counts for nothing.
  QEL_ATTR(U64, unexpectedErrors);

 private:
  struct Ring {
    Pelto::Ptr<CmdRingConfig> config;
    Pelto::Ptr<CmdRingStatus> status;
    RingMemory memory;
    U64 reaped = 0;
    U64 announcedVersion = 0;
  };

  struct FailedMessage {
    Cmdlet cmdlet;
    schan_xmsg_user_ reply;
  };

  /// One command, or the mark that follows the commands of one announcement.
  struct Work {
    Ring* ring;
    U64 sequence = 0;
    Pelto::Ptr<SchanCmds> batch;
    Pelto::Ptr<SchanCmd> cmd;
    Pelto::Ptr<CmdsStatus> announced;
    U64 announcedVersion = 0;

    /// Of a try after the first, only the messages that failed in the one before.
    std::optional<std::vector<Cmdlet>> cmdlets;
    /// The ring slot of its first message.
    U64 firstSlot = 0;
    std::size_t filled = 0;
    std::size_t reaped = 0;
    U32 tries = 1;
    /// Of this try. A failed message's reply is handed on only if the command is not run again.
    std::vector<FailedMessage> failed;
    Fapmask failedFaps;
    AccelErrorState errorState = accelErrorNone;
  };

  /// The commands of one announcement, which become work only as they reach the rings: a start can announce many
  /// thousand at once.
  struct Announcement {
    Ring* ring;
    Pelto::Ptr<CmdsStatus> announced;
    U64 version = 0;
    /// The next command to become work.
    std::size_t batch = 0;
    std::size_t cmd = 0;
  };

  void catchUp();
  void handleCoprocessorStatus();
  void unaddressStaleMessages();
  void handleEnqueueVersion(Ring& ring);

  void run();
  /// Makes the next command of the oldest announcement work; answers false if there is none.
  bool expandNext();
  void fillSlots();
  bool fillSlots(Work& work);
  /// Answers whether it let a halted coprocessor go on.
  bool reapSlots();
  bool reapSlots(Work& work);
  /// Answers whether the command has failed for good.
  bool judgeFailure(Work& work);
  void runAgain(Work& work);
  void complete(Work& work);

  const Inputs inputs_;
  std::vector<Ring> rings_;
  /// In order of execution. Those before `firstUnfilled_` have all their messages in the rings.
  std::deque<Work> work_;
  std::size_t firstUnfilled_ = 0;
  std::deque<Announcement> announcements_;
  U64 lastSequence_ = 0;

  Pelto::Ptr<Accelerator> accelerator_;
  Pelto::Ptr<Channel> channel_ = std::make_shared<Channel>();
  Pelto::Subscription interrupt_;
  Ruk::Task task_;
};

}  // namespace SchanAccel
