/*
 * Publishes in `sflowEsemEntries` the ESEM entries that three machines compute, and expands each
 * LAG key into further keys for the LAG's members, with the member's id in the destination. The
 * machines report through one sink to `handlePublicStreamOutput`, which stores the entry and
 * passes LAG keys on. `lagMembers_` mirrors the LAG status, while `lagCache_` holds each LAG's own
 * keys and the member keys derived from them. When a membership or a member's port changes, that
 * member's keys are rebuilt from the cache, without the machines taking part.
 */
#include "DuveMivo/sflow/SflowEsemSm.h"

#include "DuveMivo/sflow/SflowEsemSmOyx.h"
#include "DuveMivo/sflow/SflowEsemSmOyxHelper.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowEsemSm");

constexpr Ruk::TaskPriority machinePriority = 3;

}  // namespace

SflowEsemSm::SflowEsemSm(Inputs inputs) : Reactor("SflowEsemSm"), inputs_(std::move(inputs)) {
  // The members have to be known before the machines are built: those already emit keys during
  // construction, and `handleLag` would find no member to expand a LAG key for.
  const auto& lags = inputs_.duveLagStatus->lagStatus;
  for (const auto& [lag, status] : lags) {
    lagMembers_[lag] = status->memberId();
  }
  watchEntries(lags, &SflowEsemSm::handleLagStatus, &LagStatus::memberId);
  watch(inputs_.duveStatus->systemPhyPortId, &SflowEsemSm::handleMemberPort);

  TRACE(8, "handleInitialized");
  helper_ = std::make_shared<SflowEsemSmOyxHelper>(inputs_.duveStatus);
  // The machines scan inside their construction, and their events come straight here.
  const Oyx::SmControl control{.priority = machinePriority, .runMode = Oyx::RunMode::synchronous};
  const EsemEventSink sink = [this](const SflowEsemKey& key, const std::optional<SflowEsemValue>& value) {
    handlePublicStreamOutput(key, value);
  };
  sflowEsemIntfSm_ = std::make_shared<SflowEsemIntfSm>(
      SflowEsemIntfSm::Inputs{inputs_.sflowAccelMapping, helper_, inputs_.sflowStatus, inputs_.bridgingConfig}, control,
      sink);
  sflowEsemIngressSubIntfSm_ = std::make_shared<SflowEsemIngressSubIntfSm>(
      SflowEsemIngressSubIntfSm::Inputs{inputs_.sflowAccelMapping, inputs_.subIntfStatusDir, inputs_.sflowStatus,
                                        inputs_.subIntfOutlifStatus, helper_},
      control, sink);
  sflowEsemEgressSubIntfSm_ = std::make_shared<SflowEsemEgressSubIntfSm>(
      SflowEsemEgressSubIntfSm::Inputs{inputs_.sflowAccelMapping, inputs_.subIntfStatusDir, inputs_.sflowStatus,
                                       helper_},
      control, sink);
  for (Qel::Reactor* machine : std::initializer_list<Qel::Reactor*>{
           sflowEsemIntfSm_.get(), sflowEsemIngressSubIntfSm_.get(), sflowEsemEgressSubIntfSm_.get()}) {
    machine->follow(*this);
  }
}

SflowEsemSm::~SflowEsemSm() {
  // Deletes just the derived member keys; the keys that came from the machines, held in
  // `esemKeySet`, are not touched here.
  for (const auto& [lag, cache] : lagCache_) {
    for (const auto& [member, keys] : cache.memberCache) {
      for (const SflowEsemKey& key : keys) {
        inputs_.sflowEsemEntries->esemDel(key);
      }
    }
  }
}

Pelto::Ptr<SflowEsemSm> SflowEsemSmIs(SflowEsemSm::Inputs inputs) {
  return std::make_shared<SflowEsemSm>(std::move(inputs));
}

bool lagDestinationIsShaped(U32 destination, FapType fapType) {
  return !DestinationId::isLagEncoding(fapType, destination);
}

