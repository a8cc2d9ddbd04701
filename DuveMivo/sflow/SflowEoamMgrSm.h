#pragma once

#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelAllocator.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
struct SflowAccelPPMapping;
}

namespace Hardware::Duve::Mivo {

/// Gives every interface that accelerated sFlow samples an egress OAM counter: an index for the interface of each ESEM
/// entry that is not an egress one, published in `intfToCounterIdx`, and an egress OAM LIF entry for the entry's system
/// port with that index as its counter base. The index belongs to the interface, so a LAG and its members share one.
class SflowEoamMgrSm : public Qel::Reactor {
 public:
  static constexpr U32 numCounters = 8192;
  /// With `SFLOW_INTF_COUNTER_EXHAUSTION` set, whatever its value.
  static constexpr U32 numCountersWhenExhausting = 20;
  static constexpr U16 noCounter = 0xFFFF;

  struct Inputs {
    Pelto::Ptr<const SflowEsemEntries> sflowEsemEntries;
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
  };

  /// Keeps the indexes that an earlier manager recorded for their interfaces, then adds every entry present.
  explicit SflowEoamMgrSm(Inputs inputs);

  /// Writes the counter entry of every entry again.
  void handlePortMapVersion();
  /// Frees the recorded indexes that no entry has claimed since the manager was made: to be called once the entries
  /// have been computed.
  void dropUnclaimedCounters();

  const SflowAccelAllocator& counterIdxAllocator() const { return *counterIdxAllocator_; }
  U32 counterIdxRefCount(Vorin::IntfId intf) const;

 private:
  void handleEsemEntry(const SflowEsemKey& key);
  void addEntry(const SflowEsemKey& key);
  void delEntry(const SflowEsemKey& key);
  /// The interface's index, with one more reference; `noCounter` when none is free.
  U16 allocateIdx(Vorin::IntfId intf);
  void deallocateIdx(Vorin::IntfId intf);
  /// A key that holds a counter and needs the counter entry of the system port: one of both tables first.
  std::optional<SflowEsemKey> counterHolder(U16 sysPort) const;
  void writeCounter(U16 sysPort, U32 index) const;
  void deleteCounter(U16 sysPort) const;

  Inputs inputs_;
  Pelto::Ptr<SflowAccelAllocator> counterIdxAllocator_;
  std::map<Vorin::IntfId, U32> counterIdxRefCount_;
  /// The keys whose add took a reference; a repeated add takes none.
  std::set<SflowEsemKey> counted_;
};

Pelto::Ptr<SflowEoamMgrSm> SflowEoamMgrSmIs(SflowEoamMgrSm::Inputs inputs);

}  // namespace Hardware::Duve::Mivo
