#pragma once

#include "platform/framework/ReactorPerEntry.h"

namespace Hardware::Duve::Mivo {

/// The hooks of a `Qel::ReactorPerEntry` whose reactors watch attributes of their entries. `bind` subscribes a new
/// reactor to the attributes of its entry; an entry replaced by another object is bound afresh and `rebound` runs, as
/// if each watched attribute had changed. `retired`, if any, runs when the entry has gone. Making a reactor runs
/// nothing.
template <class K, class E>
typename Qel::ReactorPerEntry<K, E>::Hooks entryHooks(std::function<void(Qel::Reactor&, const E&, const K&)> bind,
                                                      std::function<void(const K&)> rebound,
                                                      std::function<void(const K&)> retired = {}) {
  typename Qel::ReactorPerEntry<K, E>::Hooks hooks;
  hooks.create = [bind](const K& key, const Pelto::Ptr<const E>& entry) {
    auto reactor = std::make_shared<Qel::Reactor>();
    bind(*reactor, *entry, key);
    return reactor;
  };
  hooks.repoint = [bind, rebound](const K& key, Qel::Reactor& reactor, const Pelto::Ptr<const E>& entry) {
    reactor.unwatchAll();
    bind(reactor, *entry, key);
    rebound(key);
  };
  if (retired) {
    hooks.retire = [retired](const K& key, Qel::Reactor&) { retired(key); };
  }
  return hooks;
}

}  // namespace Hardware::Duve::Mivo