void SflowEsemSm::handlePublicStreamOutput(const SflowEsemKey& key, const std::optional<SflowEsemValue>& value) {
  TRACE(3, "handlePublicStreamOutput {} {}", key, value);
  if (value) {
    // The entry is stored before `handleLag` puts the key in `esemKeySet`, because
    // `handleLagMember` asserts that each key of that set has an entry to copy the value from.
    inputs_.sflowEsemEntries->esemIs(key, *value);
  } else {
    inputs_.sflowEsemEntries->esemDel(key);
  }
  if (isLagOrLagSubIntf(key.intfId)) {
    handleLag(key, value);
  }
}

void SflowEsemSm::handleLag(const SflowEsemKey& key, const std::optional<SflowEsemValue>& value) {
  TRACE(3, "handleLag {} {} {}", key.intfId, key, value);
  // A LAG's sub-interfaces share the cache of their parent, since membership belongs to the LAG as
  // a whole.
  const Vorin::IntfId lag = Vorin::SubIntfId::parentIntfId(key.intfId);
  LagCache& cache = lagCache_[lag];
  value ? void(cache.esemKeySet.insert(key)) : void(cache.esemKeySet.erase(key));
  for (const auto& [member, memberId] : lagMembers_[lag]) {
    const auto derived = memberKey(key, member, memberId, "handleLag");
    if (!derived) {
      continue;
    }
    if (value) {
      TRACE(3, "handleLag {} {} added", *derived, *value);
      inputs_.sflowEsemEntries->esemIs(*derived, *value);
      cache.memberCache[member].insert(*derived);
    } else {
      TRACE(3, "handleLag {} deleted", *derived);
      inputs_.sflowEsemEntries->esemDel(*derived);
      if (const auto cached = cache.memberCache.find(member); cached != cache.memberCache.end()) {
        cached->second.erase(*derived);
        if (cached->second.empty()) {
          cache.memberCache.erase(cached);
        }
      }
    }
  }
  // With the last key gone the cache goes too, and `handleLagMember` then returns early for this
  // LAG until a machine emits a key for it again.
  if (cache.esemKeySet.empty()) {
    lagCache_.erase(lag);
  }
}

void SflowEsemSm::handleLagStatus(Vorin::IntfId lag) {
  const auto status = inputs_.duveLagStatus->lagStatus(lag);
  const Members now = status ? status->memberId() : Members();
  // The mirror is updated before any member is handled, because a join reads the member's id from
  // `lagMembers_`.
  const Members before = std::exchange(lagMembers_[lag], now);
  if (!status) {
    lagMembers_.erase(lag);
  }
  // A member whose id changes leaves and joins again.
  for (const auto& [member, memberId] : before) {
    if (const auto found = now.find(member); found == now.end() || found->second != memberId) {
      TRACE(8, "handleMemberId {} {}", lag, member);
      handleLagMember(lag, member, false);
    }
  }
  // Joins wait until all leaves are done. If members A and B on chips of one type swap ids 1 and
  // 2, A's new key equals B's old one; handling A completely before B would let B's leave delete
  // the key that A had just written.
  for (const auto& [member, memberId] : now) {
    if (const auto found = before.find(member); found == before.end() || found->second != memberId) {
      TRACE(8, "handleMemberId {} {}", lag, member);
      handleLagMember(lag, member, true);
    }
  }
}

void SflowEsemSm::handleLagMember(Vorin::IntfId lag, Vorin::IntfId member, bool present) {
  TRACE(8, "handleLagMember {} {} {}", lag, member, present);
  const auto found = lagCache_.find(lag);
  if (found == lagCache_.end()) {
    return;
  }
  LagCache& cache = found->second;
  if (!present) {
    if (const auto cached = cache.memberCache.find(member); cached != cache.memberCache.end()) {
      // The keys to delete come from the cache rather than being derived again, as the member's id
      // or chip may have changed since they were written.
      for (const SflowEsemKey& key : cached->second) {
        inputs_.sflowEsemEntries->esemDel(key);
        TRACE(3, "handleLagMember {} deleted", key);
      }
      cache.memberCache.erase(cached);
    }
    return;
  }
  // A member without a known chip gets no keys now; `handleMemberPort` derives them when its port
  // is published.
  if (fapTypeFromIntfId(member) == fapTypeUnknown) {
    TRACE(3, "handleLagMember fapTypeUnknown");
    return;
  }
  // Whoever reports a join must have withdrawn the member's earlier keys, or keys under an old id
  // could linger among the new ones.
  QEL_ASSERT_AS(!cache.memberCache.contains(member), "!cache->memberCacheHas( memberIntfId )");
  std::set<SflowEsemKey>& memberKeys = cache.memberCache[member];
  const LagMemberId memberId = lagMembers_[lag][member];
  for (const SflowEsemKey& key : cache.esemKeySet) {
    // The cache keeps keys without values, so a joining member takes the current value from the
    // entry of the LAG's own key.
    const SflowEsemValue* value = inputs_.sflowEsemEntries->esem.find(key);
    QEL_ASSERT_AS(value, "sflowEsemEntries()->esemHas( esemKey )");
    if (const auto derived = memberKey(key, member, memberId, "handleLagMember")) {
      inputs_.sflowEsemEntries->esemIs(*derived, *value);
      TRACE(3, "handleLagMember {} {} added", *derived, *value);
      memberKeys.insert(*derived);
    }
  }
}

