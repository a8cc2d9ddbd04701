#include "platform/nox/MirroringSm.h"

#include <algorithm>
#include <array>

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("Nox::MirroringSm");

namespace Nox {

using Vorin::IntfId;

namespace {

bool hasRx(Mirroring::Direction direction) { return direction != Mirroring::Direction::tx; }
bool hasTx(Mirroring::Direction direction) { return direction != Mirroring::Direction::rx; }

/// The two sides a port mirrors, each for one session.
constexpr std::array sides{Mirroring::Direction::rx, Mirroring::Direction::tx};

bool mirrorsSide(Mirroring::Direction direction, Mirroring::Direction side) {
  return side == Mirroring::Direction::rx ? hasRx(direction) : hasTx(direction);
}

bool isTunnel(IntfId intf) { return Vorin::TunnelIntfId::isTunnelIntfId(intf); }

Mirroring::Direction validDirection(Mirroring::Direction direction) {
  return static_cast<U8>(direction) <= static_cast<U8>(Mirroring::Direction::tx) ? direction
                                                                                 : Mirroring::Direction::both;
}

MirroringSm::Settings settingsOf(const Mirroring::Session& session) {
  return {.truncate = session.truncate(),
          .truncationSize = session.truncationSize(),
          .rxSampleRate = session.rxSampleRate(),
          .headerRemovalSize = session.headerRemovalSize(),
          .greTimestamp = session.greTimestamp(),
          .cpuQueue = session.cpuQueue()};
}

}  // namespace

/// Where a session would be created, as the configuration stands.
struct MirroringSm::Wanted {
  bool ok = false;
  bool gre = false;
  std::vector<IntfId> targetIntf;
  NoxPortList dstPortList;
  IntfId destIntf;
  GreTunnel greTunnel;
};

void watchSession(Qel::Reactor& reactor, const Mirroring::Session& session, const std::function<void()>& changed,
                  const std::function<void(const Pelto::String&)>& sourceChanged) {
  reactor.watch(session.id, changed);
  reactor.watch(session.targetIntf, changed);
  reactor.watch(session.truncate, changed);
  reactor.watch(session.truncationSize, changed);
  reactor.watch(session.rxSampleRate, changed);
  reactor.watch(session.headerRemovalSize, changed);
  reactor.watch(session.greTimestamp, changed);
  reactor.watch(session.greTunnelKey, changed);
  reactor.watch(session.cpuQueue, changed);
  reactor.watch(session.congestionMonitor, changed);
  reactor.watchEntries(session.srcIntf, sourceChanged, &Mirroring::SrcIntf::direction, &Mirroring::SrcIntf::aclName,
                       &Mirroring::SrcIntf::aclType);
}

MirroringSm::MirroringSm(Inputs inputs) : in_(std::move(inputs)) {}

MirroringSm::~MirroringSm() = default;

U16 MirroringSm::maxSessions() const {
  return in_.mirroringHwCapability ? in_.mirroringHwCapability->maxSessions() : Mirroring::HwCapability().maxSessions();
}

void MirroringSm::initializedIs(bool initialized) {
  if (initialized_ || !initialized) {
    return;
  }
  initialized_ = true;
  handleInitialized();
}

void MirroringSm::handleInitialized() {
  TRACE(8, "MirroringSm::handleInitialized");
  in_.platformHelper->hwInit();
  // Watching marks the sessions that are there already: each is evaluated once, here, and not again for its watch.
  watchConfiguration();
  for (const Pelto::String& name : in_.mirroringConfig->session.keys()) {
    sessionDirty(name);
  }
  evaluateDirty();
}

void MirroringSm::watchConfiguration() {
  using Session = Mirroring::Session;
  using Sessions = Qel::ReactorPerEntry<Pelto::String, Session>;
  auto sessions = std::make_shared<Sessions>(*this);
  sessions->track(in_.mirroringConfig->session,
                  {.create =
                       [this](const Pelto::String& name, const Sessions::Entry& session) {
                         auto reactor = std::make_shared<Qel::Reactor>();
                         watchSession(
                             *reactor, *session, [this, name] { sessionDirty(name); },
                             [this, name](const Pelto::String& srcName) { sourceDirty(name, srcName); });
                         return reactor;
                       },
                   .started = [this](const Pelto::String& name, Qel::Reactor&) { sessionDirty(name); },
                   .retire = [this](const Pelto::String& name, Qel::Reactor&) { sessionDirty(name); }});
  watchers_.push_back(sessions);

  if (in_.greTunnelStatus) {
    using Tunnel = MirroringGreTunnel;
    watchEntries(
        in_.greTunnelStatus->tunnel,
        [this](const Mirroring::GreTunnelKey& key) {
          for (const auto& [name, session] : in_.mirroringConfig->session) {
            if (session->greTunnelKey() == key) {
              sessionDirty(name);
            }
          }
        },
        &Tunnel::tunnelIntf, &Tunnel::tunnelId, &Tunnel::nextHop, &Tunnel::isInternal);
  }
  watchEntries(
      in_.commonData->lagToPort, [this] { allDirty(); }, &NoxLagPortList::port);
}

void MirroringSm::revaluate(IntfId intf) {
  TRACE(8, "MirroringSm::revaluate {}", intf);
  if (!intf) {
    return allDirty();
  }
  for (const auto& [name, session] : in_.mirroringConfig->session) {
    if (session->targetIntf.has(intf) || session->srcIntf.has(intf.stringValue())) {
      sessionDirty(name);
    }
  }
}

void MirroringSm::revaluateTunnel(IntfId tunnelIntf) {
  TRACE(8, "MirroringSm::revaluateTunnel {}", tunnelIntf);
  for (const auto& [name, session] : in_.mirroringConfig->session) {
    if (session->targetIntf.has(tunnelIntf)) {
      Dirty& dirty = dirty_[name];
      dirty.all = true;
      dirty.tunnel = true;
      evaluateTask_.scheduleTask();
    }
  }
}

const MirroringSm::QelMirroringSession* MirroringSm::mirroringSession(const Pelto::String& name) const {
  const auto found = sessions_.find(name);
  return found == sessions_.end() ? nullptr : &found->second;
}

void MirroringSm::sessionDirty(const Pelto::String& name) {
  dirty_[name].all = true;
  evaluateTask_.scheduleTask();
}

void MirroringSm::sourceDirty(const Pelto::String& name, const Pelto::String& srcName) {
  if (const auto intf = IntfId::parse(srcName)) {
    dirty_[name].sources.insert(*intf);
    evaluateTask_.scheduleTask();
  }
}

void MirroringSm::allDirty() {
  for (const Pelto::String& name : in_.mirroringConfig->session.keys()) {
    dirty_[name].all = true;
  }
  for (const auto& [name, record] : sessions_) {
    dirty_[name].all = true;
  }
  evaluateTask_.scheduleTask();
}

// A session that gives its id back may let another one that waited for it in: the loop takes that one too.
void MirroringSm::evaluateDirty() {
  if (!initialized_) {
    return;
  }
  while (!dirty_.empty()) {
    auto next = dirty_.extract(dirty_.begin());
    evaluate(next.key(), next.mapped());
  }
}

void MirroringSm::evaluate(const Pelto::String& name, const Dirty& dirty) {
  update(name, dirty);
  followCongestionMonitor(name);
}

// Congestion mirroring needs no destination: its resources follow the configured flag alone, as a start gives them to
// every session that has it. They carry the session's id, so a new id is told as well.
void MirroringSm::followCongestionMonitor(const Pelto::String& name) {
  const auto session = in_.mirroringConfig->session(name);
  const auto told = congestionMonitored_.find(name);
  if (session && session->congestionMonitor()) {
    if (told != congestionMonitored_.end() && told->second == session->id()) {
      return;
    }
    congestionMonitored_.insert_or_assign(name, session->id());
  } else if (told != congestionMonitored_.end()) {
    congestionMonitored_.erase(told);
  } else {
    return;
  }
  handleCongestionMonitor(name);
}

void MirroringSm::update(const Pelto::String& name, const Dirty& dirty) {
  const auto session = in_.mirroringConfig->session(name);
  QelMirroringSession* const record = session ? recordOf(name, *session) : nullptr;
  if (!record) {
    return releaseRecord(name);
  }
  record->session = session;
  const Wanted want = wanted(*session);
  // A target that is not there changes nothing here, but the helper counts every target that the session names: it
  // creates a session towards a port or towards a group by that number, so a session that comes to name another
  // number is created anew, as a start creates it, and one into a tunnel is updated.
  const bool targetsNamed = session->targetIntf.size() != record->configuredTargets;
  if (record->createdInHw && (!want.ok || want.gre != record->gre || want.targetIntf != record->targetIntf ||
                              want.dstPortList != record->dstPortList || (!want.gre && targetsNamed) ||
                              (want.gre && want.greTunnel.tunnelIntf != record->greTunnel.tunnelIntf))) {
    TRACE(8, "MirroringSm::evaluate {}: the destination changed", name);
    removeFromHw(name, *record, true);
  }
  if (!record->createdInHw) {
    if (!want.ok || !create(name, *record, want)) {
      // What was left of the sources of a destination that went goes too.
      removeFromHw(name, *record, false);
      return;
    }
    applySettings(name, *record, true);
    return updateSources(name, *record, Dirty{.all = true});
  }
  if (dirty.all) {
    bool updated = false;
    if (want.gre && (want.greTunnel != record->greTunnel || dirty.tunnel || targetsNamed)) {
      record->greTunnel = want.greTunnel;
      record->configuredTargets = session->targetIntf.size();
      if (!in_.platformHelper->updateGreTunnelMirror(name, record->globalId, record->mirrorGroup, want.destIntf,
                                                     want.greTunnel.tunnelId, want.greTunnel.nextHop,
                                                     session->greTunnelKey(), want.greTunnel.isInternal)) {
        // Nothing is left towards a tunnel that the session can no longer reach, as a start creates nothing there;
        // the next change tries again.
        TRACE(8, "MirroringSm::evaluate {}: the tunnel can no longer be reached", name);
        return removeFromHw(name, *record, false);
      }
      updated = true;
    }
    // The helper may have programmed the session anew towards the tunnel: it gets all its settings again, as a
    // created one does.
    applySettings(name, *record, updated);
  }
  updateSources(name, *record, dirty);
}

MirroringSm::QelMirroringSession* MirroringSm::recordOf(const Pelto::String& name, const Mirroring::Session& session) {
  const U32 id = session.id();
  if (const auto found = sessions_.find(name); found != sessions_.end()) {
    if (static_cast<U32>(found->second.globalId) == id) {
      return &found->second;
    }
    releaseRecord(name);
  }
  if (id >= maxSessions() || !in_.commonData->freeMirrorSessionHas(static_cast<U8>(id))) {
    TRACE(8, "MirroringSm::recordOf {}: id {} is not available", name, id);
    // One that waits for its id to be freed says nothing; one whose id can never be free is refused.
    if (id >= maxSessions() && id != Mirroring::Session::noId) {
      handleSessionBeyondLimit(name);
    }
    return nullptr;
  }
  in_.commonData->freeMirrorSessionDel(static_cast<U8>(id));
  QelMirroringSession& record = sessions_[name];
  record.globalId = static_cast<int>(id);
  record.mirrorGroup = static_cast<int>(id);
  return &record;
}

void MirroringSm::releaseRecord(const Pelto::String& name) {
  const auto found = sessions_.find(name);
  if (found == sessions_.end()) {
    return;
  }
  removeFromHw(name, found->second, false);
  const auto id = static_cast<U8>(found->second.globalId);
  sessions_.erase(found);
  in_.commonData->freeMirrorSessionEnq(id);
  // A session that waited for the id may take it now.
  for (const auto& [other, session] : in_.mirroringConfig->session) {
    if (session->id() == id && !sessions_.contains(other)) {
      dirty_[other].all = true;
    }
  }
}

// A LAG stands for its first member whose port is there: a member on a FAP that is away carries no copy, and a start
// creates nothing towards it. A LAG with no member there is passed over as a port on a FAP that is away is, and the
// session goes to its other targets.
MirroringSm::Wanted MirroringSm::wanted(const Mirroring::Session& session) const {
  Wanted want;
  IntfId firstDestination;
  for (const IntfId target : session.targetIntf) {
    if (!in_.platformHelper->isValidIntf(in_.commonData, target, isTunnel(target))) {
      continue;
    }
    IntfId destination = target;
    if (isTunnel(target)) {
      want.gre = true;
    } else if (Vorin::PortChannelIntfId::isPortChannelIntfId(target)) {
      destination = IntfId();
      if (const auto members = in_.commonData->lagToPort(target)) {
        const auto there = std::ranges::find_if(members->port, [this](IntfId member) {
          return in_.platformHelper->isValidIntf(in_.commonData, member, false);
        });
        destination = there == members->port.end() ? IntfId() : *there;
      }
      if (!destination) {
        TRACE(8, "MirroringSm::wanted {} has no members that are there", target);
        continue;
      }
      want.dstPortList.insert(destination);
    } else {
      want.dstPortList.insert(target);
    }
    want.targetIntf.push_back(target);
    if (!firstDestination) {
      firstDestination = destination;
    }
  }
  if (want.targetIntf.empty()) {
    return want;
  }
  if (want.gre) {
    const auto tunnel = in_.greTunnelStatus ? in_.greTunnelStatus->tunnel(session.greTunnelKey()) : nullptr;
    if (!tunnel) {
      return want;
    }
    want.greTunnel = {.tunnelIntf = tunnel->tunnelIntf(),
                      .tunnelId = tunnel->tunnelId(),
                      .nextHop = tunnel->nextHop(),
                      .isInternal = tunnel->isInternal()};
    want.destIntf = tunnel->tunnelIntf();
  } else {
    want.destIntf = firstDestination;
  }
  want.ok = true;
  return want;
}

bool MirroringSm::create(const Pelto::String& name, QelMirroringSession& record, const Wanted& want) {
  const auto& session = *record.session;
  MirroringSmHelper& helper = *in_.platformHelper;
  const bool created = want.gre
                           ? helper.createGreTunnelMirror(name, record.globalId, record.mirrorGroup, want.destIntf,
                                                          want.greTunnel.tunnelId, want.greTunnel.nextHop,
                                                          session.greTunnelKey(), want.greTunnel.isInternal)
                           : helper.createMirror(name, record.globalId, record.mirrorGroup, want.destIntf, record.flag);
  TRACE(8, "MirroringSm::create {} towards {}: {}", name, want.destIntf, created);
  if (!created) {
    return false;
  }
  record.createdInHw = true;
  record.gre = want.gre;
  record.targetIntf = want.targetIntf;
  record.dstPortList = want.dstPortList;
  record.destIntf = want.destIntf;
  record.greTunnel = want.greTunnel;
  record.configuredTargets = session.targetIntf.size();
  for (const IntfId target : record.targetIntf) {
    helper.addTargetToHardware(name, record.globalId, record.mirrorGroup, target, want.greTunnel.isInternal);
  }
  return true;
}

void MirroringSm::applySettings(const Pelto::String& name, QelMirroringSession& record, bool all) {
  const Settings wanted = settingsOf(*record.session);
  const Settings old = std::exchange(record.settings, wanted);
  MirroringSmHelper& helper = *in_.platformHelper;
  if (all || wanted.truncate != old.truncate || wanted.truncationSize != old.truncationSize) {
    helper.setMirrorTruncation(name, record.globalId, record.mirrorGroup, wanted.truncate, wanted.truncationSize);
  }
  if (all || wanted.rxSampleRate != old.rxSampleRate) {
    helper.setRxSampleRate(name, wanted.rxSampleRate, record.globalId);
  }
  if (all || wanted.headerRemovalSize != old.headerRemovalSize) {
    helper.setMirrorHeaderRemoval(name, record.globalId, record.mirrorGroup, wanted.headerRemovalSize);
  }
  if (record.gre && (all || wanted.greTimestamp != old.greTimestamp)) {
    helper.setGreTimestampingEnabled(record.session, record.globalId);
  }
  if (!all && wanted.cpuQueue != old.cpuQueue) {
    handleCpuQueue(name);
  }
}

std::map<MirroringSm::SourceKey, MirroringSm::Source> MirroringSm::wantedSources(const Mirroring::Session& session,
                                                                                 const std::set<IntfId>* only) const {
  std::map<SourceKey, Source> result;
  const auto add = [&](const Pelto::String& srcName, const Mirroring::SrcIntf& src) {
    const auto intf = IntfId::parse(srcName);
    if (!intf || (only && !only->contains(*intf))) {
      return;
    }
    const Source source{
        .direction = validDirection(src.direction()), .aclName = src.aclName(), .aclType = src.aclType()};
    // A port that is not there mirrors nothing, and holds nothing for it, until it comes back.
    const auto there = [this](IntfId port) { return in_.platformHelper->isValidIntf(in_.commonData, port, false); };
    if (!Vorin::PortChannelIntfId::isPortChannelIntfId(*intf)) {
      if (there(*intf)) {
        result.emplace(SourceKey{*intf, *intf}, source);
      }
    } else if (const auto members = in_.commonData->lagToPort(*intf)) {
      for (const IntfId port : members->port) {
        if (there(port)) {
          result.emplace(SourceKey{*intf, port}, source);
        }
      }
    }
  };
  if (only) {
    for (const IntfId intf : *only) {
      if (const auto src = session.srcIntf(intf.stringValue())) {
        add(intf.stringValue(), *src);
      }
    }
  } else {
    for (const auto& [srcName, src] : session.srcIntf) {
      add(srcName, *src);
    }
  }
  return result;
}

// Only the sources that changed are compared, and those that the helper refused before: a session may have thousands.
void MirroringSm::updateSources(const Pelto::String& name, QelMirroringSession& record, const Dirty& dirty) {
  std::set<IntfId> only = dirty.sources;
  only.insert(record.refused.begin(), record.refused.end());
  if (dirty.all) {
    record.refused.clear();
  } else {
    for (const IntfId intf : only) {
      record.refused.erase(intf);
    }
  }
  const auto wanted = wantedSources(*record.session, dirty.all ? nullptr : &only);
  std::vector<SourceKey> stale;
  const auto consider = [&](const SourceKey& key, const Source& source) {
    const auto want = wanted.find(key);
    if (want == wanted.end() || !want->second.sameAs(source)) {
      stale.push_back(key);
    }
  };
  if (dirty.all) {
    for (const auto& [key, source] : record.source) {
      consider(key, source);
    }
  } else {
    for (const IntfId intf : only) {
      for (auto it = record.source.lower_bound({intf, IntfId()}); it != record.source.end() && it->first.first == intf;
           ++it) {
        consider(it->first, it->second);
      }
    }
  }
  for (const SourceKey& key : stale) {
    removeSource(name, record, key);
  }
  for (const auto& [key, source] : wanted) {
    const auto present = record.source.find(key);
    if (present == record.source.end() || !present->second.added) {
      addSource(name, record, key, source);
    }
  }
}

void MirroringSm::addSource(const Pelto::String& name, QelMirroringSession& record, const SourceKey& key,
                            Source source) {
  MirroringSmHelper& helper = *in_.platformHelper;
  // A port that the helper refuses is left as it was: what an earlier add of the source left there, such as the side
  // that another source's removal did not take before adding this one again, is still to be undone.
  const auto before = record.source.find(key);
  const bool held = before != record.source.end() && before->second.inHw;
  const bool accepted =
      helper.addSourceToHardware(name, record.globalId, record.mirrorGroup, key.second, source.direction);
  source.added = accepted;
  // An ACL narrows what the port mirrors; a refusal is tried again as the port's would be.
  if (accepted && !source.aclName.empty()) {
    if (hasRx(source.direction)) {
      source.added =
          helper.addHwSrcAcl(name, record.globalId, record.mirrorGroup, key.second, source.aclName, nullptr, 0) &&
          source.added;
    }
    if (hasTx(source.direction)) {
      source.added =
          helper.addHwSrcEgressAcl(name, record.globalId, record.mirrorGroup, key.second, source.aclName, nullptr, 0) &&
          source.added;
    }
  }
  source.inHw = accepted || held;
  TRACE(8, "MirroringSm::addSource {} {}: {}", name, key.second, source.added);
  if (!source.added) {
    record.refused.insert(key.first);
  }
  record.source.insert_or_assign(key, source);
  record.sourcesOfPort[key.second].insert(key.first);
  for (const Mirroring::Direction side : sides) {
    if (accepted && mirrorsSide(source.direction, side)) {
      followSideHolder(name, key.second, side);
    }
  }
}

void MirroringSm::removeSource(const Pelto::String& name, QelMirroringSession& record, const SourceKey& key) {
  auto removed = record.source.extract(key);
  if (!removed) {
    return;
  }
  const auto ofPort = record.sourcesOfPort.find(key.second);
  ofPort->second.erase(key.first);
  if (ofPort->second.empty()) {
    record.sourcesOfPort.erase(ofPort);
  }
  if (!removed.mapped().inHw) {
    return;
  }
  const Source& source = removed.mapped();
  // The session's other sources of the port, in the order of `record.source`.
  const auto othersOfPort = [&] {
    std::vector<std::pair<SourceKey, const Source*>> others;
    if (const auto found = record.sourcesOfPort.find(key.second); found != record.sourcesOfPort.end()) {
      for (const IntfId first : found->second) {
        const SourceKey otherKey{first, key.second};
        others.emplace_back(otherKey, &record.source.at(otherKey));
      }
    }
    return others;
  };
  // A port can be a source by itself and through its LAG: what the session's other source of it holds stays, where
  // it is narrowed by the same ACL or by none alike. A whole port and one narrowed by an ACL mirror differently, so
  // the other leaves the port as a start that never saw this source would.
  bool keepRx = false;
  bool keepTx = false;
  for (const auto& [otherKey, other] : othersOfPort()) {
    if (!other->inHw || other->aclName != source.aclName || other->aclType != source.aclType) {
      continue;
    }
    keepRx = keepRx || hasRx(other->direction);
    keepTx = keepTx || hasTx(other->direction);
  }
  const bool removeRx = hasRx(source.direction) && !keepRx;
  const bool removeTx = hasTx(source.direction) && !keepTx;
  MirroringSmHelper& helper = *in_.platformHelper;
  if (!source.aclName.empty()) {
    if (removeRx) {
      helper.removeHwSrcAcl(name, record.globalId, record.mirrorGroup, key.second, source.aclName, source.aclType);
    }
    if (removeTx) {
      helper.removeHwSrcEgressAcl(name, record.globalId, record.mirrorGroup, key.second, source.aclName,
                                  source.aclType);
    }
  }
  if (removeRx || removeTx) {
    const Mirroring::Direction direction = !removeTx   ? Mirroring::Direction::rx
                                           : !removeRx ? Mirroring::Direction::tx
                                                       : Mirroring::Direction::both;
    helper.removeSourceFromHardware(name, record.globalId, record.mirrorGroup, key.second, direction, false);
    // The session's other source of the port, narrowed otherwise, is added again as a start adds it alone: the port
    // first, then its ACLs.
    std::vector<SourceKey> others;
    for (const auto& [otherKey, other] : othersOfPort()) {
      if (other->inHw && ((removeRx && hasRx(other->direction)) || (removeTx && hasTx(other->direction)))) {
        others.push_back(otherKey);
      }
    }
    for (const SourceKey& otherKey : others) {
      const Source other = record.source.at(otherKey);
      if (!other.aclName.empty() && hasRx(other.direction)) {
        helper.removeHwSrcAcl(name, record.globalId, record.mirrorGroup, key.second, other.aclName, other.aclType);
      }
      if (!other.aclName.empty() && hasTx(other.direction)) {
        helper.removeHwSrcEgressAcl(name, record.globalId, record.mirrorGroup, key.second, other.aclName,
                                    other.aclType);
      }
      addSource(name, record, otherKey, other);
    }
  }
  for (const Mirroring::Direction side : sides) {
    if (side == Mirroring::Direction::rx ? removeRx : removeTx) {
      followSideHolder(name, key.second, side);
    }
  }
}

// A port mirrors what it receives for one session, and what it sends for one session: on each side, the last session
// by name that has the port as a source of that side. A start, adding the sessions' sources in name order, leaves each
// side so, and run time keeps the same rule, so that a restart never moves a port's copies from one session's analyser
// to another's. The helper takes whichever source it is given last; after a change of a port's sources, the holder's
// sources of the port are added again for the side, as a start adds them (the port, then its ACL), unless the change
// was the holder's only source of the port coming.
const Pelto::String* MirroringSm::sideHolder(IntfId port, Mirroring::Direction side) const {
  for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
    const auto& [name, record] = *it;
    const auto ofPort = record.sourcesOfPort.find(port);
    if (!record.createdInHw || ofPort == record.sourcesOfPort.end()) {
      continue;
    }
    for (const IntfId configured : ofPort->second) {
      const Source& source = record.source.at({configured, port});
      if (source.inHw && mirrorsSide(source.direction, side)) {
        return &name;
      }
    }
  }
  return nullptr;
}

