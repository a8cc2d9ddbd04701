/*
 * Publishes a TCAM profile for each slice and turns the agent's bank requests into grants, keeping
 * the chip's memory in step with them. Watches set in the constructor drive it: a changed request
 * is queued through `answerLater` and ends in `answer` or `takeBack`, while a changed layout knob
 * rewrites the profiles and raises `tcamKeyVersion`. Who owns a bank is not stored on its own but
 * worked out from the grants, so a grant has to be up to date before the next free bank is sought.
 * Banks are cleared in the chip both when they are given out and when they come back.
 */
#include "sim/TcamService.h"

#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/TcamFormat.h"
#include "platform/framework/ReactorPerEntry.h"
#include "sim/Chips.h"
#include "sim/Switch.h"
#include "sim/TcamView.h"

namespace Sim {
namespace {

using namespace Hardware::Duve;
using namespace VazaVivo;

constexpr const char* knobsPath = "sim/tcamService";

std::set<InLifFeatureType> inLifFeatures(const Sim::TcamKnobs& knobs) {
  std::set<InLifFeatureType> features;
  for (const U8 feature : knobs.inLifFeature()) {
    features.insert(static_cast<InLifFeatureType>(feature));
  }
  return features;
}

}  // namespace

TcamService::TcamService(Switch& sw)
    : Service("TcamService", sw.entity<TcamKnobs>(knobsPath)),
      chips_(sw.peer<Chips>()),
      knobs_(sw.entity<TcamKnobs>(knobsPath)),
      duveStatus_(sw.entity<Status>(statusPath)),
      profiles_(sw.entity<TcamDbStatusDirBySlice>(tcamDbStatusPath)),
      requests_(sw.entity<TcamRequestDir>(tcamRequestPath)),
      grants_(sw.entity<GrantStatus>(grantStatusPath)) {
  sw.inspector().viewIs("sim/tcam", std::make_shared<TcamView>(*this, chips_, duveStatus_));
  watch(requests_->request, &TcamService::answerLater);
  watch(duveStatus_->sliceId, &TcamService::handleSlot);
  watch(chips_.present, &TcamService::handleChip);
  watch(knobs_->outlifAction, &TcamService::handleProfileKnob);
  watch(knobs_->keySize, &TcamService::handleProfileKnob);
  watch(knobs_->congestionDb, &TcamService::handleCongestionDbKnob);
  watch(knobs_->postcardDb, &TcamService::handlePostcardKnob);
  watch(knobs_->dbInvalid, &TcamService::handleDbInvalidKnob);
  // The map of FAP names to ids announces a FAP last, once its slot is known, and withdraws it first.
  watch(duveStatus_->fapId, [this] {
    // A name that gains or loses its id can concern any slice, so every profile is gone through,
    // not just one.
    for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
      programPostcardDbs(slice, *profile);
    }
  });
  watch(knobs_->inLifFeature, &TcamService::handleInLifFeatureKnob);
  watch(knobs_->greDatabase, &TcamService::handleGreDatabaseKnob);
  // These knobs can turn a refusal into a grant. A request that already has all its banks keeps
  // them, even if the knob now allows less.
  watch(knobs_->fail, &TcamService::answerUnsatisfiedAgain);
  watch(knobs_->capacity, &TcamService::answerUnsatisfiedAgain);
  watchEntries(profiles_->tcamDbStatusDir, &TcamService::answerUnsatisfiedAgain, &TcamDbStatusDir::dbInfo);
  // Slots that are known already get their profile here. Meeting a slot twice does no harm, since
  // `handleSlot` passes over a slice that has a profile.
  for (const Fru::SlotId slot : duveStatus_->sliceId.keys()) {
    handleSlot(slot);
  }
}

void TcamService::handleAgentKilled() {
  requests_->requestDelAll();
  requests_->lastRequestIdIs(0);
  // `takeBack` deletes the grant that it is given, so the loop runs over the keys and not over the
  // grants themselves.
  for (const Key& key : grants_->grant.keys()) {
    takeBack(key);
  }
  // This comes last because deleting the requests above is itself a change that the request watch
  // passes to `answerLater`.
  dropAnswers();
}

