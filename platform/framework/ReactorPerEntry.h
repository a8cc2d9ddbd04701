#pragma once

#include <functional>
#include <type_traits>

#include "platform/framework/Reactor.h"

namespace Qel {

/// Keeps one reactor `R` for each entry `E` of a map of entities. Nothing is called at teardown.
template <class K, class E, class R = Reactor>
class ReactorPerEntry : public Reactor {
 public:
  using Entry = Pelto::Ptr<const E>;

  struct Hooks {
    /// Makes the reactor of an entry, or answers null for an entry that needs none.
    std::function<Pelto::Ptr<R>(const K&, const Entry&)> create;
    /// Optional: runs once a new reactor can be found under its key.
    std::function<void(const K&, R&)> started;
    /// Optional: points the reactor at the entry that replaced its own. Without it the reactor retires for a new one.
    std::function<void(R&, const Entry&)> repoint;
    /// Optional: runs when the entry has gone, after its reactor was taken out and before it is released.
    std::function<void(const K&, R&)> retire;
  };

  /// Its notifications, and those of the entries' reactors, go on and off with the owner's.
  explicit ReactorPerEntry(const Reactor& owner) { follow(owner); }

  /// Makes the reactors of the entries that are there, and keeps up from then on. The caller keeps `entries` alive.
  template <class Stored>
  void track(const Map<K, Pelto::Ptr<Stored>>& entries, Hooks hooks) {
    clear();
    hooks_ = std::move(hooks);
    const auto update = [this, &entries](const K& key) {
      entryIs(key, std::dynamic_pointer_cast<const E>(entries(key)));
    };
    watch(entries, update);
    for (const K& key : entries.keys()) {
      update(key);
    }
  }

  /// Stops tracking and releases the reactors without retiring them.
  void clear() {
    unwatchAll();
    std::exchange(children_, {}).clear();
  }

  Pelto::Ptr<R> operator()(const K& key) const {
    const auto child = children_.find(key);
    return child == children_.end() ? nullptr : child->second.reactor;
  }
  /// The entry that the reactor of `key` watches, or null.
  Entry entry(const K& key) const {
    const auto child = children_.find(key);
    return child == children_.end() ? nullptr : child->second.entry;
  }
  std::size_t size() const { return children_.size(); }
  bool empty() const { return children_.empty(); }

  /// A copy, in key order, so that the map may change while it is walked.
  std::vector<Pelto::Ptr<R>> reactors() const {
    std::vector<Pelto::Ptr<R>> result;
    for (const auto& [key, child] : children_) {
      result.push_back(child.reactor);
    }
    return result;
  }

 private:
  struct Child {
    Entry entry;
    Pelto::Ptr<R> reactor;
  };

  void entryIs(const K& key, const Entry& entry) {
    if (const auto position = children_.find(key); position != children_.end()) {
      const Child child = position->second;
      if (child.entry == entry) {
        return;
      }
      if (entry && hooks_.repoint) {
        position->second.entry = entry;
        return hooks_.repoint(*child.reactor, entry);
      }
      children_.erase(position);
      if (hooks_.retire) {
        hooks_.retire(key, *child.reactor);
      }
    }
    if (const Pelto::Ptr<R> reactor = entry ? hooks_.create(key, entry) : nullptr) {
      reactor->follow(*this);
      children_.insert_or_assign(key, Child{entry, reactor});
      if (hooks_.started) {
        hooks_.started(key, *reactor);
      }
    }
  }

  Hooks hooks_;
  std::map<K, Child> children_;
};

/// A reactor that knows the key of its entry.
template <class K>
struct KeyedReactor : Reactor {
  explicit KeyedReactor(K entryKey) : key(std::move(entryKey)) {}
  const K key;
};

/// Keeps, for each entry of `entries`, a reactor that calls `changed(key)` when the entry's `attribute` changes.
/// Making a reactor calls nothing; an entry that replaces another under its key calls it once, and so, when
/// `alsoWhenGone`, does an entry that goes. The caller keeps `entries` alive.
template <class K, class E, class Stored, class Attribute>
Pelto::Ptr<ReactorPerEntry<K, E, KeyedReactor<K>>> trackAttribute(
    const Reactor& owner, const Map<K, Pelto::Ptr<Stored>>& entries, Attribute E::*attribute,
    std::type_identity_t<std::function<void(const K&)>> changed, bool alsoWhenGone = false) {
  using Reactors = ReactorPerEntry<K, E, KeyedReactor<K>>;
  const auto watchEntry = [attribute, changed](KeyedReactor<K>& reactor, const typename Reactors::Entry& entry) {
    reactor.watch((*entry).*attribute, [changed, key = reactor.key] { changed(key); });
  };
  auto reactors = std::make_shared<Reactors>(owner);
  typename Reactors::Hooks hooks{
      .create =
          [watchEntry](const K& key, const typename Reactors::Entry& entry) {
            auto reactor = std::make_shared<KeyedReactor<K>>(key);
            watchEntry(*reactor, entry);
            return reactor;
          },
      .repoint =
          [watchEntry, changed](KeyedReactor<K>& reactor, const typename Reactors::Entry& entry) {
            reactor.unwatchAll();
            watchEntry(reactor, entry);
            changed(reactor.key);
          },
  };
  if (alsoWhenGone) {
    hooks.retire = [changed](const K& key, KeyedReactor<K>&) { changed(key); };
  }
  reactors->track(entries, std::move(hooks));
  return reactors;
}

template <class K, class E, class Handler, class... Attributes>
void Reactor::watchEntries(const Map<K, Pelto::Ptr<E>>& entries, Handler handler, Attributes... attributes) {
  using Watcher = ReactorPerEntry<K, E>;
  const auto watchEntry = [=, this, call = bound(handler)](const K& key, const typename Watcher::Entry& entry) {
    auto reactor = std::make_shared<Reactor>();
    const auto changed = callback([call, key] { Map<K, Pelto::Ptr<E>>::notify(call, &key, nullptr); });
    (reactor->watch((*entry).*attributes, changed), ...);
    return reactor;
  };
  auto watcher = std::make_shared<Watcher>(*this);
  watcher->track(entries, {.create = watchEntry});
  entryWatchers_.push_back(std::move(watcher));
  watch(entries, handler);
}

}  // namespace Qel