// A member's keys follow its chip: its port is withdrawn when its FAP leaves, and published again when the FAP (or
// another) takes it, before its FAP's type may have changed. Keys of a chip that has gone would stay in the tables of
// the others until the member leaves its LAG, and a start, which derives none for it, would never delete them.
void SflowEsemSm::handleMemberPort(Vorin::IntfId port) {
  // `handleLagMember` changes a cache's members but neither adds to nor erases from `lagCache_`,
  // which this loop depends on.
  for (auto& [lag, cache] : lagCache_) {
    const auto members = lagMembers_.find(lag);
    if (members == lagMembers_.end() || !members->second.contains(port)) {
      continue;
    }
    const LagMemberId memberId = members->second.at(port);
    std::set<SflowEsemKey> wanted;
    for (const SflowEsemKey& key : cache.esemKeySet) {
      if (const auto derived = memberKey(key, port, memberId, "handleMemberPort")) {
        wanted.insert(*derived);
      }
    }
    const auto cached = cache.memberCache.find(port);
    // Unchanged keys are left alone, so a port event that alters nothing causes no deletes and
    // writes. For a withdrawn port `wanted` is empty: the first call removes the old keys, and the
    // second returns at the unknown chip type.
    if (wanted != (cached == cache.memberCache.end() ? std::set<SflowEsemKey>() : cached->second)) {
      TRACE(8, "handleMemberPort {} {}", lag, port);
      handleLagMember(lag, port, false);
      handleLagMember(lag, port, true);
    }
  }
}

std::optional<SflowEsemKey> SflowEsemSm::memberKey(const SflowEsemKey& key, Vorin::IntfId member, LagMemberId memberId,
                                                   const char* operation) const {
  const FapType fapType = fapTypeFromIntfId(member);
  // Member id 0 would give the LAG's own key; a shaped destination has no member id.
  if (fapType == fapTypeUnknown || memberId == 0 || lagDestinationIsShaped(key.destination, fapType)) {
    return std::nullopt;
  }
  // The member id goes above the LAG id bits, computed in 64 bits so that an id too large is
  // noticed instead of cut off. If the LAG id took 12 bits, member id 3 would add 0x3000, while id
  // 512 would give at least 0x200000, beyond the 21 bits, and get no key.
  const U64 destination =
      U64{key.destination} | (U64{memberId} << lagIdBitsForMode(inputs_.duveStatus->lagMode(), fapType));
  if (destination > Qel::UBits<21>::max) {
    TRACE(3, "{} member {} of {} has no destination for id {}", operation, member, key.intfId, memberId);
    return std::nullopt;
  }
  SflowEsemKey derived = key;
  derived.destination = Qel::UBits<21>(destination);
  return derived;
}

// Goes from the interface to its system port, from there to the FAP, and then to the FAP's type.
// Callers take `fapTypeUnknown` to mean that the member has no keys for now.
FapType SflowEsemSm::fapTypeFromIntfId(Vorin::IntfId intf) const {
  const Status& status = *inputs_.duveStatus;
  const SystemPhyPortId port = status.systemPhyPortId(intf);
  return status.fapType(status.portMap(port).fapId);
}

}  // namespace Hardware::Duve::Mivo
