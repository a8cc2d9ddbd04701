#pragma once

// The congestion manager: what becomes of sniffed copies, and the mirroring of the packets that it rejects.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// Where a sniffed copy goes, and how. The array element is the sniff type, the entry the sniff profile.
class SnifActionTable : public MetaInfo::Table<SnifActionTable> {
  DATA_SHEET(SnifActionTable, .chips = allChips, .words = {{jericho2, 2}, {jericho3, 3}}, .entries = 32,
    .arrayElements = 3, .route = cgmSniff,
    .address = {{c690, 0xe20000}, {c800, 0x66980}, {c85x, 0x1648000}, {c480, 0xb88000}, {jericho3, 0}});
  FIELDS(
    FIELD(destination,                 DESTINATION,                     {c690 | c800 | c480, 0, 21},
                                                                        {c85x | jericho3, 1, 21})
    FIELD(destinationOw,               DESTINATION_OW,                  {c85x | jericho3, 0, 1}, {c480, 21, 1})
    FIELD(lagLbKey,                    LAG_LB_KEY,                      {c690 | c800, 21, 16},
                                                                        {c85x | c480 | jericho3, 22, 16})
    FIELD(lagLbKeyOw,                  LAG_LB_KEY_OW,                   {c690 | c800, 37, 1},
                                                                        {c85x | c480 | jericho3, 38, 1})
    FIELD(tc,                          TC,                              {c690 | c800, 38, 3},
                                                                        {c85x | c480 | jericho3, 39, 3})
    FIELD(tcOw,                        TC_OW,                           {c690 | c800, 41, 1},
                                                                        {c85x | c480 | jericho3, 42, 1})
    FIELD(dp,                          DP,                              {c690 | c800, 42, 2},
                                                                        {c85x | c480 | jericho3, 43, 2})
    FIELD(dpOw,                        DP_OW,                           {c690 | c800, 44, 1},
                                                                        {c85x | c480 | jericho3, 45, 1})
    FIELD(crop,                        CROP,                            {c690 | c800, 45, 1},
                                                                        {c85x | c480 | jericho3, 46, 1})
    FIELD(removeSystemHeaders,         REMOVE_SYSTEM_HEADERS,           {c690 | c800, 46, 1},
                                                                        {c85x | c480 | jericho3, 47, 1})
    FIELD(type,                        TYPE,                            {c690 | c800, 47, 1},
                                                                        {c85x | c480 | jericho3, 48, 1})
    FIELD(strength,                    STRENGTH,                        {c690 | c800, 48, 2},
                                                                        {c85x | c480 | jericho3, 49, 2})
    FIELD(intTmStatFilter,             INT_TM_STAT_FILTER,              {jericho3, 51, 1})
    FIELD(cropNwkHeaderSize,           CROP_NWK_HEADER_SIZE,            {jericho3, 52, 9})
    FIELD(allowPadToCropSize,          ALLOW_PAD_TO_CROP_SIZE,          {jericho3, 61, 1})
    FIELD(appendSniffSystemHeaderSize, APPEND_SNIFF_SYSTEM_HEADER_SIZE, {jericho3, 62, 7}));
};

