#pragma once

#include "platform/duve/tcam/DbBankMap.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"

namespace Hardware::Duve::RuviVO {

/// What an entry manager tells its user.
class TcamEntryMgrHelper : public Pelto::Node {
 public:
  /// The bank is empty in the chip, or about to be: it has been granted, given back or taken away.
  virtual void clearTcamBankFap(SystemTcamId tcamId, U8 bank) = 0;
  virtual void bankAllocationCallback(SystemTcamId tcamId, U8 bank, VazaVivo::Database dbType) = 0;
};

/// What an entry manager keeps for one TCAM.
struct TcamReqInfo {
  /// Whether more banks are asked for on behalf of the waiting requests. Each new request sets it.
  bool mayGrow = true;
  U8 banksNeededCache = 0;
  /// The id of the last request for banks; only the grant that names it counts.
  U32 bankRequestId = 0;
  /// The entry requests that have no entries yet. Ids rise, so the oldest comes first.
  std::set<U32> waiting;
};

/// The entry manager of one database. It watches the entry requests and the grants, and writes the replies and the
/// requests for banks. Requests are answered from a task; a bank is given back as soon as nothing needs it.
class DbSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<TcamEntryMgrHelper> dbHelper;
    Pelto::Ptr<DbBankMap> dbBankMap;
    VazaVivo::Database dbType;
    Pelto::Ptr<VazaVivo::TcamRequestDir> tcamRequestDir;
    Pelto::Ptr<const VazaVivo::GrantStatus> tcamGrantStatus;
    Pelto::Ptr<const EntryRequest> entryReq;
    Pelto::Ptr<EntryReply> entryRep;

    QEL_FIELDS(dbHelper, dbBankMap, dbType, tcamRequestDir, tcamGrantStatus, entryReq, entryRep);
  };

  struct Settings {
    /// Room that is kept beyond the entries asked for, on each TCAM that has any.
    U32 nofEntriesReserved = 0;
    /// The most banks to hold on a TCAM; 0 for no limit.
    U8 numBanksLimit = 0;
    /// A request that changes is served anew; otherwise the change is ignored.
    bool listenToRequestVersion = true;
  };

  explicit DbSm(Inputs inputs);
  /// Gives its banks back.
  ~DbSm() override;

  const Settings& settings() const { return settings_; }
  void settingsIs(const Settings& settings) { settings_ = settings; }

  /// The TCAMs on which entries have been asked for.
  std::vector<SystemTcamId> tcamIds() const;
  /// Null for any other.
  TcamReqInfo* tcamReqInfo(SystemTcamId tcamId);

  /// Stops asking for more banks than it holds.
  void cancelPendingRequest(SystemTcamId tcamId);
  /// How many banks the TCAM's requests take, whether they have their entries or wait for them.
  U8 banksNeededFromDbInfo(SystemTcamId tcamId) const;
  void banksNeededCacheIs(SystemTcamId tcamId, U8 nofBanks);
  /// Gives back the empty banks beyond the cached need.
  void checkForBankReturn(SystemTcamId tcamId);
  /// Forgets every request, deletes the replies and gives all banks back.
  void resetAclFeature();

 private:
  struct Allocation {
    Request request;
    Entries entries;
  };

  void handleRequest(U32 id);
  void handleGrant(const VazaVivo::TcamReqKey& key);
  void withdraw(U32 id);
  void loseBanks(SystemTcamId tcamId);

  void serveLater(SystemTcamId tcamId);
  void serveNext();
  void serve(SystemTcamId tcamId);
  void adoptGrantedBanks(SystemTcamId tcamId);
  VazaVivoStatus statusOfWaiting(SystemTcamId tcamId) const;
  void publishReply(U32 id, VazaVivoStatus status);

  U8 banksAsked(SystemTcamId tcamId) const;
  void banksAskedIs(SystemTcamId tcamId, U8 nofBanks);
  void dropBanksBeyond(SystemTcamId tcamId, U8 nofBanks);
  /// The answer to the last request for banks; null until there is one.
  Pelto::Ptr<const VazaVivo::Grant> currentGrant(SystemTcamId tcamId) const;
  VazaVivoBankMap& banks(SystemTcamId tcamId) const { return in_.dbBankMap->bankMap[tcamId]; }
  VazaVivo::TcamReqKey keyOf(SystemTcamId tcamId) const { return {tcamId, in_.dbType}; }

  const Inputs in_;
  Settings settings_;
  std::map<U32, Allocation> allocations_;
  std::map<SystemTcamId, TcamReqInfo> tcams_;
  std::set<SystemTcamId> toServe_;
  Ruk::Task task_;
};

}  // namespace Hardware::Duve::RuviVO
