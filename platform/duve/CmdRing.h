#pragma once

#include <vector>

#include "platform/framework/Entity.h"

// The two ends of a command ring as its users see them, and the batches that pass through.

namespace SchanAccel {

class SchanCmd;

/// First in, first out. Taking from an empty queue gives null. A start of many thousand batches holds them all at once,
/// most of one command, so an empty or short queue costs no more than a vector.
template <class T>
class Queue {
 public:
  using const_iterator = typename std::vector<Pelto::Ptr<T>>::const_iterator;

  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  const_iterator end() const { return items_.end(); }
  const Pelto::Ptr<T>& front() const { return items_[head_]; }
  const Pelto::Ptr<T>& operator[](std::size_t position) const { return items_[head_ + position]; }

  void push_back(Pelto::Ptr<T> item) { items_.push_back(std::move(item)); }
  Pelto::Ptr<T> take() {
    if (empty()) {
      return nullptr;
    }
    auto oldest = std::move(items_[head_++]);
    // What was taken goes once it is the larger part, so that a queue that never empties does not grow.
    if (head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return oldest;
  }

 private:
  std::vector<Pelto::Ptr<T>> items_;
  std::size_t head_ = 0;
};

/// A batch: commands that run in the order in which they were added.
class SchanCmds : public Pelto::Node {
 public:
  const Queue<SchanCmd>& cmd() const { return cmd_; }
  void cmdEnq(Pelto::Ptr<SchanCmd> cmd) { cmd_.push_back(std::move(cmd)); }
  Pelto::Ptr<SchanCmd> cmdDeq() { return cmd_.take(); }

 private:
  Queue<SchanCmd> cmd_;
};

inline Pelto::Ptr<SchanCmds> schanCmdsFactory() { return std::make_shared<SchanCmds>(); }

/// The end at which work goes in.
class CmdRingConfig : public Qel::Entity {
  QEL_ENTITY(CmdRingConfig);
  /// Its rise announces the batches enqueued since the last.
  QEL_ATTR(U64, enqueueVersion);
  /// The completed version up to which the user has consumed the completions.
  QEL_ATTR(U64, dequeueVersion);
  /// Batches are dropped when they are done, not reported.
  QEL_ATTR(bool, ignoreCompletedCmds);

  void enqueueVersionInc(U64 step) { enqueueVersionIs(enqueueVersion() + step); }

  const Queue<SchanCmds>& cmdBatch() const { return cmdBatch_; }
  void doCmdBatchEnq(Pelto::Ptr<SchanCmds> batch) { cmdBatch_.push_back(std::move(batch)); }
  Pelto::Ptr<SchanCmds> cmdBatchDeq() { return cmdBatch_.take(); }

 private:
  Queue<SchanCmds> cmdBatch_;
};

/// Batches that were completed together, as they were enqueued; read commands hold their replies.
class CmdsStatus : public Pelto::Node {
 public:
  const Queue<SchanCmds>& cmdBatch() const { return cmdBatch_; }
  void cmdBatchEnq(Pelto::Ptr<SchanCmds> batch) { cmdBatch_.push_back(std::move(batch)); }
  Pelto::Ptr<SchanCmds> cmdBatchDeq() { return cmdBatch_.take(); }

 private:
  Queue<SchanCmds> cmdBatch_;
};

/// The end at which work comes out.
class CmdRingStatus : public Qel::Entity {
  QEL_ENTITY(CmdRingStatus);
  /// The enqueue version up to which all is done. It rises after the batches were reported.
  QEL_ATTR(U64, completedVersion);

  const Queue<CmdsStatus>& cmdsCompleted() const { return cmdsCompleted_; }
  void cmdsCompletedEnq(Pelto::Ptr<CmdsStatus> cmds) { cmdsCompleted_.push_back(std::move(cmds)); }
  Pelto::Ptr<CmdsStatus> cmdsCompletedDeq() { return cmdsCompleted_.take(); }

 private:
  Queue<CmdsStatus> cmdsCompleted_;
};

}  // namespace SchanAccel

namespace Hardware::Duve {

/// Enqueues a batch and announces it, unless it is empty.
void cmdBatchEnqHelper(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring,
                       const Pelto::Ptr<SchanAccel::SchanCmds>& batch);

}  // namespace Hardware::Duve
