#include "platform/duve/tcam/DbSm.h"

#include <algorithm>

#include "platform/framework/ReactorPerEntry.h"

namespace Hardware::Duve::RuviVO {
namespace {

using VazaVivo::entriesPerBank;

U32 entriesTakenBy(const Request& request) {
  return request.dbType == VazaVivo::dbTapPort ? entriesPerBank : request.nofEntries;
}

}  // namespace

DbSm::DbSm(Inputs inputs) : in_(std::move(inputs)), task_("RuviVO::DbSm", callback(&DbSm::serveNext)) {
  watch(in_.entryReq->request, &DbSm::handleRequest);
  watchEntries(in_.tcamGrantStatus->grant, &DbSm::handleGrant, &VazaVivo::Grant::version);
  for (const U32 id : in_.entryReq->request.keys()) {
    handleRequest(id);
  }
}

DbSm::~DbSm() { resetAclFeature(); }

std::vector<SystemTcamId> DbSm::tcamIds() const {
  std::vector<SystemTcamId> ids;
  for (const auto& [tcamId, tcam] : tcams_) {
    ids.push_back(tcamId);
  }
  return ids;
}

TcamReqInfo* DbSm::tcamReqInfo(SystemTcamId tcamId) {
  const auto found = tcams_.find(tcamId);
  return found == tcams_.end() ? nullptr : &found->second;
}

void DbSm::cancelPendingRequest(SystemTcamId tcamId) {
  if (tcams_.contains(tcamId) && banksAsked(tcamId) > banks(tcamId).bankCount()) {
    banksAskedIs(tcamId, banks(tcamId).bankCount());
  }
}

U8 DbSm::banksNeededFromDbInfo(SystemTcamId tcamId) const {
  const auto tcam = tcams_.find(tcamId);
  if (tcam == tcams_.end()) {
    return 0;
  }
  U64 entries = banks(tcamId).nofTaken();
  for (const U32 id : tcam->second.waiting) {
    entries += entriesTakenBy(allocations_.at(id).request);
  }
  entries += entries > 0 ? settings_.nofEntriesReserved : 0;
  const U8 limit = settings_.numBanksLimit > 0 ? settings_.numBanksLimit : VazaVivo::banksPerTcam;
  const auto filled = static_cast<U8>(std::min<U64>((entries + entriesPerBank - 1) / entriesPerBank, limit));
  return std::max(filled, banks(tcamId).banksInUse());
}

void DbSm::banksNeededCacheIs(SystemTcamId tcamId, U8 nofBanks) {
  if (TcamReqInfo* tcam = tcamReqInfo(tcamId)) {
    tcam->banksNeededCache = nofBanks;
  }
}

void DbSm::checkForBankReturn(SystemTcamId tcamId) {
  if (const TcamReqInfo* tcam = tcamReqInfo(tcamId)) {
    const U8 kept = std::max(tcam->banksNeededCache, banks(tcamId).banksInUse());
    if (kept < banksAsked(tcamId)) {
      banksAskedIs(tcamId, kept);
    }
  }
}

void DbSm::resetAclFeature() {
  for (const SystemTcamId tcamId : tcamIds()) {
    banksAskedIs(tcamId, 0);
  }
  tcams_.clear();
  toServe_.clear();
  for (const auto& [id, allocation] : std::exchange(allocations_, {})) {
    in_.entryRep->replyDel(id);
  }
}

void DbSm::handleRequest(U32 id) {
  if (allocations_.contains(id)) {
    if (in_.entryReq->requestHas(id) && !settings_.listenToRequestVersion) {
      return;
    }
    withdraw(id);
  }
  if (const Request* request = in_.entryReq->request.find(id); request && request->dbType == in_.dbType) {
    allocations_[id].request = *request;
    TcamReqInfo& tcam = tcams_[request->tcamId];
    tcam.waiting.insert(id);
    tcam.mayGrow = true;
    serveLater(request->tcamId);
  }
}

void DbSm::handleGrant(const VazaVivo::TcamReqKey& key) {
  if (key.dbType != in_.dbType || !tcams_.contains(key.tcamId)) {
    return;
  }
  if (!in_.tcamGrantStatus->grantHas(key)) {
    loseBanks(key.tcamId);
  }
  serveLater(key.tcamId);
}

// The bank goes back at once, even if a new request follows: that way it comes back empty.
void DbSm::withdraw(U32 id) {
  const Allocation allocation = allocations_.extract(id).mapped();
  const SystemTcamId tcamId = allocation.request.tcamId;
  tcams_.at(tcamId).waiting.erase(id);
  for (const EntryBlock& block : allocation.entries) {
    banks(tcamId).free(block);
  }
  banksNeededCacheIs(tcamId, banksNeededFromDbInfo(tcamId));
  checkForBankReturn(tcamId);
  serveLater(tcamId);
  in_.entryRep->replyDel(id);
}

void DbSm::loseBanks(SystemTcamId tcamId) {
  std::vector<U32> evicted;
  for (auto& [id, allocation] : allocations_) {
    if (allocation.request.tcamId == tcamId && !std::exchange(allocation.entries, {}).empty()) {
      evicted.push_back(id);
    }
  }
  tcams_.at(tcamId).waiting.insert(evicted.begin(), evicted.end());
  dropBanksBeyond(tcamId, 0);
  for (const U32 id : evicted) {
    publishReply(id, VazaVivoStatus::pending);
  }
}

void DbSm::serveLater(SystemTcamId tcamId) {
  toServe_.insert(tcamId);
  task_.scheduleTask();
}

void DbSm::serveNext() {
  if (toServe_.empty()) {
    return;
  }
  const SystemTcamId tcamId = toServe_.extract(toServe_.begin()).value();
  if (!toServe_.empty()) {
    task_.scheduleTask();
  }
  serve(tcamId);
}

// Replies come last, since whoever hears one may add or withdraw requests.
void DbSm::serve(SystemTcamId tcamId) {
  adoptGrantedBanks(tcamId);
  TcamReqInfo& tcam = tcams_.at(tcamId);
  const std::set<U32> asking = tcam.waiting;
  std::set<U32> served;
  for (const U32 id : asking) {
    Allocation& allocation = allocations_.at(id);
    if (auto entries = banks(tcamId).allocate(entriesTakenBy(allocation.request))) {
      allocation.entries = std::move(*entries);
      tcam.waiting.erase(id);
      served.insert(id);
    }
  }
  if (const U8 needed = banksNeededFromDbInfo(tcamId); tcam.mayGrow && needed > banksAsked(tcamId)) {
    banksAskedIs(tcamId, needed);
  }
  const VazaVivoStatus unserved = statusOfWaiting(tcamId);
  for (const U32 id : asking) {
    publishReply(id, served.contains(id) ? VazaVivoStatus::allocated : unserved);
  }
}

void DbSm::adoptGrantedBanks(SystemTcamId tcamId) {
  const auto grant = currentGrant(tcamId);
  if (!grant) {
    return;
  }
  const U8 width = banksPerEntry(grant->keySize());
  for (std::size_t next = banks(tcamId).bankCount(); next < grant->bank().size(); ++next) {
    const U8 first = grant->bank()[next];
    banks(tcamId).bankPush(first, width);
    for (U8 bank = first; bank < first + width; ++bank) {
      in_.dbHelper->clearTcamBankFap(tcamId, bank);
      in_.dbHelper->bankAllocationCallback(tcamId, bank, in_.dbType);
    }
  }
}

VazaVivoStatus DbSm::statusOfWaiting(SystemTcamId tcamId) const {
  const auto grant = currentGrant(tcamId);
  if (!grant) {
    return VazaVivoStatus::pending;
  }
  return grant->result() == VazaVivo::GrantResult::notInProfile ? VazaVivoStatus::notInProfile : VazaVivoStatus::full;
}

void DbSm::publishReply(U32 id, VazaVivoStatus status) {
  if (!allocations_.contains(id)) {
    return;
  }
  const Allocation allocation = allocations_.at(id);
  const auto reply = in_.entryRep->replyIs(id);
  if (reply->version() > 0 && reply->status() == status) {
    return;
  }
  reply->dbTypeIs(in_.dbType);
  reply->tcamIdIs(allocation.request.tcamId);
  reply->fapPortIdIs(allocation.request.fapPortId);
  reply->statusIs(status);
  reply->entriesIs(allocation.entries);
  reply->versionIs(reply->version() + 1);
}

U8 DbSm::banksAsked(SystemTcamId tcamId) const { return in_.tcamRequestDir->request(keyOf(tcamId)).nofBanks; }

void DbSm::banksAskedIs(SystemTcamId tcamId, U8 nofBanks) {
  dropBanksBeyond(tcamId, nofBanks);
  VazaVivo::TcamRequestDir& dir = *in_.tcamRequestDir;
  U32& requestId = tcams_.at(tcamId).bankRequestId;
  if (nofBanks > 0) {
    requestId = dir.lastRequestId() + 1;
    dir.lastRequestIdIs(requestId);
    dir.requestIs(keyOf(tcamId), {requestId, nofBanks});
  } else if (std::exchange(requestId, 0) == dir.request(keyOf(tcamId)).requestId) {
    // Any other request is a successor's.
    dir.requestDel(keyOf(tcamId));
  }
}

// A queued command copies the shadow when it runs, so what it finds of a bank that is gone must be empty.
void DbSm::dropBanksBeyond(SystemTcamId tcamId, U8 nofBanks) {
  for (VazaVivoBankMap& held = banks(tcamId); held.bankCount() > nofBanks; held.bankPop()) {
    const VazaVivoBankMap::Bank& last = held.banks().back();
    for (U8 bank = last.number; bank < last.number + last.width; ++bank) {
      in_.dbHelper->clearTcamBankFap(tcamId, bank);
    }
  }
}

Pelto::Ptr<const VazaVivo::Grant> DbSm::currentGrant(SystemTcamId tcamId) const {
  const auto grant = in_.tcamGrantStatus->grant(keyOf(tcamId));
  return grant && grant->version() > 0 && grant->requestId() == tcams_.at(tcamId).bankRequestId ? grant : nullptr;
}

}  // namespace Hardware::Duve::RuviVO
