#pragma once

#include <cstddef>
#include <utility>

namespace Pelto {

/// A party whose subscriptions, tasks and timers can be cancelled all at once: an agent process, or a part of one that
/// can end before it. The agent and the simulated switch share one address space, so whatever is made belongs to the
/// owner whose code is running, and a callback runs as its owner again. The switch's own code runs as nobody.
class Owner {
 public:
  /// Cancelled also when `within` is.
  explicit Owner(const Owner* within = nullptr) : within_(within) {}
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  /// Null while nobody's code runs.
  static Owner* running() { return running_; }

  /// Runs a block as `owner`, or as nobody.
  class Scope {
   public:
    explicit Scope(Owner* owner) : outer_(std::exchange(running_, owner)) {}
    Scope(const Scope&) = delete;
    ~Scope() { running_ = outer_; }

   private:
    Owner* outer_;
  };

  /// The member by which a subscription, task or timer belongs to its owner.
  class Claim {
   public:
    Claim() : owner_(running_) {
      if (owner_) {
        ++owner_->claimCount_;
      }
    }
    Claim(const Claim&) = delete;
    ~Claim() {
      if (owner_) {
        --owner_->claimCount_;
      }
    }

    Owner* owner() const { return owner_; }
    bool cancelled() const { return owner_ && owner_->cancelled(); }

   private:
    Owner* owner_;
  };

  /// From now on none of this owner's callbacks runs.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_ || (within_ && within_->cancelled()); }
  std::size_t claimCount() const { return claimCount_; }

 private:
  static Owner* running_;

  const Owner* within_;
  bool cancelled_ = false;
  std::size_t claimCount_ = 0;
};

}  // namespace Pelto