Pelto::Ptr<const TcamDbInfo> TcamService::dbInfo(FapId fap, Database dbType) const {
  // A slice without a profile yet gives null too, which `answer` treats like a missing database.
  const auto profile = profiles_->tcamDbStatusDir(fapIdToSliceId(fap, *duveStatus_));
  return profile ? profile->dbInfo(dbType) : nullptr;
}

std::array<Database, banksPerTcam> TcamService::bankOwners(SystemTcamId tcamId) const {
  std::array<Database, banksPerTcam> owners{};
  const auto& grants = grants_->grant();
  // Grants are ordered by TCAM first, so those of one TCAM lie side by side: the search starts at
  // its lowest key and stops at the first key of another.
  for (auto next = grants.lower_bound({tcamId}); next != grants.end() && next->first.tcamId == tcamId; ++next) {
    const auto& [key, grant] = *next;
    // A grant lists the first bank of each entry. With a width of 2, a listed bank 4 marks banks 4
    // and 5. Banks that no grant covers keep the array's initial zero value, which callers compare
    // with `dbNone`.
    for (const U32 first : grant->bank()) {
      for (U32 bank = first; bank < first + banksPerEntry(grant->keySize()); ++bank) {
        owners.at(bank) = key.dbType;
      }
    }
  }
  return owners;
}

void TcamService::handleSlot(Fru::SlotId slot) {
  const auto slice = duveStatus_->sliceId.get(slot);
  if (slice && !profiles_->tcamDbStatusDirHas(*slice)) {
    const auto profile = profiles_->tcamDbStatusDirIs(*slice);
    profile->dbInfoIs(dbTapPort, tapPortDbInfo(*knobs_));
    setCongestionDb(*profile);
    programPostcardDbs(*slice, *profile);
    profile->inLifFeature.assign(inLifFeatures(*knobs_));
    greDatabaseIs(*profile);
    // Set last, so that whoever waits for it finds the databases and features already in place.
    profile->readyIs(true);
  }
}

void TcamService::programPostcardDbs(const Pelto::String& slice, TcamDbStatusDir& profile) const {
  for (const Database dbType : {dbIp4PostcardPolicy, dbIp6PostcardPolicy}) {
    // A missing FAP list gives the database to every slice, but an empty list gives it to none, as
    // `any_of` over nothing is false.
    const auto faps = knobs_->postcardDb.get(dbType).value_or(PostcardDbKnobs{}).fap;
    const bool listed = !faps || std::ranges::any_of(*faps, [&](const Pelto::String& name) {
      // A listed FAP without an id does not count yet; the watch on `fapId` runs this again when
      // it gets one.
      const auto fap = duveStatus_->fapId.get(name);
      return fap && fapIdToSliceId(*fap, *duveStatus_) == slice;
    });
    listed ? profile.dbInfoIs(dbType, postcardDbInfo(*knobs_, dbType)) : void(profile.dbInfoDel(dbType));
  }
  // A FAP that has left the slice, or comes back to it, is not marked for what was said of it before.
  std::set<FapId> invalid;
  for (const auto& [name, fap] : duveStatus_->fapId) {
    if (knobs_->dbInvalidHas(name) && fapIdToSliceId(fap, *duveStatus_) == slice) {
      invalid.insert(fap);
    }
  }
  profile.invalidFap.assign(invalid);
}

// No postcard entry of the old layout stays in a chip.
void TcamService::handlePostcardKnob() {
  for (const Key& key : grants_->grant.keys()) {
    if (key.dbType == dbIp4PostcardPolicy || key.dbType == dbIp6PostcardPolicy) {
      takeBack(key);
    }
  }
  handleDbInvalidKnob();
}

void TcamService::handleDbInvalidKnob() {
  for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
    programPostcardDbs(slice, *profile);
  }
  // Raised after all profiles are rewritten, here as in the other knob handlers, so that a reader
  // that reacts to the version sees the new state in every slice.
  duveStatus_->tcamKeyVersionIs(duveStatus_->tcamKeyVersion() + 1);
}

