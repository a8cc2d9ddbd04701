#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelAllocator.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"

namespace SchanAccel {
class CmdRingConfig;
class CmdRingStatus;
}  // namespace SchanAccel

namespace Hardware::Duve {
struct SflowAccelPPMapping;
}

namespace Hardware::Duve::Mivo {

/// Writes and deletes the egress OAM counter entries, and keeps in `counterEntry` the system ports whose entries may be
/// on the chips: a port goes once the write ring has carried out its delete. A restart drops the commands that the
/// agent had queued, so what stays tells the next run which entries an earlier one may have left.
class SflowEoamCounterRecord : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    Pelto::Ptr<const SchanAccel::CmdRingStatus> writeCmdRingStatus;
  };

  explicit SflowEoamCounterRecord(Inputs inputs);

  void writeCounter(U16 sysPort, U32 index);
  void deleteCounter(U16 sysPort);
  /// Deletes the entry of every recorded port that is not `needed` and whose delete is not on its way.
  void deleteLeftCounters(const std::function<bool(U16)>& needed);
  bool empty() const;

 private:
  void handleCompletedVersion();

  Inputs inputs_;
  /// The deletes not known to be carried out, in the order sent, each with the write ring's version that carries it;
  /// and the last one of each port, which a later write cancels.
  std::deque<std::pair<U64, U16>> deletesSent_;
  std::map<U16, U64> lastDelete_;
};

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
    /// Writes the counter entries, on the chip status and the write ring that it was given.
    Pelto::Ptr<SflowEoamCounterRecord> counterRecord;
  };

  /// Keeps the indexes that an earlier manager recorded for their interfaces, then adds every entry present.
  explicit SflowEoamMgrSm(Inputs inputs);

  /// Writes the counter entry of every entry again.
  void handlePortMapVersion();
  /// Frees the recorded indexes that no entry has claimed since the manager was made, and deletes the recorded counter
  /// entries that no entry needs: to be called once the entries have been computed.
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
  /// Writes the system port's counter entry with the index of its holder, or deletes it when none holds it.
  void writeHeldCounter(U16 sysPort);
  /// The key whose index the counter entry of the system port carries: of the keys that hold a counter there, the
  /// first by type (one of both tables before an ingress one), then by destination, then in the keys' order.
  std::optional<SflowEsemKey> counterHolder(U16 sysPort) const;

  Inputs inputs_;
  Pelto::Ptr<SflowAccelAllocator> counterIdxAllocator_;
  std::map<Vorin::IntfId, U32> counterIdxRefCount_;
  /// The keys whose add took a reference; a repeated add takes none.
  std::set<SflowEsemKey> counted_;
};

Pelto::Ptr<SflowEoamMgrSm> SflowEoamMgrSmIs(SflowEoamMgrSm::Inputs inputs);

}  // namespace Hardware::Duve::Mivo
