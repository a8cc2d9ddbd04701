#pragma once

#include <map>
#include <set>

#include "DuveMivo/chip/DuveMivoSchanCmd.h"

// The writes of the congestion manager's mirror-reject block, and the drop reasons that its eight reject masks hold.

namespace Hardware::Duve::Mivo {

/// What the copy of a rejected packet carries as its CUD.
enum class CgmMirrorRjctCudType : U8 { mirrorOnDrop = 2 };

/// The drop reasons of one mirror-reject reason on one chip, as the chip's drop-reason indexes.
struct CgmMirrorRjctDropReason {
  std::set<U8> maskBit;

  void maskBitIs(U8 index) { maskBit.insert(index); }
  void maskBitDel(U8 index) { maskBit.erase(index); }
  void maskBitDelAll() { maskBit.clear(); }
  /// Bit b stands for index b; an index of 64 or more has no place in it.
  U64 mask() const;

  explicit operator bool() const { return !maskBit.empty(); }
  QEL_FIELDS(maskBit);
  bool operator==(const CgmMirrorRjctDropReason&) const = default;
};

/// The reject masks of one chip, by mirror-reject reason.
struct CgmMirrorRjctDropReasonGroups {
  static constexpr U8 groupCount = 8;

  std::map<U8, CgmMirrorRjctDropReason> dropReason;

  void dropReasonIs(U8 group, const CgmMirrorRjctDropReason& reason) { dropReason.insert_or_assign(group, reason); }
  /// An empty reason if there was none.
  CgmMirrorRjctDropReason dropReasonDel(U8 group);
  void dropReasonDelAll() { dropReason.clear(); }

  /// The eight groups of drops that mirror-on-drop copies, as the chip of `fapRev` counts them.
  static CgmMirrorRjctDropReasonGroups generateMapping(const FapRevision& fapRev);

  explicit operator bool() const { return !dropReason.empty(); }
  QEL_FIELDS(dropReason);
  bool operator==(const CgmMirrorRjctDropReasonGroups&) const = default;
};

/// The chip's indexes of those of `bits` that it counts.
CgmMirrorRjctDropReason computeDropReason(const FapRevision& fapRev, const std::set<U8>& bits);

/// The action that the copies of rejected packets take. The register has one, the table one for each profile.
struct CgmMirrorRjctAction {
  U32 voqId = 0;
  U8 cmd = 0;
  U8 cudType = 0;
  U8 actionType = 0;
  U8 itppDelta = 0;
  U8 tc = 0;
  bool tcOverwrite = false;
  U8 inPpPort = 0;
  bool inPpPortOverwrite = false;
  U8 dp = 0;
  bool dpOverwrite = false;
  U8 ppAdmitProfile = 0;
  bool ppAdmitProfileOverwrite = false;
  U8 stVsqPtr = 0;
  bool stVsqPtrOverwrite = false;
  U8 nwkHeaderTruncateSize = 0;
  bool nwkHeaderTruncateSizeOverwrite = false;
  U8 nwkHeaderAppendSizePtr = 0;
  bool nwkHeaderAppendSizePtrOverwrite = false;
  U8 egrDp = 0;
  bool egrDpOverwrite = false;

  QEL_FIELDS(voqId, cmd, cudType, actionType, itppDelta, tc, tcOverwrite, inPpPort, inPpPortOverwrite, dp, dpOverwrite,
             ppAdmitProfile, ppAdmitProfileOverwrite, stVsqPtr, stVsqPtrOverwrite, nwkHeaderTruncateSize,
             nwkHeaderTruncateSizeOverwrite, nwkHeaderAppendSizePtr, nwkHeaderAppendSizePtrOverwrite, egrDp,
             egrDpOverwrite);
  bool operator==(const CgmMirrorRjctAction&) const = default;
};

struct CgmMirrorRjctSettingsValues {
  static constexpr U8 numReasons = 8;

  U16 globalRejectTimer = 0;
  U16 voqRejectTimer = 0;
  U16 vsqRejectTimer = 0;
  /// Of reasons 0 to 7; the others stay 0.
  U8 reasonType = 0;
  U32 maxRate = 0;
  U8 maxBurst = 0;

  QEL_FIELDS(globalRejectTimer, voqRejectTimer, vsqRejectTimer, reasonType, maxRate, maxBurst);
  bool operator==(const CgmMirrorRjctSettingsValues&) const = default;
};

// Each goes to every core of the FAPs of its mask that have its register or table, all of the Jericho2 family: a
// caller enqueues both action commands for all FAPs, and each FAP takes the one that it has. A value too wide for a
// chip's field is not cut: that chip gets an all-zero action, or the mask without the indexes beyond it, with a trace.

Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctSettingsWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                                  const Pelto::Ptr<const Status>& duveStatus,
                                                                  const CgmMirrorRjctSettingsValues& settings);
/// One profile, 0 to 7, of the table.
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctActionTableWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                                     const Pelto::Ptr<const Status>& duveStatus,
                                                                     U8 profile, const CgmMirrorRjctAction& action);
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctActionRegisterWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                                        const Pelto::Ptr<const Status>& duveStatus,
                                                                        const CgmMirrorRjctAction& action);
/// Groups that are absent write zero masks.
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctReasonMaskWriteCmdFactory(
    const SchanAccel::Fapmask& fapmask, const Pelto::Ptr<const Status>& duveStatus,
    const CgmMirrorRjctDropReasonGroups& cgmMirrorRjctDropReasonGroups);

}  // namespace Hardware::Duve::Mivo