/// The action for the copy of a rejected packet, on the chips that have eight of them.
class CgmMirrorRjctActionTable : public MetaInfo::Table<CgmMirrorRjctActionTable> {
  DATA_SHEET(CgmMirrorRjctActionTable, .chips = c85x, .words = 4, .entries = 8, .route = cgm, .address = 0x2178000);
  FIELDS(
    FIELD(qnum,                     QNUM,                          {c85x, 0, 18})
    FIELD(cmd,                      CMD,                           {c85x, 18, 5})
    FIELD(removeSystemHeaders,      REMOVE_SYSTEM_HEADERS,         {c85x, 23, 1})
    FIELD(crop,                     CROP,                          {c85x, 24, 1})
    FIELD(cudType,                  CUD_TYPE,                      {c85x, 25, 3})
    FIELD(actionType,               ACTION_TYPE,                   {c85x, 28, 2})
    FIELD(itppDelta,                ITPP_DELTA,                    {c85x, 30, 9})
    FIELD(tcOw,                     TC_OW,                         {c85x, 39, 1})
    FIELD(tc,                       TC,                            {c85x, 40, 3})
    FIELD(dpOw,                     DP_OW,                         {c85x, 43, 1})
    FIELD(dp,                       DP,                            {c85x, 44, 2})
    FIELD(inPpPortOw,               IN_PP_PORT_OW,                 {c85x, 46, 1})
    FIELD(inPpPort,                 IN_PP_PORT,                    {c85x, 47, 8})
    FIELD(stVsqPtrOw,               ST_VSQ_PTR_OW,                 {c85x, 55, 1})
    FIELD(stVsqPtr,                 ST_VSQ_PTR,                    {c85x, 56, 8})
    FIELD(ppAdmtProfileOw,          PP_ADMT_PROFILE_OW,            {c85x, 64, 1})
    FIELD(ppAdmtProfile,            PP_ADMT_PROFILE,               {c85x, 65, 3})
    FIELD(nwkHeaderTruncateSizeOw,  NWK_HEADER_TRUNCATE_SIZE_OW,   {c85x, 68, 1})
    FIELD(nwkHeaderTruncateSize,    NWK_HEADER_TRUNCATE_SIZE,      {c85x, 69, 10})
    FIELD(nwkHeaderAppendSizePtrOw, NWK_HEADER_APPEND_SIZE_PTR_OW, {c85x, 79, 1})
    FIELD(nwkHeaderAppendSizePtr,   NWK_HEADER_APPEND_SIZE_PTR,    {c85x, 80, 8})
    FIELD(egrDpOw,                  EGR_DP_OW,                     {c85x, 88, 1})
    FIELD(egrDp,                    EGR_DP,                        {c85x, 89, 2})
    FIELD(extStatValidOw,           EXT_STAT_VALID_OW,             {c85x, 91, 1})
    FIELD(extStatValid,             EXT_STAT_VALID,                {c85x, 92, 1})
    FIELD(extStatOpCodeOw,          EXT_STAT_OP_CODE_OW,           {c85x, 93, 1})
    FIELD(extStatOpCode,            EXT_STAT_OP_CODE,              {c85x, 94, 8}));
};