// No entry of the old layout stays in a chip.
void TcamService::handleProfileKnob() {
  // The requests stay while their grants go, so they count as unsatisfied. When the profiles
  // change below, the watch on `dbInfo` has them answered again with the new key size.
  for (const Key& key : grants_->grant.keys()) {
    if (key.dbType == dbTapPort) {
      takeBack(key);
    }
  }
  for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
    profile->dbInfoIs(dbTapPort, tapPortDbInfo(*knobs_));
  }
  duveStatus_->tcamKeyVersionIs(duveStatus_->tcamKeyVersion() + 1);
}

// The features need no banks of the agent's: only the profile and its version change.
void TcamService::handleInLifFeatureKnob() {
  for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
    profile->inLifFeature.assign(inLifFeatures(*knobs_));
  }
  duveStatus_->tcamKeyVersionIs(duveStatus_->tcamKeyVersion() + 1);
}

void TcamService::handleCongestionDbKnob() {
  for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
    setCongestionDb(*profile);
  }
  duveStatus_->tcamKeyVersionIs(duveStatus_->tcamKeyVersion() + 1);
}

void TcamService::greDatabaseIs(TcamDbStatusDir& profile) const {
  // No layout means that the knobs want no such database. Deleting it makes `dbInfo` return null,
  // and a new request for banks is then refused as `notInProfile`.
  if (const auto dbInfo = greTerminationDbInfo(*knobs_)) {
    profile.dbInfoIs(dbTapTunnelTermination, dbInfo);
  } else {
    profile.dbInfoDel(dbTapTunnelTermination);
  }
}

// As for the key size: the database's banks are emptied and its users rebuild.
void TcamService::handleGreDatabaseKnob() {
  for (const Key& key : grants_->grant.keys()) {
    if (key.dbType == dbTapTunnelTermination) {
      takeBack(key);
    }
  }
  for (const auto& [slice, profile] : profiles_->tcamDbStatusDir) {
    greDatabaseIs(*profile);
  }
  duveStatus_->tcamKeyVersionIs(duveStatus_->tcamKeyVersion() + 1);
}

void TcamService::setCongestionDb(TcamDbStatusDir& profile) const {
  if (const auto dbInfo = congestionDbInfo(*knobs_)) {
    profile.dbInfoIs(dbMirrorOnCongestion, dbInfo);
  } else {
    profile.dbInfoDel(dbMirrorOnCongestion);
  }
}

void TcamService::handleChip(FapId fap) {
  if (chips_.presentHas(fap)) {
    // `answer` leaves no grant behind for an absent chip, so requests made before the chip came
    // are among the unsatisfied ones.
    answerUnsatisfiedAgain();
    return;
  }
  for (const Key& key : grants_->grant.keys()) {
    if (systemTcamIdToFapId(*duveStatus_, key.tcamId) == fap) {
      takeBack(key);
    }
  }
}

// The request is taken as it is now: one that is deleted and made again has given its banks back in between.
void TcamService::answerLater(const Key& key) {
  later([this, key, request = requests_->request.get(key)] {
    const auto grant = grants_->grant(key);
    // Worked out before the grant is changed below. If it holds 3 banks and the request now wants
    // 1, or is gone and so wants 0, banks come free and requests that were refused may now fit.
    const bool givesBack = grant && grant->bank().size() > (request ? request->nofBanks : 0U);
    request ? answer(key, *request) : takeBack(key);
    if (givesBack) {
      answerUnsatisfiedAgain();
    }
  });
}

void TcamService::answerUnsatisfiedAgain() {
  for (const Key& key : requests_->request.keys()) {
    if (const auto grant = grants_->grant(key); !grant || grant->result() != GrantResult::granted) {
      answerLater(key);
    }
  }
}

