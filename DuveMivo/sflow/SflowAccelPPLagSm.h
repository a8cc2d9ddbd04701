#pragma once

#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Timer.h"

namespace Hardware::Duve::Mivo {

/// Hands out the sixteen LAG sniff profiles, codes and commands 3 to 18. Each FAP whose Eventor is programmed owns one
/// while any is free; each LAG that needs sampling gets the FAP-owned profile that the fewest LAGs use. A LAG that
/// finds no owned profile waits, and the waiting LAGs are assigned 0.5 s after a FAP gains or loses a profile. A FAP
/// that finds none free waits too, and inherits the profile of the next FAP that goes.
///
/// The LAGs stay spread as a start spreads them, no owned profile used by two LAGs more than another: a FAP that takes
/// a profile while LAGs share the others', or a LAG that goes, would otherwise leave a profile, and its FAP's Eventor,
/// with fewer LAGs than a start gives it, or none. The pass that assigns the waiting LAGs then moves LAGs from the most
/// used profiles to the least used; a LAG that goes unspreading them calls for that pass 0.5 s later.
///
/// Watches `eventorStatus` of `SflowAccelPPStatus` and the LAGs of `LagConfig`. Writes the profile of every assigned
/// LAG (`LagMapping`) and the owner of every profile that a LAG uses (`SnifProfileToFapMapping`).
class SflowAccelPPLagSm : public Qel::Reactor {
 public:
  static constexpr U32 invalidRefCount = 0xFFFFFFFF;
  /// The wait before the waiting LAGs are assigned.
  static constexpr Qel::Seconds assignDelay = 0.5;

  SflowAccelPPLagSm(Pelto::Ptr<SnifProfileToFapMapping> snifProfileMapping, Pelto::Ptr<LagMapping> lagMapping,
                    Pelto::Ptr<const SflowAccelPPStatus> sflowAccelPPStatus, Pelto::Ptr<const LagConfig> lagConfig);

  /// The owner of a profile, or the null FAP.
  FapId snifProfileToFap(const SnifProfile& profile) const;
  /// How many LAGs use an owned profile; `invalidRefCount` for a free one.
  U32 refCountOfProfile(const SnifProfile& profile) const;
  const std::set<Vorin::IntfId>& unassignedLag() const { return unassignedLag_; }

 private:
  void handleInitialized();
  void handleFap(FapId fap);
  void handleLag(Vorin::IntfId lag);
  void handleClock();

  void addFap(FapId fap);
  void delFap(FapId fap);
  bool addLag(Vorin::IntfId lag);
  void delLag(Vorin::IntfId lag);
  void addProfileToProfileSet(U32 refCount, const SnifProfile& profile);
  void delProfileFromProfileSet(U32 refCount, const SnifProfile& profile);
  void doAssignUnassignedLags();
  /// Whether no owned profile has two LAGs more than another.
  bool spread() const;
  /// Moves LAGs, one at a time, from a most used profile to a least used one until the LAGs are spread.
  void spreadLags();
  void addProfileMapping(FapId fap, const SnifProfile& profile);
  void delProfileMapping(const SnifProfile& profile);
  void assignLater();

  const Pelto::Ptr<SnifProfileToFapMapping> snifProfileMapping_;
  const Pelto::Ptr<LagMapping> lagMapping_;
  const Pelto::Ptr<const SflowAccelPPStatus> sflowAccelPPStatus_;
  const Pelto::Ptr<const LagConfig> lagConfig_;

  std::set<SnifProfile> availSnifProfile_;
  /// For each count, the owned profiles that exactly that many LAGs use; no set is empty.
  std::map<U32, std::set<SnifProfile>> profileSetByRefCount_;
  std::set<Vorin::IntfId> unassignedLag_;
  std::map<SnifProfile, FapId> snifProfileToFap_;
  std::map<FapId, SnifProfile> fapToSnifProfile_;
  Ruk::Timer clock_;
};

}  // namespace Hardware::Duve::Mivo