/// The action for the copy of a rejected packet, on the chips that have only one.
class CgmMirrorRjctActionRegister : public MetaInfo::Register<CgmMirrorRjctActionRegister> {
  DATA_SHEET(CgmMirrorRjctActionRegister, .chips = c690 | c800 | c480, .words = {{c690 | c800, 3}, {c480, 4}},
    .route = cgm, .address = {{c690, 0x414}, {c800, 0x1a5}, {c480, 0x22e}}, .spareIdentifier = true);
  FIELDS(
    FIELD(mirrorRjctActionQnum,                     MIRROR_RJCT_ACTION_QNUM,                          {c690, 0, 16},
                                                                                                      {c800, 0, 17},
                                                                                                      {c480, 0, 15})
    FIELD(mirrorRjctActionCmd,                      MIRROR_RJCT_ACTION_CMD,                           {c690, 16, 5},
                                                                                                      {c800, 17, 5},
                                                                                                      {c480, 15, 5})
    FIELD(mirrorRjctActionRemoveSystemHeaders,      MIRROR_RJCT_ACTION_REMOVE_SYSTEM_HEADERS,         {c690, 21, 1},
                                                                                                      {c800, 22, 1},
                                                                                                      {c480, 20, 1})
    FIELD(mirrorRjctActionCrop,                     MIRROR_RJCT_ACTION_CROP,                          {c690, 22, 1},
                                                                                                      {c800, 23, 1},
                                                                                                      {c480, 21, 1})
    FIELD(mirrorRjctActionCudType,                  MIRROR_RJCT_ACTION_CUD_TYPE,                      {c690, 23, 3},
                                                                                                      {c800, 24, 3},
                                                                                                      {c480, 22, 3})
    FIELD(mirrorRjctActionActionType,               MIRROR_RJCT_ACTION_ACTION_TYPE,                   {c690, 26, 2},
                                                                                                      {c800, 27, 2},
                                                                                                      {c480, 25, 2})
    FIELD(mirrorRjctActionItppDelta,                MIRROR_RJCT_ACTION_ITPP_DELTA,                    {c690, 28, 8},
                                                                                                      {c800, 29, 8},
                                                                                                      {c480, 27, 8})
    FIELD(mirrorRjctActionTcOw,                     MIRROR_RJCT_ACTION_TC_OW,                         {c690, 36, 1},
                                                                                                      {c800, 37, 1},
                                                                                                      {c480, 35, 1})
    FIELD(mirrorRjctActionTc,                       MIRROR_RJCT_ACTION_TC,                            {c690, 37, 3},
                                                                                                      {c800, 38, 3},
                                                                                                      {c480, 36, 3})
    FIELD(mirrorRjctActionDpOw,                     MIRROR_RJCT_ACTION_DP_OW,                         {c690, 40, 1},
                                                                                                      {c800, 41, 1},
                                                                                                      {c480, 39, 1})
    FIELD(mirrorRjctActionDp,                       MIRROR_RJCT_ACTION_DP,                            {c690, 41, 2},
                                                                                                      {c800, 42, 2},
                                                                                                      {c480, 40, 2})
    FIELD(mirrorRjctActionInPpPortOw,               MIRROR_RJCT_ACTION_IN_PP_PORT_OW,                 {c690, 43, 1},
                                                                                                      {c800, 44, 1},
                                                                                                      {c480, 42, 1})
    FIELD(mirrorRjctActionInPpPort,                 MIRROR_RJCT_ACTION_IN_PP_PORT,                    {c690, 44, 8},
                                                                                                      {c800, 45, 10},
                                                                                                      {c480, 43, 10})
    FIELD(mirrorRjctActionStVsqPtrOw,               MIRROR_RJCT_ACTION_ST_VSQ_PTR_OW,                 {c690, 52, 1},
                                                                                                      {c800, 55, 1},
                                                                                                      {c480, 53, 1})
    FIELD(mirrorRjctActionStVsqPtr,                 MIRROR_RJCT_ACTION_ST_VSQ_PTR,                    {c690, 53, 8},
                                                                                                      {c800, 56, 8},
                                                                                                      {c480, 54, 8})
    FIELD(mirrorRjctActionPpAdmtProfileOw,          MIRROR_RJCT_ACTION_PP_ADMT_PROFILE_OW,            {c690, 61, 1},
                                                                                                      {c800, 64, 1},
                                                                                                      {c480, 62, 1})
    FIELD(mirrorRjctActionPpAdmtProfile,            MIRROR_RJCT_ACTION_PP_ADMT_PROFILE,               {c690, 62, 3},
                                                                                                      {c800, 65, 3},
                                                                                                      {c480, 63, 3})
    FIELD(mirrorRjctActionNwkHeaderTruncateSizeOw,  MIRROR_RJCT_ACTION_NWK_HEADER_TRUNCATE_SIZE_OW,   {c690, 65, 1},
                                                                                                      {c800, 68, 1},
                                                                                                      {c480, 66, 1})
    FIELD(mirrorRjctActionNwkHeaderTruncateSize,    MIRROR_RJCT_ACTION_NWK_HEADER_TRUNCATE_SIZE,      {c690, 66, 8},
                                                                                                      {c800, 69, 8},
                                                                                                      {c480, 67, 8})
    FIELD(mirrorRjctActionNwkHeaderAppendSizePtrOw, MIRROR_RJCT_ACTION_NWK_HEADER_APPEND_SIZE_PTR_OW, {c690, 74, 1},
                                                                                                      {c800, 77, 1},
                                                                                                      {c480, 75, 1})
    FIELD(mirrorRjctActionNwkHeaderAppendSizePtr,   MIRROR_RJCT_ACTION_NWK_HEADER_APPEND_SIZE_PTR,    {c690, 75, 8},
                                                                                                      {c800, 78, 8},
                                                                                                      {c480, 76, 8})
    FIELD(mirrorRjctActionEgrDpOw,                  MIRROR_RJCT_ACTION_EGR_DP_OW,                     {c690, 83, 1},
                                                                                                      {c800, 86, 1},
                                                                                                      {c480, 84, 1})
    FIELD(mirrorRjctActionEgrDp,                    MIRROR_RJCT_ACTION_EGR_DP,                        {c690, 84, 2},
                                                                                                      {c800, 87, 2},
                                                                                                      {c480, 85, 2})
    FIELD(mirrorRjctActionExtStatValidOw,           MIRROR_RJCT_ACTION_EXT_STAT_VALID_OW,             {c480, 87, 1})
    FIELD(mirrorRjctActionExtStatValid,             MIRROR_RJCT_ACTION_EXT_STAT_VALID,                {c480, 88, 1})
    FIELD(mirrorRjctActionExtStatOpCodeOw,          MIRROR_RJCT_ACTION_EXT_STAT_OP_CODE_OW,           {c480, 89, 1})
    FIELD(mirrorRjctActionExtStatOpCode,            MIRROR_RJCT_ACTION_EXT_STAT_OP_CODE,              {c480, 90, 8}));
};

