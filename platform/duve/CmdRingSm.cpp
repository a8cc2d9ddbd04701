#include "platform/duve/CmdRingSm.h"

#include "platform/duve/Dmamem.h"
#include "platform/entities/Coprocessor.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/statedb/Database.h"

namespace SchanAccel {

QEL_TRACE_FACILITY("CmdRingSm");

CmdRingSm::CmdRingSm(Pelto::String name, Inputs inputs)
    : Reactor(std::move(name)),
      inputs_(std::move(inputs)),
      accelerator_(Vantry::Database::current().service<Accelerator>()),
      task_("CmdRingSm", callback(&CmdRingSm::run)) {
  const SchanAccelCmdRing& cmdRing = *inputs_.cmdRing;
  const auto& configs = inputs_.configStatus->config();
  const std::span memory(reinterpret_cast<U8*>(static_cast<std::uintptr_t>(cmdRing.dmabufRawPtr)), cmdRing.cmdRingSize);
  for (const auto& config : configs) {
    rings_.push_back({config, inputs_.configStatus->status(config), RingMemory(memory, rings_.size(), configs.size())});
  }

  channel_->bus = Hardware::Duve::DmaMemory::ofProcess();
  channel_->busAddress = cmdRing.dmabufDmaAddress;
  channel_->size = cmdRing.cmdRingSize;
  channel_->ringCount = rings_.size();
  interrupt_ = channel_->interrupt.onEvent([this](bool) { task_.scheduleTask(); });

  for (Ring& ring : rings_) {
    watch(ring.config->enqueueVersion, [this, &ring] { handleEnqueueVersion(ring); });
  }
  watch(inputs_.coprocessorStatus->coprocessor, &CmdRingSm::handleCoprocessorStatus);
  watch(hasNotificationActive, &CmdRingSm::catchUp);
  catchUp();
}

void CmdRingSm::catchUp() {
  for (Ring& ring : rings_) {
    handleEnqueueVersion(ring);
  }
  handleCoprocessorStatus();
}

void CmdRingSm::handleCoprocessorStatus() {
  const CoprocessorStatus& offered = *inputs_.coprocessorStatus;
  CoprocessorStatus& attached = *inputs_.attachedCoprocessor;
  for (const Pelto::String& coprocessorName : attached.coprocessor.keys()) {
    if (!offered.coprocessorHas(coprocessorName)) {
      attached.coprocessorDel(coprocessorName);
    }
  }
  Fapmask served;
  for (const auto& [coprocessorName, coprocessor] : offered.coprocessor) {
    attached.coprocessorIs(coprocessorName, coprocessor);
    served |= coprocessor.fapmask;
  }
  attached.fapmaskIs(served);
  unaddressStaleMessages();
  task_.scheduleTask();
}

// Runs at each change of the coprocessors, before they can run what waits: they hear of each FAP that comes while
// they are attached, and are found again when they come back, so a FAP that came has not yet taken such a message.
void CmdRingSm::unaddressStaleMessages() {
  for (std::size_t index = 0; index < work_.size() && index <= firstUnfilled_; ++index) {
    const Work& work = work_[index];
    const RingMemory& memory = work.ring->memory;
    for (U64 slot = std::max(work.firstSlot + work.reaped, memory.counters().executed);
         slot < work.firstSlot + work.filled; ++slot) {
      if (!work.cmd->reaches((*work.cmdlets)[slot - work.firstSlot])) {
        memory.slot(slot).fapId = FapId::null;
      }
    }
  }
}

void CmdRingSm::handleEnqueueVersion(Ring& ring) {
  const U64 version = ring.config->enqueueVersion();
  if (std::exchange(ring.announcedVersion, version) == version) {
    return;
  }
  const auto announced = std::make_shared<CmdsStatus>();
  while (const auto batch = ring.config->cmdBatchDeq()) {
    announced->cmdBatchEnq(batch);
  }
  announcements_.push_back({.ring = &ring, .announced = announced, .version = version});
  task_.scheduleTask();
}

void CmdRingSm::run() {
  const bool resumed = reapSlots();
  if (!inputs_.attachedCoprocessor->coprocessor.empty() &&
      (resumed || firstUnfilled_ < work_.size() || !announcements_.empty())) {
    fillSlots();
    accelerator_->doorbell.raise(channel_);
    // Work that needed no slot raises no interrupt.
    reapSlots();
  }
}

bool CmdRingSm::expandNext() {
  if (announcements_.empty()) {
    return false;
  }
  Announcement& next = announcements_.front();
  const Queue<SchanCmds>& batches = next.announced->cmdBatch();
  for (; next.batch < batches.size(); ++next.batch, next.cmd = 0) {
    const Pelto::Ptr<SchanCmds>& batch = batches[next.batch];
    if (next.cmd < batch->cmd().size()) {
      work_.push_back(
          {.ring = next.ring, .sequence = ++lastSequence_, .batch = batch, .cmd = batch->cmd()[next.cmd++]});
      return true;
    }
  }
  // The mark that completes the announcement follows its last command.
  work_.push_back({.ring = next.ring, .announced = next.announced, .announcedVersion = next.version});
  announcements_.pop_front();
  return true;
}

void CmdRingSm::fillSlots() {
  while ((firstUnfilled_ < work_.size() || expandNext()) && fillSlots(work_[firstUnfilled_])) {
    ++firstUnfilled_;
  }
}

/// Answers false if the ring is full before the last message.
bool CmdRingSm::fillSlots(Work& work) {
  const Ring& ring = *work.ring;
  U64& filled = ring.memory.counters().filled;
  if (!work.cmdlets) {
    work.cmdlets = work.cmd ? work.cmd->cmdlets(inputs_.attachedCoprocessor->fapmask()) : std::vector<Cmdlet>();
  }
  if (work.filled == 0) {
    work.firstSlot = filled;
  }
  for (; work.filled < work.cmdlets->size(); ++work.filled, ++filled) {
    if (filled - ring.reaped == ring.memory.capacity()) {
      return false;
    }
    const Cmdlet& cmdlet = (*work.cmdlets)[work.filled];
    RingSlot& slot = ring.memory.slot(filled);
    // The messages were laid out when the command first found room, and a FAP may have come under their id since,
    // while the ring was full: those go to no FAP, as the messages already in the ring do.
    slot = {.cmdSequence = work.sequence,
            .headerFormat = work.cmd->headerFormat(),
            .fapId = work.cmd->reaches(cmdlet) ? cmdlet.fapId.value() : U16{FapId::null},
            .requestWords = cmdlet.requestWords};
    work.cmd->fillCmdlet(&slot.message, cmdlet);
  }
  return true;
}

bool CmdRingSm::reapSlots() {
  bool resumed = false;
  while (!work_.empty() && reapSlots(work_.front())) {
    if (work_.front().errorState != accelErrorNone) {
      resumed = true;
      if (!judgeFailure(work_.front())) {
        runAgain(work_.front());
        break;
      }
    }
    Work done = std::move(work_.front());
    work_.pop_front();
    --firstUnfilled_;
    complete(done);
  }
  return resumed;
}

/// Answers whether all its messages have been executed.
bool CmdRingSm::reapSlots(Work& work) {
  Ring& ring = *work.ring;
  for (; work.reaped < work.filled && ring.reaped < ring.memory.counters().executed; ++work.reaped, ++ring.reaped) {
    const Cmdlet& cmdlet = (*work.cmdlets)[work.reaped];
    RingSlot& slot = ring.memory.slot(ring.reaped);
    if (slot.errorState != accelErrorNone) {
      work.errorState = slot.errorState;
      work.failedFaps.fapIdIs(slot.fapId, true);
      work.failed.push_back({cmdlet, slot.message});
    } else if (cmdlet.replyWords > 0) {
      work.cmd->readRespFromBuf(slot.message.from(schan_xmsg_user_::headerWord).data());
    }
  }
  return work.cmdlets && work.reaped == work.cmdlets->size();
}

// The coprocessor has halted after the command: the halt goes once the failure is judged, and what comes next is laid
// out.
bool CmdRingSm::judgeFailure(Work& work) {
  for (Ring& ring : rings_) {
    ring.memory.counters().halted = false;
  }
  if (errorHelper() && errorHelper()->handleError(inputs_.accelIndex, work.failedFaps, work.errorState, work.batch,
                                                  work.cmd) == SchanErrorHelper::expected) {
    return true;
  }
  if (work.errorState == accelErrorNoSuchFap || work.tries == triesPerCommand) {
    TRACE(0, "{}: a command failed with error state {} on {}", name(), work.errorState, work.failedFaps);
    unexpectedErrorsIs(unexpectedErrors() + 1);
    return true;
  }
  TRACE(0, "{}: a command failed with error state {} on {}, try {} of {}: it runs again", name(), work.errorState,
        work.failedFaps, work.tries, triesPerCommand);
  return false;
}

// Nothing after the command has run, so every later message is taken back from the rings, to be laid out again behind
// the messages that failed. Each try is a command of its own number for the coprocessor, so that a failure that it made
// for one try is not the next one's.
void CmdRingSm::runAgain(Work& retry) {
  for (Ring& ring : rings_) {
    QEL_ASSERT(ring.reaped == ring.memory.counters().executed, "a command ran after a failed one");
    ring.memory.counters().filled = ring.reaped;
  }
  std::vector<Cmdlet> cmdlets;
  for (const FailedMessage& failed : retry.failed) {
    cmdlets.push_back(failed.cmdlet);
  }
  retry.cmdlets = std::move(cmdlets);
  retry.failed.clear();
  retry.failedFaps = Fapmask();
  retry.errorState = accelErrorNone;
  ++retry.tries;
  for (Work& work : work_) {
    work.filled = 0;
    work.reaped = 0;
    if (work.cmd) {
      work.sequence = ++lastSequence_;
    }
  }
  firstUnfilled_ = 0;
}

void CmdRingSm::complete(Work& work) {
  for (FailedMessage& failed : work.failed) {
    if (failed.cmdlet.replyWords > 0) {
      work.cmd->readRespFromBuf(failed.reply.from(schan_xmsg_user_::headerWord).data());
    }
  }
  if (work.announced) {
    if (!work.ring->config->ignoreCompletedCmds()) {
      work.ring->status->cmdsCompletedEnq(work.announced);
    }
    work.ring->status->completedVersionIs(work.announcedVersion);
  }
}

}  // namespace SchanAccel
