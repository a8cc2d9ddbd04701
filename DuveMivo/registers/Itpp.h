#pragma once

// The ingress transmit pipeline.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// How the system headers of a sniffed copy are built. `newSystemHeader` shares its low bits with an FTMH image
/// (`ftmhBaseData`) and the mask that selects from it (`ftmhBaseSelect`). The fields inside those two come in a plain
/// and a `j` placement, and each `...En` is the select bits of its namesake.
class SnifSysHeaderInfoTable : public MetaInfo::Table<SnifSysHeaderInfoTable> {
  DATA_SHEET(SnifSysHeaderInfoTable, .chips = allChips, .words = 17, .entries = 128, .route = itpp0, .address = 0x30000,
    .variant1 = {itpp1, 0x30000});
  FIELDS(
    FIELD(newSystemHeader,           NEW_SYSTEM_HEADER,             {allChips, 0, 448})
    FIELD(ftmhBaseData,              FTMH_BASE_DATA,                {allChips, 0, 80})
    FIELD(jMcidOrOutlif,             J_MCID_OR_OUTLIF,              {allChips, 4, 19})
    FIELD(mcidOrMcrepidxOrOutlif,    MCID_OR_MCREPIDX_OR_OUTLIF,    {allChips, 12, 22})
    FIELD(jTmActionType,             J_TM_ACTION_TYPE,              {allChips, 27, 2})
    FIELD(tmActionType,              TM_ACTION_TYPE,                {allChips, 35, 2})
    FIELD(jTrafficClass,             J_TRAFFIC_CLASS,               {allChips, 55, 3})
    FIELD(trafficClass,              TRAFFIC_CLASS,                 {allChips, 63, 3})
    FIELD(ftmhBaseSelect,            FTMH_BASE_SELECT,              {allChips, 80, 80})
    FIELD(jMcidOrOutlifEn,           J_MCID_OR_OUTLIF_EN,           {allChips, 84, 19})
    FIELD(mcidOrMcrepidxOrOutlifEn,  MCID_OR_MCREPIDX_OR_OUTLIF_EN, {allChips, 92, 22})
    FIELD(jTmActionTypeEn,           J_TM_ACTION_TYPE_EN,           {allChips, 107, 2})
    FIELD(tmActionTypeEn,            TM_ACTION_TYPE_EN,             {allChips, 115, 2})
    FIELD(jTrafficClassEn,           J_TRAFFIC_CLASS_EN,            {allChips, 135, 3})
    FIELD(trafficClassEn,            TRAFFIC_CLASS_EN,              {allChips, 143, 3})
    FIELD(tmDestination,             TM_DESTINATION,                {allChips, 448, 21})
    FIELD(tmDestinationStampEnable,  TM_DESTINATION_STAMP_ENABLE,   {allChips, 469, 1})
    FIELD(applicationExtStampEnable, APPLICATION_EXT_STAMP_ENABLE,  {allChips, 470, 1})
    FIELD(applicationExtOffset,      APPLICATION_EXT_OFFSET,        {allChips, 471, 7})
    FIELD(appExtType,                APP_EXT_TYPE,                  {allChips, 478, 2})
    FIELD(tshStampEnable,            TSH_STAMP_ENABLE,              {allChips, 480, 1})
    FIELD(tshHdrOffset,              TSH_HDR_OFFSET,                {allChips, 481, 7})
    FIELD(pphFheiStampEnable,        PPH_FHEI_STAMP_ENABLE,         {allChips, 488, 1})
    FIELD(pphFheiExtOffset,          PPH_FHEI_EXT_OFFSET,           {allChips, 489, 7})
    FIELD(ftmhStackingExtOffset,     FTMH_STACKING_EXT_OFFSET,      {allChips, 496, 7})
    FIELD(headerSize,                HEADER_SIZE,                   {allChips, 503, 7})
    FIELD(keepIncomingSystemHeadrs,  KEEP_INCOMING_SYSTEM_HEADRS,   {allChips, 510, 1})
    FIELD(allowPadToCropSize,        ALLOW_PAD_TO_CROP_SIZE,        {jericho3, 511, 1})
    FIELD(cropPktEn,                 CROP_PKT_EN,                   {jericho3, 512, 1})
    FIELD(cropPktSize,               CROP_PKT_SIZE,                 {jericho3, 513, 10})
    FIELD(sniffFlowProfile,          SNIFF_FLOW_PROFILE,            {jericho3, 523, 4})
    FIELD(sniffAppendMode,           SNIFF_APPEND_MODE,             {jericho2, 511, 1}, {jericho3, 527, 1}));
  RECOGNISER(SnifSysHeaderInfoTable);
};

// clang-format on

}  // namespace Hardware