/// The drop reasons that make up each of the eight mirror-reject reasons.
class CgmMirrorRjctReasonMask : public MetaInfo::Register<CgmMirrorRjctReasonMask> {
  DATA_SHEET(CgmMirrorRjctReasonMask, .chips = jericho2, .words = 12, .route = cgm,
    .address = {{c690, 0x405}, {c800, 0x196}, {c85x, 0x22b}, {c480, 0x22c}}, .spareIdentifier = true);
  FIELDS(
    FIELD(mirrorRjctReason0RjctMask, MIRROR_RJCT_REASON_0_RJCT_MASK, {c690 | c800 | c480, 0, 46}, {c85x, 0, 47})
    FIELD(mirrorRjctReason1RjctMask, MIRROR_RJCT_REASON_1_RJCT_MASK, {c690 | c800 | c480, 46, 46}, {c85x, 47, 47})
    FIELD(mirrorRjctReason2RjctMask, MIRROR_RJCT_REASON_2_RJCT_MASK, {c690 | c800 | c480, 92, 46}, {c85x, 94, 47})
    FIELD(mirrorRjctReason3RjctMask, MIRROR_RJCT_REASON_3_RJCT_MASK, {c690 | c800 | c480, 138, 46}, {c85x, 141, 47})
    FIELD(mirrorRjctReason4RjctMask, MIRROR_RJCT_REASON_4_RJCT_MASK, {c690 | c800 | c480, 184, 46}, {c85x, 188, 47})
    FIELD(mirrorRjctReason5RjctMask, MIRROR_RJCT_REASON_5_RJCT_MASK, {c690 | c800 | c480, 230, 46}, {c85x, 235, 47})
    FIELD(mirrorRjctReason6RjctMask, MIRROR_RJCT_REASON_6_RJCT_MASK, {c690 | c800 | c480, 276, 46}, {c85x, 282, 47})
    FIELD(mirrorRjctReason7RjctMask, MIRROR_RJCT_REASON_7_RJCT_MASK, {c690 | c800 | c480, 322, 46}, {c85x, 329, 47}));
  INDEXED(rejectMask, mirrorRjctReason0RjctMask, mirrorRjctReason7RjctMask);
};

/// The same on Jericho3, which has sixteen reasons and an entry for each.
class CgmMirrorRjctReasonMask2 : public MetaInfo::Table<CgmMirrorRjctReasonMask2> {
  DATA_SHEET(CgmMirrorRjctReasonMask2, .chips = jericho3, .words = 2, .entries = 16, .route = cgm, .address = 0xe58000);
  FIELDS(
    FIELD(mirrorRjctReasonMaskData, MIRROR_RJCT_REASON_MASK_DATA, {jericho3, 0, 51}));
};

/// The timers, the type of each reason, and the shaper of mirror-reject.
class CgmMirrorRjctSettings : public MetaInfo::Register<CgmMirrorRjctSettings> {
  DATA_SHEET(CgmMirrorRjctSettings, .chips = allChips, .words = {{jericho2, 3}, {jericho3, 5}}, .route = cgm,
    .address = {{c690, 0x411}, {c800, 0x1a2}, {c85x, 0x22c}, {c480, 0x22d}, {jericho3, 0x220}},
    .spareIdentifier = true);
  FIELDS(
    FIELD(mirrorRjctGlblRjctTimer, MIRROR_RJCT_GLBL_RJCT_TIMER, {allChips, 0, 10})
    FIELD(mirrorRjctVoqRjctTimer,  MIRROR_RJCT_VOQ_RJCT_TIMER,  {allChips, 10, 10})
    FIELD(mirrorRjctVsqRjctTimer,  MIRROR_RJCT_VSQ_RJCT_TIMER,  {allChips, 20, 10})
    FIELD(mirrorRjctReasonType,    MIRROR_RJCT_REASON_TYPE,     {jericho2, 30, 16}, {jericho3, 30, 32})
    FIELDS_0_TO_7(reasonType,      REASON_TYPE,                 {allChips, 30, 2, Every{2}})
    FIELDS_8_TO_15(reasonType,     REASON_TYPE,                 {jericho3, 30, 2, Every{2}})
    FIELD(mirrorRjctMaxRate,       MIRROR_RJCT_MAX_RATE,        {jericho2, 46, 26}, {jericho3, 62, 26})
    FIELD(mirrorRjctMaxBurst,      MIRROR_RJCT_MAX_BURST,       {jericho2, 72, 7}, {jericho3, 88, 7})
    FIELD(mirrorRjctReasonCudMap,  MIRROR_RJCT_REASON_CUD_MAP,  {jericho3, 95, 64}));
  INDEXED(reasonType, reasonType0, reasonType15);
};

// clang-format on

}  // namespace Hardware
