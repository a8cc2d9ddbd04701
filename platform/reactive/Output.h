#pragma once

#include "platform/reactive/Stream.h"

namespace Oyx {

/// Something that the stages write. It becomes ready once, when all that it waits for has come. This class itself
/// deletes nothing: it serves attributes of entries, local collections and pure event streams.
class Output : public Member {
 public:
  Output(Machine& machine, Pelto::String name);
  virtual ~Output() = default;

  bool ready() const { return ready_; }

  /// Waits for the second pass of streams, a drain of backlogs, a run of polls, and the readiness of other outputs.
  template <class... Members>
  Output& after(Members&... members) {
    (waitFor(members), ...);
    return *this;
  }

  /// This is an attribute of the entries of `collection`, which waits for it.
  Output& partOf(Output& collection);

  /// Runs once, when all that the output waits for has come, before it is reconciled and ready.
  Output& whenInputsComplete(std::function<void()> action);

 protected:
  void initialize() override;
  void handleInputReady() override;

 private:
  friend class Machine;

  /// Whether an earlier run may have left something in it.
  virtual bool holdsEntries() const { return whole_ && whole_->holdsEntries(); }
  /// Answers false if it has paused, and will call `handleInputReady` to go on.
  virtual bool reconcile() { return true; }

  bool caughtUp() const override { return ready_; }
  void waitFor(Member& member) { prerequisites_.push_back(&member); }
  template <class... Args>
  void waitFor(Stream<Args...>& stream) {
    streams_.push_back(&stream);
  }
  void enlist();

  std::vector<ScannedStream*> streams_;
  std::vector<Member*> prerequisites_;
  const Output* whole_ = nullptr;
  bool hasParts_ = false;
  std::function<void()> inputsComplete_;
  bool busy_ = false;
  bool ready_ = false;
};

/// An output that outlives the agent. Until it is ready, the stages record each key that they write or delete; it then
/// walks its entries, in a task, and deletes those that were not recorded.
class ReconciledOutput : public Output {
 public:
  using Output::Output;

  /// Keys are being recorded.
  bool reconciling() const { return reconciling_; }

 protected:
  /// Deletes from `collection`, starting at `bookmark`, the keys that are not `seen`. Answers false if it has paused.
  template <class C, class Seen, class Deleted>
  bool sweep(C& collection, std::optional<typename C::Key>& bookmark, const Seen& seen, const Deleted& deleted) {
    for (bookmark = collection.keyFrom(bookmark); bookmark; bookmark = collection.keyAfter(*bookmark)) {
      if (shouldPause()) {
        return false;
      }
      if (!seen(*bookmark)) {
        ++deleted_;
        collection.del(*bookmark);
        deleted(*bookmark);
      }
      ++processed_;
    }
    return true;
  }

  bool shouldPause() const;
  void traceDone() const;

  std::function<bool()> holdsEntries_;
  /// One run of the walk; false if it has paused.
  std::function<bool()> walk_;
  std::size_t processed_ = 0;
  std::size_t deleted_ = 0;

 private:
  virtual void forgetSeen() = 0;

  void initialize() override;
  bool holdsEntries() const override { return holdsEntries_(); }
  bool reconcile() override;

  bool reconciling_ = false;
  std::unique_ptr<Ruk::Task> task_;
};

/// The entries of one collection.
template <class K>
class CollectionOutput final : public ReconciledOutput {
 public:
  using ReconciledOutput::ReconciledOutput;

  /// The machine keeps the collection's entity alive. `deleted` hears of each key that reconciliation deletes.
  template <class C>
  Output& reconciles(
      C& collection, std::function<void(const K&)> deleted = [](const K&) {}) {
    holdsEntries_ = [&collection] { return !collection.empty(); };
    walk_ = [this, &collection, deleted] {
      const bool done = sweep(
          collection, bookmark_, [this](const K& key) { return seen_.contains(key); }, deleted);
      if (done) {
        traceDone();
      }
      return done;
    };
    return *this;
  }

  void seenIs(const K& key) {
    if (reconciling()) {
      seen_.insert(key);
    }
  }

 private:
  void forgetSeen() override { seen_.clear(); }

  std::set<K> seen_;
  std::optional<K> bookmark_;
};

/// The members of the entries of a collection. An entry that is left without members goes too.
template <class K0, class K1>
class NestedOutput final : public ReconciledOutput {
 public:
  using ReconciledOutput::ReconciledOutput;

  /// `trimmed` hears of each entry that has lost members and stays, `emptied` of each entry that goes.
  template <class C, class Members>
  Output& reconciles(
      C& collection, Members members, std::function<void(const K0&)> trimmed = [](const K0&) {},
      std::function<void(const K0&)> emptied = [](const K0&) {}) {
    holdsEntries_ = [&collection] { return !collection.empty(); };
    walk_ = [this, &collection, members, trimmed, emptied] { return walk(collection, members, trimmed, emptied); };
    return *this;
  }

  void seenIs(const K0& entry, const K1& member) {
    if (reconciling()) {
      seen_.emplace(entry, member);
    }
  }

 private:
  template <class C, class Members>
  bool walk(C& collection, Members members, const std::function<void(const K0&)>& trimmed,
            const std::function<void(const K0&)>& emptied) {
    const std::optional<K0> resumed = entry_;
    for (entry_ = collection.keyFrom(entry_); entry_; entry_ = collection.keyAfter(*entry_)) {
      if (entry_ != resumed) {
        member_.reset();
        entryTrimmed_ = false;
      }
      const auto entry = collection(*entry_);
      const auto seen = [this](const K1& member) { return seen_.contains({*entry_, member}); };
      if (shouldPause() || !sweep((*entry).*members, member_, seen, [this](const K1&) { entryTrimmed_ = true; })) {
        return false;
      }
      if (((*entry).*members).empty()) {
        ++deleted_;
        collection.del(*entry_);
        emptied(*entry_);
      } else if (entryTrimmed_) {
        trimmed(*entry_);
      }
      ++processed_;
    }
    traceDone();
    return true;
  }

  void forgetSeen() override { seen_.clear(); }

  std::set<std::pair<K0, K1>> seen_;
  std::optional<K0> entry_;
  std::optional<K1> member_;
  bool entryTrimmed_ = false;
};

/// A collection inside entities that the stages reach by pointer. Only those of them that a stage has written are
/// walked, in the order first written, and none is deleted.
template <class E, class K>
class InEntryOutput final : public ReconciledOutput {
 public:
  using ReconciledOutput::ReconciledOutput;

  template <class Members>
  Output& reconciles(Members members) {
    holdsEntries_ = [] { return true; };
    walk_ = [this, members] {
      for (; next_ < entries_.size(); ++next_) {
        const Pelto::Ptr<E> entry = entries_[next_];
        const auto seen = [&](const K& key) { return seen_[entry.get()].contains(key); };
        if (shouldPause() || !sweep((*entry).*members, member_, seen, [](const K&) {})) {
          return false;
        }
        traceDone();
      }
      return true;
    };
    return *this;
  }

  void seenIs(const Pelto::Ptr<E>& entry, const K& key) {
    if (reconciling()) {
      const auto [record, isNew] = seen_.try_emplace(entry.get());
      record->second.insert(key);
      if (isNew) {
        entries_.push_back(entry);
      }
    }
  }

 private:
  void forgetSeen() override {
    seen_.clear();
    entries_ = {};
  }

  std::map<const E*, std::set<K>> seen_;
  std::vector<Pelto::Ptr<E>> entries_;
  std::size_t next_ = 0;
  std::optional<K> member_;
};

}  // namespace Oyx
