/*
 * Turns plain value structs into write commands for the chips' mirror-reject registers and table.
 * Each factory gives `writeCmd` a description of the target and a fill object, which holds its own
 * copy of the values and sets the fields of the accessor passed to it. Drop reasons need a step
 * before that: `generateMapping` translates fixed sets of statistics bits into one chip's indexes,
 * and the fill turns these into masks. Widths are checked in the fills, because field lengths are
 * read from the accessor.
 */
#include "DuveMivo/mirroring/MirrorOnDropCmdTypes.h"

#include "DuveMivo/chip/WriteCmd.h"
#include "DuveMivo/registers/Cgm.h"
#include "platform/duve/DuvePPExport.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MirrorOnDropCmdTypes");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;

/// The drops of each mirror-reject reason, by the statistics-export layer's bits. Bits 5, 6, 7, 19 and 27 belong to
/// none.
const std::array<std::set<U8>, CgmMirrorRjctDropReasonGroups::groupCount>& dropReasonBitGroups() {
  // The position of a row is its group number, which is also the mirror-reject reason whose mask
  // it feeds, so reordering rows moves drops to another reason. No bit stands in two rows.
  static const std::array<std::set<U8>, CgmMirrorRjctDropReasonGroups::groupCount> groups{{
      {2, 3, 4},
      {0, 1, 9, 10, 11, 12, 22, 23, 24},
      {25, 26, 28, 30, 31},
      {29, 32},
      {8},
      {13, 14, 15, 16, 17, 18, 33, 34, 35, 37, 38, 39, 41, 42, 43, 45, 46, 47},
      {36, 40, 44, 48, 49, 50},
      {20, 21},
  }};
  return groups;
}

// The largest value that `width` bits hold: 3 gives 7, and 0 gives 0. Widths from 64 up are
// handled apart, since shifting a 64-bit value by 64 is undefined.
constexpr U64 widest(U16 width) { return width >= 64 ? ~U64{0} : (U64{1} << width) - 1; }

// The action table and register carry the FAP types of the chips that have them: 8 and 9, and 6, 7 and 10.
FapMaskTypeList actionTableFaps() { return fapMaskTypeListFactory({8, 9}); }
FapMaskTypeList actionRegisterFaps() { return fapMaskTypeListFactory({6, 7, 10}); }

void traceFill(const char* className, ChipType chipType, U8 coreId) {
  TRACE(8, "{}: chipType = {} coreId = {}", className, chipType, coreId);
}

struct SettingsFill {
  void trace(const FapRevision& fapRev, U8 coreId) const {
    traceFill("CgmMirrorRjctSettingsWriteCmd", fapRev.chipType(), coreId);
  }
  void operator()(CgmMirrorRjctSettings& reg) const {
    reg.mirrorRjctGlblRjctTimerIs(settings.globalRejectTimer);
    reg.mirrorRjctVoqRjctTimerIs(settings.voqRejectTimer);
    reg.mirrorRjctVsqRjctTimerIs(settings.vsqRejectTimer);
    // One configured type is copied to each of the eight reasons; the settings have no way to give
    // them different types.
    for (U8 reason = 0; reason < CgmMirrorRjctSettingsValues::numReasons; ++reason) {
      reg.reasonTypeIs(reason, settings.reasonType);
    }
    reg.mirrorRjctMaxRateIs(settings.maxRate);
    reg.mirrorRjctMaxBurstIs(settings.maxBurst);
  }

  CgmMirrorRjctSettingsValues settings;
};

/// Both kinds of action: the table's fields under their names, the register's under theirs.
template <class Accessor>
struct ActionFill {
  void trace(const FapRevision& fapRev, U8 coreId) const { traceFill(className, fapRev.chipType(), coreId); }

