#pragma once

#include "platform/framework/ReactorPerEntry.h"

namespace Hardware::Duve::Mivo {

/// The reactor of one entry, which knows its key.
template <class K>
struct EntryReactor : Qel::Reactor {
  explicit EntryReactor(K entryKey) : key(std::move(entryKey)) {}

  const K key;
};

/// One reactor for each entry of a map of entities, which watches attributes of its entry.
template <class K, class E>
using EntryReactors = Qel::ReactorPerEntry<K, E, EntryReactor<K>>;

/// The hooks of `EntryReactors`. `bind` subscribes a new reactor to the attributes of its entry; an entry replaced by
/// another object is bound afresh and `rebound` runs, as if each watched attribute had changed. `retired`, if any,
/// runs when the entry has gone. Making a reactor runs nothing.
template <class K, class E>
typename EntryReactors<K, E>::Hooks entryHooks(std::function<void(Qel::Reactor&, const E&, const K&)> bind,
                                               std::function<void(const K&)> rebound,
                                               std::function<void(const K&)> retired = {}) {
  typename EntryReactors<K, E>::Hooks hooks;
  hooks.create = [bind](const K& key, const Pelto::Ptr<const E>& entry) {
    auto reactor = std::make_shared<EntryReactor<K>>(key);
    bind(*reactor, *entry, key);
    return reactor;
  };
  hooks.repoint = [bind, rebound](EntryReactor<K>& reactor, const Pelto::Ptr<const E>& entry) {
    reactor.unwatchAll();
    bind(reactor, *entry, reactor.key);
    rebound(reactor.key);
  };
  if (retired) {
    hooks.retire = [retired](const K& key, EntryReactor<K>&) { retired(key); };
  }
  return hooks;
}

}  // namespace Hardware::Duve::Mivo
