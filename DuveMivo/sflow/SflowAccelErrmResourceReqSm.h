#pragma once

#include <map>
#include <set>

#include "platform/duve/ResourceTable.h"
#include "platform/entities/EgressResource.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class SflowAccelAllocator;

/// What tells the sFlow requests from the collectors' tunnel requests.
struct SflowOutlifRequests {
  using Key = SflowAttrKey;
  static constexpr const char* name = "SflowAccelErrmResourceReqSm";
  static constexpr const char* keyName = "sflowAttrKey";
  static constexpr const char* app = "appIdDuveMivoSflow";
  static constexpr U32 kind = 0x800;
  static constexpr U32 requestIds = 32;
  static constexpr auto request = &L3EgressResource::ClientConfig::sflowOutlifRequest;
  static constexpr auto answer = &L3EgressResource::ClientStatus::sflowOutlif;
  static std::array<U8, 36> content(const Key& key);
};

struct TunnelOutlifRequests {
  using Key = TunnelAttrKey;
  static constexpr const char* name = "TunnelErrmResourceReqSm";
  static constexpr const char* keyName = "tunnelAttrKey";
  static constexpr const char* app = "appIdDuveMivoTunnel";
  static constexpr U32 kind = 0x701;
  static constexpr U32 requestIds = 128;
  static constexpr auto request = &L3EgressResource::ClientConfig::tunnelOutlifRequest;
  static constexpr auto answer = &L3EgressResource::ClientStatus::tunnelOutlif;
  static std::array<U8, 36> content(const Key& key);
};

/// Answers accelerated sFlow's egress-resource requests of one kind itself, from the chip resource manager's ordered
/// table, where the platform's egress-resource service cannot. Each request takes an id of a bounded pool, which names
/// its entry; the entry's outlif is published once the table has placed it, and the entry goes back, with the answer,
/// when the request goes. A start takes over, id and outlif, the entries that an earlier run placed for the requests
/// that stand; its owner gives back the others once every requester has started.
///
/// Watches the requests of the client "sflowAccel" and the version of each entry. Writes its client status.
template <class Requests>
class ErrmResourceReqSm : public Qel::Reactor {
 public:
  using Key = typename Requests::Key;

  ErrmResourceReqSm(Pelto::Ptr<const DuveMivoCommonData> smcd,
                    Pelto::Ptr<Asic::OrderedTableInterface> duveMivoOrderedTableIntf,
                    Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig,
                    Pelto::Ptr<L3EgressResource::ClientStatus> status);
  ~ErrmResourceReqSm() override;

  /// The request id of a key that holds one.
  std::optional<U64> requestId(const Key& key) const;

 private:
  void handleInitialized();
  /// Takes over the entry that an earlier run placed for `key`, if the table holds one.
  void takeOverEarlierEntry(const Key& key);
  void watchEntry(const Key& key, const RavaRare::ResourceHandle& handle);
  void handleResourceReq(const Key& key);
  void handleDeleteResourceReq(const Key& key);
  void handleResourceTableEntryResult(const Key& key);
  void handleVersion(const Key& key);
  /// Gives back the entries that the table could not place and asks for those still requested again.
  void handleRetry();
  /// The key's entry in the table, with an id taken if it has none; all zeros when no id is free.
  RavaRare::ErrmResourceTableEntryKey toErrmKey(const Key& key);
  std::optional<RavaRare::ErrmResourceTableClientData> buildClientData(const Key& key) const;
  void freeRequestId(const Key& key);

  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<Asic::OrderedTableInterface> duveMivoOrderedTableIntf_;
  const Pelto::Ptr<L3EgressResource::Config> eedbSflowAccelConfig_;
  const Pelto::Ptr<L3EgressResource::ClientStatus> status_;
  Pelto::Ptr<const L3EgressResource::ClientConfig> config_;
  Pelto::Ptr<RavaRare::ClientInstance> errmResourceTableClient_;
  Pelto::Ptr<SflowAccelAllocator> requestIdAllocator_;
  std::map<Key, U64> keyToRequestId_;
  /// The handle of each key whose entry was asked for, and what watches its version.
  struct Entry {
    RavaRare::ResourceHandle handle;
    Pelto::Ptr<Qel::Reactor> reactor;
  };
  std::map<Key, Entry> resourceTableEntryHandleSm_;
  /// The keys whose entries the table could not place, asked for again by `retryTask_`.
  std::set<Key> failed_;
  Ruk::TimerTask retryTask_;
};

using SflowAccelErrmResourceReqSm = ErrmResourceReqSm<SflowOutlifRequests>;
using TunnelErrmResourceReqSm = ErrmResourceReqSm<TunnelOutlifRequests>;

extern template class ErrmResourceReqSm<SflowOutlifRequests>;
extern template class ErrmResourceReqSm<TunnelOutlifRequests>;

}  // namespace Hardware::Duve::Mivo