  void operator()(Accessor& image) const {
    // Being a compile-time constant that depends on the template parameter, this lets `if
    // constexpr` drop the other branch, so an accessor needs only the setters of its own naming
    // scheme.
    constexpr bool table = std::is_same_v<Accessor, CgmMirrorRjctActionTable>;
    U16 queueBits = 0;
    if constexpr (table) {
      queueBits = image.qnumLen();
    } else {
      queueBits = image.mirrorRjctActionQnumLen();
    }
    // Comes before the first setter, so an oversized queue number leaves the whole image untouched
    // instead of half filled. With a 16-bit field the limit is 65535, and a VOQ of 70000 would end
    // here.
    if (action.voqId > widest(queueBits)) {
      TRACE(0, "{}: VOQ {} does not fit the {} bits of {}; the action stays all zero", className, action.voqId,
            queueBits, image.chipType());
      return;
    }
    // The register names each field of the table after its block, MIRROR_RJCT_ACTION_QNUM for QNUM: one list fills
    // both.
#define ACTION_FIELD_IS(stem, Stem, value)   \
  if constexpr (table) {                     \
    image.stem##Is(value);                   \
  } else {                                   \
    image.mirrorRjctAction##Stem##Is(value); \
  }
    // For the table this line becomes `image.qnumIs(action.voqId)`, for the register
    // `image.mirrorRjctActionQnumIs(action.voqId)`. The `removeSystemHeaders` field is fixed at 0,
    // as the action struct has no member for it.
    ACTION_FIELD_IS(qnum, Qnum, action.voqId)
    ACTION_FIELD_IS(removeSystemHeaders, RemoveSystemHeaders, 0)
    ACTION_FIELD_IS(cmd, Cmd, action.cmd)
    ACTION_FIELD_IS(cudType, CudType, action.cudType)
    ACTION_FIELD_IS(actionType, ActionType, action.actionType)
    ACTION_FIELD_IS(itppDelta, ItppDelta, action.itppDelta)
    ACTION_FIELD_IS(tcOw, TcOw, action.tcOverwrite)
    ACTION_FIELD_IS(tc, Tc, action.tc)
    ACTION_FIELD_IS(inPpPortOw, InPpPortOw, action.inPpPortOverwrite)
    ACTION_FIELD_IS(inPpPort, InPpPort, action.inPpPort)
    ACTION_FIELD_IS(dpOw, DpOw, action.dpOverwrite)
    ACTION_FIELD_IS(dp, Dp, action.dp)
    ACTION_FIELD_IS(ppAdmtProfile, PpAdmtProfile, action.ppAdmitProfile)
    ACTION_FIELD_IS(ppAdmtProfileOw, PpAdmtProfileOw, action.ppAdmitProfileOverwrite)
    ACTION_FIELD_IS(stVsqPtr, StVsqPtr, action.stVsqPtr)
    ACTION_FIELD_IS(stVsqPtrOw, StVsqPtrOw, action.stVsqPtrOverwrite)
    ACTION_FIELD_IS(nwkHeaderTruncateSize, NwkHeaderTruncateSize, action.nwkHeaderTruncateSize)
    ACTION_FIELD_IS(nwkHeaderTruncateSizeOw, NwkHeaderTruncateSizeOw, action.nwkHeaderTruncateSizeOverwrite)
    ACTION_FIELD_IS(nwkHeaderAppendSizePtr, NwkHeaderAppendSizePtr, action.nwkHeaderAppendSizePtr)
    ACTION_FIELD_IS(nwkHeaderAppendSizePtrOw, NwkHeaderAppendSizePtrOw, action.nwkHeaderAppendSizePtrOverwrite)
    ACTION_FIELD_IS(egrDp, EgrDp, action.egrDp)
    ACTION_FIELD_IS(egrDpOw, EgrDpOw, action.egrDpOverwrite)
#undef ACTION_FIELD_IS
  }

  // Names the command in the traces, as one template serves two commands.
  const char* className;
  CgmMirrorRjctAction action;
};

struct ReasonMaskFill {
  void trace(const FapRevision& fapRev, U8 coreId) const {
    traceFill("CgmMirrorRjctReasonMaskWriteCmd", fapRev.chipType(), coreId);
  }
  void operator()(CgmMirrorRjctReasonMask& reg) const {
    // The length of reason 0's mask is taken as the limit for every group.
    const U64 fits = widest(reg.mirrorRjctReason0RjctMaskLen());
    for (const auto& [group, reason] : groups.dropReason) {
      const U64 mask = reason.mask();
      // Unlike an oversized queue number, an index that does not fit costs only itself. With a
      // 40-bit mask, indexes 3 and 45 would leave bit 3 set and 45 reported in the trace.
      if ((mask & ~fits) != 0) {
        TRACE(0, "CgmMirrorRjctReasonMaskWriteCmd: reason {} leaves out the indexes {:#x} beyond the mask of {}", group,
              mask & ~fits, reg.chipType());
      }
      reg.rejectMaskIs(group, mask & fits);
    }
  }

  CgmMirrorRjctDropReasonGroups groups;
};

}  // namespace

// Sets one bit per index: 2, 3 and 4 give 4 + 8 + 16 = 28.
U64 CgmMirrorRjctDropReason::mask() const {
  U64 result = 0;
  for (const U8 index : maskBit) {
    // Keeps the shift defined, as a shift count must stay below the 64 bits of the operand. The
    // `U64{1}` matters likewise for indexes above 31, which a plain `int` could not take.
    if (index < 64) {
      result |= U64{1} << index;
    }
  }
  return result;
}

