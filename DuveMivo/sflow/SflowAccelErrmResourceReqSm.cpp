/*
 * Turns each requested key into one entry of the resource table and carries the outlif that the
 * entry gets back to the client status. A changed request enters at handleResourceReq, which takes
 * an id, builds the entry's data and sends it; the entry's version then wakes handleVersion, which
 * publishes the outlif or leaves the key to the retry task. The id map, the handle map and the set
 * of failed keys are all kept by key, and a key with a handle also holds an id. The two request
 * structs supply what differs, above all the entry's bytes.
 */
#include "DuveMivo/sflow/SflowAccelErrmResourceReqSm.h"

#include <utility>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelAllocator.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("SflowAccelSm");

namespace Hardware::Duve::Mivo {

namespace {

/// The entry contents are in the host's order, little-endian.
template <class T>
void put(std::array<U8, 36>& content, std::size_t offset, T value) {
  // The caller's type sets the field's width, lowest byte first: a U32 of 0x00800001 at offset 8
  // becomes 01 00 80 00 in bytes 8 to 11. A field that runs past byte 35 makes at() throw.
  for (std::size_t byte = 0; byte < sizeof(T); ++byte) {
    content.at(offset + byte) = static_cast<U8>(static_cast<U64>(value) >> (8 * byte));
  }
}

/// The sample that the Eventor of mode 2 reads.
constexpr U32 sflowSampleHeaderBase = 0x00900000;
constexpr U32 sflowRecordHeader = 0x00800001;
constexpr U64 sflowEventorBase = 0x010201;
constexpr U8 sflowEntryType = 8;
constexpr U8 tunnelEntryType = 7;

/// How long an entry that the table could not place waits before it is asked for again.
constexpr Qel::Seconds retryDelay = 1.0;

}  // namespace

std::array<U8, 36> SflowOutlifRequests::content(const Key& key) {
  std::array<U8, 36> content{};
  content[0] = sflowEntryType;
  // The length shares its word with the base, whose lowest set bit is bit 20, so it must stay
  // below 0x100000 for the OR to keep both apart.
  put(content, 4, sflowSampleHeaderBase | FlowSampleHeaderAndRecord::sampledDataLength(key.mode));
  put(content, 8, sflowRecordHeader);
  // The flow-sample format of mode 2, whatever the key's mode.
  put(content, 16, U32(FlowSampleHeaderAndRecord::flowSampleHeaderDataFormat(sflowModeFlowSample)));
  // Widened before the shift so that the id keeps its high bits: eventor 5 gives 0x05010201,
  // written 01 02 01 05 and four zero bytes.
  put(content, 20, (U64(key.eventorId) << 24) | sflowEventorBase);
  return content;
}

std::array<U8, 36> TunnelOutlifRequests::content(const Key& key) {
  std::array<U8, 36> content{};
  content[0] = tunnelEntryType;
  // The swap cancels put's low-byte-first order: a v4Addr() of 0x01020304 is written 01 02 03 04.
  put(content, 4, __builtin_bswap32(key.dstIp.v4Addr()));
  put(content, 8, __builtin_bswap32(key.srcIp.v4Addr()));
  // Tag 0x41, session 3 and VLAN 100 give 0x41030064.
  put(content, 12, (U32(key.sessionTag) << 24) | (U32(key.ahsUdpSession) << 16) | U32(key.vlanId.value()));
  put(content, 16, U32(key.ipProtocol));
  U64 mac = 0;
  for (const U8 byte : key.nexthopEthAddr.bytes) {
    // The first byte ends up highest, so put stores the address backwards: bytes 1 to 6 give
    // 0x010203040506, written 06 05 04 03 02 01 00 00.
    mac = (mac << 8) | byte;
  }
  put(content, 20, mac);
  put(content, 28, key.intf.intfId());
  return content;
}

template <class Requests>
ErrmResourceReqSm<Requests>::ErrmResourceReqSm(Pelto::Ptr<const DuveMivoCommonData> smcd,
                                               Pelto::Ptr<Asic::OrderedTableInterface> duveMivoOrderedTableIntf,
                                               Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig,
                                               Pelto::Ptr<L3EgressResource::ClientStatus> status)
    : smcd_(std::move(smcd)),
      duveMivoOrderedTableIntf_(std::move(duveMivoOrderedTableIntf)),
      eedbSflowAccelConfig_(std::move(eedbSflowAccelConfig)),
      status_(std::move(status)),
      retryTask_(Requests::name, callback(&ErrmResourceReqSm::handleRetry)) {
  handleInitialized();
}

// Notifications stop while the maps still exist, so no handler runs on destroyed members. No entry
// is released here; the next start looks for them in the table.
template <class Requests>
ErrmResourceReqSm<Requests>::~ErrmResourceReqSm() {
  hasNotificationActiveIs(false);
}

template <class Requests>
void ErrmResourceReqSm<Requests>::handleInitialized() {
  TRACE(8, "{}::handleInitialized", Requests::name);
  requestIdAllocator_ = SflowAccelAllocatorIs(Requests::requestIds);
  config_ = eedbSflowAccelConfig_->clientIs(sflowAccelClientName());
  // Watched before the loops below walk the standing requests, so a request is met by one or the
  // other.
  watch((*config_).*Requests::request, [this](const Key& key) { handleResourceReq(key); });
  // Answers of an earlier run are not kept.
  ((*status_).*Requests::answer).delAll();
  QEL_ASSERT_AS(duveMivoOrderedTableIntf_, "duveMivoOrderedTableIntf()");
  errmResourceTableClient_ =
      RavaRare::errmResourceTableResourceTableInterfaceFactory(duveMivoOrderedTableIntf_, Requests::app, false, nullptr)
          ->makeClientInstance();
  // Every entry of an earlier run is taken over before any new one takes an id, which may be an earlier entry's.
  for (const Key& key : ((*config_).*Requests::request).keys()) {
    takeOverEarlierEntry(key);
  }
  // Keys taken over above already have a handle and return at once; the others now draw from the
  // ids that are left.
  for (const Key& key : ((*config_).*Requests::request).keys()) {
    handleResourceReq(key);
  }
}

// An entry that an earlier run placed for a request that still stands keeps its id and its outlif, which the chips'
// sniff profiles and the collectors' multicast groups hold: placed anew, it would get an outlif of the manager's
// choosing, and an id taken in another order would carry another key's content.
template <class Requests>
void ErrmResourceReqSm<Requests>::takeOverEarlierEntry(const Key& key) {
  // A key whose interface is on no usable FAP has no data to compare; the second pass handles it
  // like any new request.
  const auto data = buildClientData(key);
  if (!data) {
    return;
  }
  const Pelto::String content = data->contentText();
  for (const auto& [entryKey, entry] : duveMivoOrderedTableIntf_->table()->entry) {
    // The id must lie within the pool for the allocator to mark it. An entry still waiting to be
    // placed is accepted, as only failure is ruled out.
    if (entryKey.app != Requests::app || entryKey.kind != Requests::kind ||
        entryKey.requestId >= Requests::requestIds || entry->entryState() == Asic::SwTableBase::failure() ||
        entry->fapMask() != data->fapMask || entry->content() != content) {
      continue;
    }
    // Two keys of the same content on one FAP take one entry each.
    if (!requestIdAllocator_->allocateIndexAtPos(static_cast<U32>(entryKey.requestId))) {
      continue;
    }
    TRACE(8, "{}::takeOverEarlierEntry {} {} request id {}", Requests::name, Requests::keyName, key,
          entryKey.requestId);
    keyToRequestId_.emplace(key, entryKey.requestId);
    duveMivoOrderedTableIntf_->claimed(entryKey);
    watchEntry(key, entry);
    // An entry already placed may bring no further version change, so its outlif is published now;
    // handleVersion does it for one still waiting.
    if (entry->entryState() == Asic::SwTableBase::success()) {
      handleResourceTableEntryResult(key);
    }
    return;
  }
}

// The lambda copies the key because it outlives the caller's reference. Storing under a key that
// has an entry replaces both its handle and its watcher.
template <class Requests>
void ErrmResourceReqSm<Requests>::watchEntry(const Key& key, const RavaRare::ResourceHandle& handle) {
  auto reactor = std::make_shared<Qel::Reactor>();
  reactor->follow(*this);
  reactor->watch(handle->version, [this, key] { handleVersion(key); });
  resourceTableEntryHandleSm_.insert_or_assign(key, Entry{handle, reactor});
}

template <class Requests>
std::optional<U64> ErrmResourceReqSm<Requests>::requestId(const Key& key) const {
  const auto id = keyToRequestId_.find(key);
  return id == keyToRequestId_.end() ? std::nullopt : std::optional(id->second);
}

// A key keeps the id it has, so asking twice takes one id. With 32 sFlow keys holding ids, a 33rd
// gets the default key, which handleResourceReq takes as a refusal.
template <class Requests>
RavaRare::ErrmResourceTableEntryKey ErrmResourceReqSm<Requests>::toErrmKey(const Key& key) {
  auto id = keyToRequestId_.find(key);
  if (id == keyToRequestId_.end()) {
    const U32 free = requestIdAllocator_->allocateIndex();
    if (free == SflowAccelAllocator::invalidIdx) {
      TRACE(0, "{}::toErrmKey No requestId available", Requests::name);
      return {};
    }
    id = keyToRequestId_.emplace(key, free).first;
  }
  // The kind is not zero, so even request id 0 differs from the default key that stands for a full
  // pool.
  return {.kind = Requests::kind, .requestId = id->second};
}

// Called after the entry is released, or when none was sent, so that the id cannot name two keys'
// entries at once.
template <class Requests>
void ErrmResourceReqSm<Requests>::freeRequestId(const Key& key) {
  if (const auto id = keyToRequestId_.find(key); id != keyToRequestId_.end()) {
    requestIdAllocator_->freeIndex(static_cast<U32>(id->second));
    keyToRequestId_.erase(id);
    TRACE(8, "{}::freeRequestId Deleted resource request", Requests::name);
  } else {
    TRACE(0, "{}::freeRequestId requestId not found for {} {}", Requests::name, Requests::keyName, key);
  }
}

// The entry is asked for on the one FAP that carries the key's interface. The result is empty when
// the interface has no FAP port, or one whose FAP id is out of range or null.
template <class Requests>
std::optional<RavaRare::ErrmResourceTableClientData> ErrmResourceReqSm<Requests>::buildClientData(
    const Key& key) const {
  const auto portMap = smcd_->intfIdToFapPort.get(key.intf);
  if (!portMap || !SchanAccel::FapId::inRange(portMap->fapId.value()) ||
      portMap->fapId.value() == SchanAccel::FapId::null) {
    TRACE(0, "{}::buildClientData no FAP of the accelerator carries {}", Requests::name, key.intf);
    return std::nullopt;
  }
  return RavaRare::ErrmResourceTableClientData{
      .fapMask = SchanAccel::Fapmask::of(portMap->fapId.value()), .content = Requests::content(key), .count = 1};
}

template <class Requests>
void ErrmResourceReqSm<Requests>::handleResourceReq(const Key& key) {
  TRACE(8, "{}::handleResourceReq {} {}", Requests::name, Requests::keyName, key);
  // A removed key needs no id.
  if (!((*config_).*Requests::request).has(key)) {
    return handleDeleteResourceReq(key);
  }
  // Repeated notifications and entries taken over at the start end here, without a second request.
  if (resourceTableEntryHandleSm_.contains(key)) {
    return;
  }
  const RavaRare::ErrmResourceTableEntryKey errmKey = toErrmKey(key);
  if (errmKey == RavaRare::ErrmResourceTableEntryKey()) {
    return;
  }
  const auto data = buildClientData(key);
  if (!data) {
    // No entry was sent, so the id goes back; kept, it would take a place in the pool for nothing.
    return freeRequestId(key);
  }
  watchEntry(key, errmResourceTableClient_->request(errmKey, *data, nullptr));
  TRACE(8, "{}::handleResourceReq sent resource request", Requests::name);
}

template <class Requests>
void ErrmResourceReqSm<Requests>::handleVersion(const Key& key) {
  const auto entry = resourceTableEntryHandleSm_.find(key);
  if (entry == resourceTableEntryHandleSm_.end()) {
    return;
  }
  // Any state other than success counts as not placed, not just failure.
  if (entry->second.handle->entryState() != Asic::SwTableBase::success()) {
    TRACE(0, "{}::handleVersion the table did not place the entry of {} {}: state {}", Requests::name,
          Requests::keyName, key, entry->second.handle->entryState());
    // The table does not try it again by itself: left as it is, the request would stay unanswered until a restart.
    failed_.insert(key);
    retryTask_.scheduleTaskLowestDelay(retryDelay);
    return;
  }
  handleResourceTableEntryResult(key);
}

template <class Requests>
void ErrmResourceReqSm<Requests>::handleRetry() {
  // The set is emptied before the loop, so a key that fails again during it goes into the fresh
  // set and waits for the next run.
  for (const Key& key : std::exchange(failed_, {})) {
    const auto entry = resourceTableEntryHandleSm_.find(key);
    if (entry == resourceTableEntryHandleSm_.end() ||
        entry->second.handle->entryState() == Asic::SwTableBase::success()) {
      continue;
    }
    TRACE(8, "{}::handleRetry {} {}", Requests::name, Requests::keyName, key);
    // The old entry must go first, since handleResourceReq does nothing while the key has a
    // handle. This also frees the id, so the new request may carry another. If the request itself
    // has gone, the second call finds no handle and only traces.
    handleDeleteResourceReq(key);
    handleResourceReq(key);
  }
}

// The key must have a handle, or at() throws; both callers have just stored or found one. A
// request withdrawn before the table answered gets its entry released instead of an answer.
template <class Requests>
void ErrmResourceReqSm<Requests>::handleResourceTableEntryResult(const Key& key) {
  if (!((*config_).*Requests::request).has(key)) {
    return handleDeleteResourceReq(key);
  }
  const RavaRare::ResourceHandle& handle = resourceTableEntryHandleSm_.at(key).handle;
  TRACE(8, "{}::handleResourceTableEntryResult received from resource table: {}", Requests::name, handle->outlif());
  ((*status_).*Requests::answer).is(key, handle->outlif());
  errmResourceTableClient_->ackUpdate(handle, handle->version(), nullptr);
}

// The handle is released before its map entry is erased, and the id is freed last of the three. A
// key without a handle changes nothing.
template <class Requests>
void ErrmResourceReqSm<Requests>::handleDeleteResourceReq(const Key& key) {
  const auto entry = resourceTableEntryHandleSm_.find(key);
  if (entry == resourceTableEntryHandleSm_.end()) {
    TRACE(0, "{}::handleDeleteResourceReq resourceHandle not found for {} {}", Requests::name, Requests::keyName, key);
    return;
  }
  errmResourceTableClient_->release(entry->second.handle, nullptr);
  resourceTableEntryHandleSm_.erase(entry);
  freeRequestId(key);
  // The answer is this machine's own: a later answer of the same outlif must be seen as new.
  ((*status_).*Requests::answer).del(key);
}

// The member templates are defined in this file, so another request struct needs its own
// instantiation here, next to its extern declaration in the header.
template class ErrmResourceReqSm<SflowOutlifRequests>;
template class ErrmResourceReqSm<TunnelOutlifRequests>;

}  // namespace Hardware::Duve::Mivo
