#pragma once

#include "platform/duve/FapRevision.h"
#include "platform/entities/DuveCounters.h"
#include "platform/framework/Reactor.h"

namespace Vantry {
class EntityManager;
}

// The ACL counters of the counter engine: where a TCAM entry counts, and how its counts are read.

namespace Hardware::Duve {

struct Status;

/// The counter memory of a feature in the state database.
Pelto::String aclCounterMemoryPath(FlexCounterFeatureId featureId);

namespace Counters::CounterEngineUtils {
bool isFeatureEnabled(const CounterEngineStatus& status, FlexCounterFeatureId featureId);
}

/// The counter of a TCAM entry as the counter engine numbers it. The counter engine places the entries of every
/// revision alike.
class IngressAclCrpsIndex {
 public:
  explicit IngressAclCrpsIndex(FapRevMajor revMajor) : revMajor_(revMajor) {}

  FapRevMajor revMajor() const { return revMajor_; }
  void offsetIs(U32 offset) { offset_ = offset; }
  U32 offset() const { return offset_; }

 private:
  FapRevMajor revMajor_;
  U32 offset_ = 0;
};

/// One counter of a feature.
struct CounterIndexInfo {
  FlexCounterFeatureId featureId = 0;
  U32 offset = 0;
  FapId fapId;
  LocalCoreId coreId;

  QEL_FIELDS(featureId, offset, fapId, coreId);
  auto operator<=>(const CounterIndexInfo&) const = default;
};

/// A set of counters, as their users and the drain share it.
struct CounterIndexTable : Qel::Entity {
  QEL_ENTITY(CounterIndexTable);
  QEL_SET(CounterIndexInfo, counterIndex);
};

/// What the drain has left to do. The simulated counter engine drains at once, so it stays empty.
struct CrpsDrainInfoTable : Qel::Entity {
  QEL_ENTITY(CrpsDrainInfoTable);
};

/// Follows the counter engine's drain: a counter in use is ready to be read once the drain has taken what the chip
/// counted before it was given out. Here that is at once.
class CrpsDrainStatusHelperSm : public Qel::Reactor {
 public:
  static Pelto::Ptr<CrpsDrainStatusHelperSm> CrpsDrainStatusHelperSmIs(
      Pelto::Ptr<const CounterEnginePollStatus> pollStatus, Pelto::Ptr<const CounterIndexTable> inUse,
      Pelto::Ptr<CounterIndexTable> ready, Pelto::Ptr<CrpsDrainInfoTable> drainInfo);

  CrpsDrainStatusHelperSm(Pelto::Ptr<const CounterEnginePollStatus> pollStatus,
                          Pelto::Ptr<const CounterIndexTable> inUse, Pelto::Ptr<CounterIndexTable> ready,
                          Pelto::Ptr<CrpsDrainInfoTable> drainInfo);

  const Pelto::Ptr<const CounterEnginePollStatus> pollStatus;
  const Pelto::Ptr<const CounterIndexTable> inUse;
  const Pelto::Ptr<CounterIndexTable> ready;
  const Pelto::Ptr<CrpsDrainInfoTable> drainInfo;

 private:
  void handleInUse(const CounterIndexInfo& info);
};

/// Answers whether a counter is ready, from the tables that the drain state machine keeps.
class CrpsDrainStatusHelper : public Pelto::Node {
 public:
  CrpsDrainStatusHelper(Pelto::Ptr<const CounterIndexTable> inUse, Pelto::Ptr<const CounterIndexTable> ready,
                        Pelto::Ptr<const CrpsDrainInfoTable> drainInfo)
      : inUse(std::move(inUse)), ready(std::move(ready)), drainInfo(std::move(drainInfo)) {}

  bool isReady(const CounterIndexInfo& info) const { return ready->counterIndexHas(info); }

  const Pelto::Ptr<const CounterIndexTable> inUse;
  const Pelto::Ptr<const CounterIndexTable> ready;
  const Pelto::Ptr<const CrpsDrainInfoTable> drainInfo;
};

/// Reads and clears the ACL counters of the features whose memory it has mounted.
class AclCountersAccessor : public Qel::Entity {
 public:
  struct SnapshotData {
    Pelto::String name;
    bool first = false;
    bool second = false;

    bool isEq(const SnapshotData& other) const {
      return name == other.name && first == other.first && second == other.second;
    }
  };

  AclCountersAccessor(Pelto::Ptr<const Status> status, bool isMountModeWriter, std::optional<SnapshotData> snapshot)
      : status(std::move(status)), isMountModeWriter(isMountModeWriter), snapshot(std::move(snapshot)) {}

  /// Mounts the feature's memory in the agent's database.
  void doMountFeatureMem(const Vantry::EntityManager& entityManager, FlexCounterFeatureId featureId);
  void doUnmountFeatureMem(const Vantry::EntityManager& entityManager, FlexCounterFeatureId featureId);
  /// The features whose memory is mounted.
  U32 counterMemInitializeds() const { return static_cast<U32>(memory_.size()); }

  /// What the counter has counted since it was last cleared; nothing for a feature that is not mounted.
  AclCounterValue readCounter(FapId fap, LocalCoreId core, U32 index, FlexCounterFeatureId featureId, bool sync) const;
  void clearCounters(FapId fap, LocalCoreId core, FlexCounterFeatureId featureId, U32 firstIndex, U32 count);

  const Pelto::Ptr<const Status> status;
  const bool isMountModeWriter;
  const std::optional<SnapshotData> snapshot;

 private:
  std::map<FlexCounterFeatureId, Pelto::Ptr<AclCounterMemory>> memory_;
};

}  // namespace Hardware::Duve