CgmMirrorRjctDropReason CgmMirrorRjctDropReasonGroups::dropReasonDel(U8 group) {
  const auto found = dropReason.find(group);
  if (found == dropReason.end()) {
    return {};
  }
  // Copied out first, because erasing destroys the element that `found` points to.
  CgmMirrorRjctDropReason removed = found->second;
  dropReason.erase(found);
  return removed;
}

// Looks up each statistics bit for the chip type of `fapRev`. Bits that the chip type lacks are
// skipped, so the result can be smaller than `bits` or empty, and two bits with the same index
// would merge into one, as the indexes form a set.
CgmMirrorRjctDropReason computeDropReason(const FapRevision& fapRev, const std::set<U8>& bits) {
  using Bit = DuvePPExport::stat_drop_reasons_drop_reason_index_drop_reason_bit;
  const ChipType chipType = fapRev.chipType();
  CgmMirrorRjctDropReason reason;
  for (const U8 bit : bits) {
    // The existence test guards the index lookup, which runs only for bits that the chip type has.
    if (DuvePPExport::stat_drop_reasons_drop_reason_index_exists(chipType, Bit{bit})) {
      reason.maskBitIs(static_cast<U8>(DuvePPExport::stat_drop_reasons_drop_reason_index_index(chipType, Bit{bit})));
    }
  }
  return reason;
}

CgmMirrorRjctDropReasonGroups CgmMirrorRjctDropReasonGroups::generateMapping(const FapRevision& fapRev) {
  CgmMirrorRjctDropReasonGroups groups;
  for (U8 group = 0; group < groupCount; ++group) {
    // A group is stored even when its reason comes out empty. The map thus has keys 0 to 7, and
    // the fill writes a zero mask explicitly for an empty group.
    groups.dropReasonIs(group, computeDropReason(fapRev, dropReasonBitGroups()[group]));
  }
  return groups;
}

Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctSettingsWriteCmdFactory(const Fapmask& fapmask,
                                                                  const Pelto::Ptr<const Status>& duveStatus,
                                                                  const CgmMirrorRjctSettingsValues& settings) {
  return writeCmd<CgmMirrorRjctSettings>(
      fapmask, duveStatus,
      {.className = "CgmMirrorRjctSettingsWriteCmd", .faps = fapMaskTypesListJericho2, .coreInfo = allCores},
      SettingsFill{settings});
}

// `profile` selects the table entry and does not reach the fill, so the same action can be written
// to several profiles with one command each.
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctActionTableWriteCmdFactory(const Fapmask& fapmask,
                                                                     const Pelto::Ptr<const Status>& duveStatus,
                                                                     U8 profile, const CgmMirrorRjctAction& action) {
  return writeCmd<CgmMirrorRjctActionTable>(
      fapmask, duveStatus,
      {.className = "CgmMirrorRjctActionTableWriteCmd",
       .faps = actionTableFaps,
       .coreInfo = allCores,
       .entry = profile},
      ActionFill<CgmMirrorRjctActionTable>{"CgmMirrorRjctActionTableWriteCmd", action});
}

// Takes no profile, since the register holds a single action. Its FAP types do not overlap with
// those of the table command.
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctActionRegisterWriteCmdFactory(const Fapmask& fapmask,
                                                                        const Pelto::Ptr<const Status>& duveStatus,
                                                                        const CgmMirrorRjctAction& action) {
  return writeCmd<CgmMirrorRjctActionRegister>(
      fapmask, duveStatus,
      {.className = "CgmMirrorRjctActionRegisterWriteCmd", .faps = actionRegisterFaps, .coreInfo = allCores},
      ActionFill<CgmMirrorRjctActionRegister>{"CgmMirrorRjctActionRegisterWriteCmd", action});
}

// The same groups go to each FAP that the command covers. Their indexes belong to the chip they
// were generated for, so `fapmask` should hold only FAPs that number their drop reasons alike.
Pelto::Ptr<DuveMivoSchanCmd> cgmMirrorRjctReasonMaskWriteCmdFactory(
    const Fapmask& fapmask, const Pelto::Ptr<const Status>& duveStatus,
    const CgmMirrorRjctDropReasonGroups& cgmMirrorRjctDropReasonGroups) {
  return writeCmd<CgmMirrorRjctReasonMask>(
      fapmask, duveStatus,
      {.className = "CgmMirrorRjctReasonMaskWriteCmd", .faps = fapMaskTypesListJericho2, .coreInfo = allCores},
      ReasonMaskFill{cgmMirrorRjctDropReasonGroups});
}

}  // namespace Hardware::Duve::Mivo