void TcamService::answer(const Key& key, const TcamRequest& request) {
  const FapId fap = systemTcamIdToFapId(*duveStatus_, key.tcamId);
  // Without the chip or the core no grant is made at all, not even a refusal.
  if (!chips_.chip(fap) || systemTcamIdToLocalCoreId(*duveStatus_, key.tcamId) >= duveStatus_->numCores(fap)) {
    return;
  }
  const auto database = dbInfo(fap, key.dbType);
  const auto grant = grants_->grantIs(key);
  std::vector<U8> banks = grant->bank();
  // The key size is taken over only while no bank is held. After that it must stay, because the
  // width of the held banks, and so what is cleared for them, is derived from it.
  if (database && banks.empty()) {
    grant->keySizeIs(database->keySize());
  }
  const U8 width = banksPerEntry(grant->keySize());
  // Surplus banks go from the back: with pairs at 0, 2 and 4 and one bank wanted, 4 and then 2 are
  // emptied and 0 stays.
  for (; banks.size() > request.nofBanks; banks.pop_back()) {
    emptyBanks(key.tcamId, banks.back(), width);
  }
  // `lowestFreeBank` reads the grants, so the list is published here and after each new bank;
  // otherwise the same bank would be found twice.
  grant->bankIs(banks);
  while (database && banks.size() < request.nofBanks) {
    const std::optional<U8> bank = lowestFreeBank(key.tcamId, width);
    if (!bank) {
      break;
    }
    emptyBanks(key.tcamId, *bank, width);
    banks.push_back(*bank);
    grant->bankIs(banks);
  }
  // Banks found before the search failed are kept: 2 of 3 wanted gives `full` with both still
  // held. A request for 0 banks is `granted` even if the profile lacks the database.
  const GrantResult refusal = database ? GrantResult::full : GrantResult::notInProfile;
  grant->resultIs(banks.size() == request.nofBanks ? GrantResult::granted : refusal);
  grant->requestIdIs(request.requestId);
  // The version goes up last, when banks, result and request id already belong together.
  grant->versionIs(grant->version() + 1);
}

// A pair starts at an even bank.
std::optional<U8> TcamService::lowestFreeBank(SystemTcamId tcamId, U8 width) const {
  const auto owners = bankOwners(tcamId);
  const auto used = static_cast<std::size_t>(banksPerTcam - std::ranges::count(owners, dbNone));
  // The last bank of the entry has to fit too: with 5 banks used, a single bank asks for room at 5
  // and a pair at 6.
  if (failing() || !hasRoom(used + width - 1)) {
    return std::nullopt;
  }
  // Stepping by the width keeps pairs aligned, so free banks 3 and 4 do not make a pair. Looking
  // at the first and last bank is enough for widths 1 and 2.
  for (U8 first = 0; first < banksPerTcam; first += width) {
    if (owners[first] == dbNone && owners[first + width - 1] == dbNone) {
      return first;
    }
  }
  return std::nullopt;
}

void TcamService::takeBack(const Key& key) {
  if (const auto grant = grants_->grant(key)) {
    // The chip is cleared first, since the grant holds the bank list and key size that say what to
    // clear. A key without a grant is passed over.
    for (const U8 first : grant->bank()) {
      emptyBanks(key.tcamId, first, banksPerEntry(grant->keySize()));
    }
    grants_->grantDel(key);
  }
}

void TcamService::emptyBanks(SystemTcamId tcamId, U8 first, U8 width) {
  ChipStore* chip = chips_.chip(systemTcamIdToFapId(*duveStatus_, tcamId));
  if (!chip) {
    return;
  }
  const LocalCoreId core = systemTcamIdToLocalCoreId(*duveStatus_, tcamId);
  // One call clears both banks of a pair, which relies on the second bank's addresses following on
  // from the first's. The action memory has `actionBanksPerBank` banks for each key bank, hence
  // the larger count.
  chip->clear(ChipStore::Location::table(tcamSchanAddress(core, TcamMemory::key, first, 0)), width * entriesPerBank);
  chip->clear(ChipStore::Location::table(tcamSchanAddress(core, TcamMemory::action, firstActionBank(first), 0)),
              width * actionBanksPerBank * entriesPerBank);
}

}  // namespace Sim