void MirroringSm::followSideHolder(const Pelto::String& changed, IntfId port, Mirroring::Direction side) {
  const Pelto::String* const holder = sideHolder(port, side);
  if (!holder || (*holder == changed && sessions_.at(changed).sourcesOfPort.at(port).size() == 1)) {
    return;
  }
  addSideAgain(*holder, port, side);
}

void MirroringSm::addSideAgain(const Pelto::String& name, IntfId port, Mirroring::Direction side) {
  QelMirroringSession& record = sessions_.at(name);
  const std::set<IntfId> configured = record.sourcesOfPort.at(port);
  MirroringSmHelper& helper = *in_.platformHelper;
  for (const IntfId intf : configured) {
    Source& source = record.source.at({intf, port});
    if (!source.inHw || !mirrorsSide(source.direction, side)) {
      continue;
    }
    TRACE(8, "MirroringSm::addSideAgain {} side {} for {}", port, static_cast<unsigned>(side), name);
    if (!helper.addSourceToHardware(name, record.globalId, record.mirrorGroup, port, side) || source.aclName.empty()) {
      continue;
    }
    const bool narrowed =
        side == Mirroring::Direction::rx
            ? helper.addHwSrcAcl(name, record.globalId, record.mirrorGroup, port, source.aclName, nullptr, 0)
            : helper.addHwSrcEgressAcl(name, record.globalId, record.mirrorGroup, port, source.aclName, nullptr, 0);
    if (!narrowed) {
      source.added = false;
      record.refused.insert(intf);
    }
  }
}

void MirroringSm::removeFromHw(const Pelto::String& name, QelMirroringSession& record, bool keepSources) {
  if (!keepSources) {
    for (auto it = record.source.rbegin(); it != record.source.rend(); it = record.source.rbegin()) {
      removeSource(name, record, it->first);
    }
  }
  if (!record.createdInHw) {
    return;
  }
  record.createdInHw = false;
  MirroringSmHelper& helper = *in_.platformHelper;
  for (auto target = record.targetIntf.rbegin(); target != record.targetIntf.rend(); ++target) {
    helper.removeTargetFromHardware(name, record.globalId, record.mirrorGroup, *target, record.greTunnel.isInternal);
  }
  if (record.gre) {
    helper.removeGreTunnelMirror(name, record.globalId, record.mirrorGroup, record.destIntf);
  } else {
    helper.removeMirror(name, record.globalId, record.mirrorGroup, record.dstPortList);
  }
}

}  // namespace Nox
