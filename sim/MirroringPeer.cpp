/*
 * Carries mirroring sessions from the configuration into the hardware configuration, with their
 * status and targets. The watches merely note what changed and schedule a task; sync() does the
 * writing, in the order global settings, removals, whole sessions, single sources, targets. It
 * reads the configuration as it stands when it runs, so several changes before a run end in one
 * write of the last state. `written_` records which sessions belong to this peer, and removal and
 * target publishing go by it.
 */
#include "sim/MirroringPeer.h"

#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/MirroringSm.h"
#include "sim/Switch.h"

namespace Sim {

using Mirroring::Session;

MirroringPeer::MirroringPeer(Switch& sw)
    : config_(sw.entity<Mirroring::Config>("mirroring/config")),
      hwConfig_(sw.entity<Mirroring::Config>("mirroring/hwconfig")),
      status_(sw.entity<Mirroring::Status>("mirroring/status")),
      forwardingModel_(sw.entity<Interface::IntfForwardingModelInputDir>("interface/input/forwardingmodel/mirroring")) {
  const auto changed = [this] { syncTask_.scheduleTask(); };
  watch(config_->portMirroringDisabled, changed);
  watch(config_->greTimestampingEnabled, changed);
  watch(config_->session, changed);
  using Sessions = Qel::ReactorPerEntry<Pelto::String, Session>;
  auto sessions = std::make_shared<Sessions>(*this);
  sessions->track(config_->session,
                  {.create = [this, changed](const Pelto::String& name, const Sessions::Entry& session) {
                    // This marks the session without scheduling a run; the watch on the session
                    // map above does that.
                    dirtySessions_.insert(name);
                    auto reactor = std::make_shared<Qel::Reactor>();
                    // The first callback marks the whole session, the second a single source, so a
                    // change of one source does not rewrite the other settings. Both hold a copy
                    // of the name, because they run long after this call has returned.
                    Nox::watchSession(
                        *reactor, *session,
                        [this, changed, name] {
                          dirtySessions_.insert(name);
                          changed();
                        },
                        [this, changed, name](const Pelto::String& srcName) {
                          dirtySources_[name].insert(srcName);
                          changed();
                        });
                    return reactor;
                  }});
  sessionWatcher_ = sessions;
  // Without this first run, a configuration that was complete before this peer came would wait for
  // its next change.
  syncTask_.scheduleTask();
}

void MirroringPeer::sync() {
  hwConfig_->portMirroringDisabledIs(config_->portMirroringDisabled());
  hwConfig_->greTimestampingEnabledIs(config_->greTimestampingEnabled());
  std::vector<Pelto::String> gone;
  // Names are gathered first because remove() erases from `written_`, which would invalidate the
  // iterator of this loop.
  for (const auto& [name, id] : written_) {
    if (!config_->sessionHas(name)) {
      gone.push_back(name);
    }
  }
  for (const Pelto::String& name : gone) {
    remove(name);
  }
  // A session that holds an id of its own choosing gives it up to one configured with that id.
  for (const Pelto::String& name : std::set(dirtySessions_)) {
    const auto wanted = config_->session(name);
    for (const auto& [other, id] : written_) {
      const auto otherConfig = config_->session(other);
      // Say A has no configured id and holds 0, and B is now configured with 0. A itself did not
      // change, so it must be marked here; idFor() then finds 0 claimed and moves A to the lowest
      // unused id. The outer loop runs over a copy of the set because of this insertion.
      if (wanted && other != name && id == wanted->id() && otherConfig && otherConfig->id() == Session::noId) {
        dirtySessions_.insert(other);
      }
    }
  }
  // The set is emptied before the writes, so a change noted while they run is kept for the next
  // sync.
  for (const Pelto::String& name : std::exchange(dirtySessions_, {})) {
    if (const auto session = config_->session(name)) {
      write(name, *session);
    }
  }
  for (const auto& [name, sources] : std::exchange(dirtySources_, {})) {
    const auto wanted = config_->session(name);
    const auto session = hwConfig_->session(name);
    // A source can be noted for a session that was deleted before this run; such notes are
    // dropped. A source of a session written in full above is copied twice, with the same result.
    if (wanted && session) {
      for (const Pelto::String& srcName : sources) {
        writeSource(*session, srcName, *wanted);
      }
    }
  }
  publishTargets();
}

// Prefers the configured id, then the id already held, then the lowest free one counting from 0.
U32 MirroringPeer::idFor(const Pelto::String& name, const Session& wanted) {
  if (wanted.id() != Session::noId) {
    return wanted.id();
  }
  // An id that the configuration now gives another session is given up: no two sessions share one.
  const auto claimed = [this, &name](U32 id) {
    return std::ranges::any_of(config_->session,
                               [&](const auto& entry) { return entry.first != name && entry.second->id() == id; });
  };
  if (const auto held = written_.find(name); held != written_.end() && !claimed(held->second)) {
    return held->second;
  }
  std::set<U32> inUse;
  // The hardware configuration may hold sessions that this peer did not write, so their ids count
  // as taken too, as do configured ids not yet written. With 0 and 2 in use the result is 1.
  for (const auto& [other, session] : hwConfig_->session) {
    inUse.insert(session->id());
  }
  for (const auto& [other, id] : written_) {
    inUse.insert(id);
  }
  for (const auto& [other, session] : config_->session) {
    inUse.insert(session->id());
  }
  U32 id = 0;
  while (inUse.contains(id)) {
    ++id;
  }
  return id;
}

void MirroringPeer::write(const Pelto::String& name, const Session& wanted) {
  const U32 id = idFor(name, wanted);
  written_[name] = id;
  const auto session = hwConfig_->sessionIs(name);
  session->idIs(id);
  session->targetIntf.assign(wanted.targetIntf());
  // Vanished sources are deleted singly and the others updated in place, so a source that stays is
  // never missing in between.
  for (const Pelto::String& srcName : session->srcIntf.keys()) {
    if (!wanted.srcIntfHas(srcName)) {
      session->srcIntfDel(srcName);
    }
  }
  for (const Pelto::String& srcName : wanted.srcIntf.keys()) {
    writeSource(*session, srcName, wanted);
  }
  session->truncateIs(wanted.truncate());
  session->truncationSizeIs(wanted.truncationSize());
  session->rxSampleRateIs(wanted.rxSampleRate());
  session->headerRemovalSizeIs(wanted.headerRemovalSize());
  session->greTimestampIs(wanted.greTimestamp());
  session->greTunnelKeyIs(wanted.greTunnelKey());
  session->cpuQueueIs(wanted.cpuQueue());
  session->congestionMonitorIs(wanted.congestionMonitor());
  status_->sessionStatusIs(name)->multiDestActiveIs(wanted.targetIntf.size() > 1);
}

void MirroringPeer::writeSource(Session& session, const Pelto::String& srcName, const Session& wanted) {
  const auto src = wanted.srcIntf(srcName);
  if (!src) {
    session.srcIntfDel(srcName);
    return;
  }
  const auto copy = session.srcIntfIs(srcName);
  copy->directionIs(src->direction());
  copy->aclNameIs(src->aclName());
  copy->aclTypeIs(src->aclType());
}

// `name` must not refer to the key inside `written_`, since the first statement destroys that key;
// sync() passes names from its own vector. Targets are worked out again from the sessions that
// remain, so one that another session shares keeps its entry.
void MirroringPeer::remove(const Pelto::String& name) {
  written_.erase(name);
  publishTargets();
  status_->sessionStatusDel(name);
  hwConfig_->sessionDel(name);
}

void MirroringPeer::publishTargets() {
  std::set<Vorin::IntfId> wanted;
  for (const auto& [name, id] : written_) {
    if (const auto session = config_->session(name)) {
      wanted.insert(session->targetIntf().begin(), session->targetIntf().end());
    }
  }
  // The exchange stores the new set and loops over the old one: going from {A, B} to {B, C}
  // deletes A, then sets B and C.
  for (const Vorin::IntfId target : std::exchange(targets_, wanted)) {
    if (!wanted.contains(target)) {
      forwardingModel_->intfForwardingModelDel(target);
    }
  }
  for (const Vorin::IntfId target : wanted) {
    forwardingModel_->intfForwardingModelIs(target);
  }
}

}  // namespace Sim
