#pragma once

#include "platform/duve/tcam/RuviVO.h"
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

/// Calls a handler with the id of each reply of an entry-reply directory that comes, goes or is replaced, and whenever
/// its version rises: the directory is watched as a whole, then each reply by its version. `track` starts over.
class EntryReplyReactors {
 public:
  explicit EntryReplyReactors(const Qel::Reactor& owner) : owner_(owner), replyVersion_(owner) {}

  void track(const Pelto::Ptr<RuviVO::EntryReply>& entryReply, const std::function<void(U32)>& handler) {
    replyVersion_.clear();
    entryReplyIn_.reset();
    if (!entryReply) {
      return;
    }
    entryReplyIn_ = std::make_shared<Qel::Reactor>();
    entryReplyIn_->follow(owner_);
    entryReplyIn_->watch(entryReply->reply, handler);
    replyVersion_.track(entryReply->reply, entryHooks<U32, RuviVO::Reply>(
                                               [handler](Qel::Reactor& reactor, const RuviVO::Reply& entry, U32 id) {
                                                 reactor.watch(entry.version, [handler, id] { handler(id); });
                                               },
                                               handler));
  }

 private:
  const Qel::Reactor& owner_;
  Pelto::Ptr<Qel::Reactor> entryReplyIn_;
  EntryReactors<U32, RuviVO::Reply> replyVersion_;
};

}  // namespace Hardware::Duve::Mivo
