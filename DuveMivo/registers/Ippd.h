/*
 * Lays out the tables through which a packet's codes become actions. For sniffing, a code indexes
 * one of three tables of 512 entries; the five-bit command found there is the number of a sniff
 * profile, and that profile holds the sampling probability. For forwarding, a trap indexes one
 * wide entry whose values and overwrite flags can change the destination, traffic class,
 * statistics objects and more. The two paths touch on c85x, c480 and Jericho3, where a trap's
 * entry also has clear bits for the snoop, mirror and sampling codes. Codes can share a sniff
 * profile, so a change to one profile reaches each code that names it.
 */
#pragma once

// The end of the ingress packet pipeline, where trap and sniff codes turn into actions.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// The probability of each sniff profile. The variant is the sniff type.
class IhbSnifActProfile : public MetaInfo::Table<IhbSnifActProfile> {
  // The three variants have the same size and field and lie 0x10000 apart, all in IPPD. Each has
  // 32 profiles of its own, so profile 5 of one sniff type is independent of profile 5 of another,
  // and a write with the wrong variant changes the rate of the wrong type. An address alone does
  // not tell the variant: 0x2070000 is variant 0 on Jericho2 but variant 2 on Jericho3.
  DATA_SHEET(IhbSnifActProfile, .chips = allChips, .entries = 32, .route = ippd,
    .address = {{jericho2, 0x2070000}, {jericho3, 0x2050000}},
    .variant1 = {ippd, {{jericho2, 0x2080000}, {jericho3, 0x2060000}}},
    .variant2 = {ippd, {{jericho2, 0x2090000}, {jericho3, 0x2070000}}});
  // With 24 bits the greatest value is 0xffffff = 16777215. The smallest value type that holds the
  // field is `U32`, which also admits larger numbers, so the type alone does not keep a value in
  // range; the layout's `max()` gives the limit. The probability in `TxMirrorAction` on Jericho2
  // has 32 bits, so a number from there may not fit here.
  FIELDS(
    FIELD(samplingProbability, SAMPLING_PROBABILITY, {allChips, 0, 24}));
  RECOGNISER(IhbSnifActProfile);
};

/// The sniff profile of each snoop code.
class SnoopCodeToCmd : public MetaInfo::Table<SnoopCodeToCmd> {
  // The index is the snoop code, 0 to 511, a range of nine bits like that of `snoopCodeClearValue`
  // in `FwdActProfileTable`. The table has the same size on all chips but not the same address,
  // and mixing them up does harm: 0x2090000, the place of this table on Jericho3, is on Jericho2
  // variant 2 of `IhbSnifActProfile`, so a write there would replace a sampling probability.
  DATA_SHEET(SnoopCodeToCmd, .chips = allChips, .entries = 512, .route = ippd,
    .address = {{jericho2, 0x20b0000}, {jericho3, 0x2090000}});
  // The command is a profile number and not a set of flags. If the entry of code 300 holds 17,
  // packets with snoop code 300 get the probability in profile 17 of the snoop variant of
  // `IhbSnifActProfile`. The number carries no variant, so the caller must pick the one that
  // belongs to snooping.
  FIELDS(
    FIELD(snoopCommand, SNOOP_COMMAND, {allChips, 0, 5}));
};

/// The sniff profile of each mirror code.
class IppdMirrorCodeToCmd : public MetaInfo::Table<IppdMirrorCodeToCmd> {
  // The index is the mirror code, again nine bits wide, the width of each global mirror profile in
  // `TxMirrorProfileMapping`. On either family this table lies 0x10000 above the snoop table, and
  // the same code number in the two tables refers to two unrelated entries.
  DATA_SHEET(IppdMirrorCodeToCmd, .chips = allChips, .entries = 512, .route = ippd,
    .address = {{jericho2, 0x20c0000}, {jericho3, 0x20a0000}});
  // The bits are those of the snoop command, but the field has a name of its own, so code written
  // for one table does not work on the other by a change of class alone. The number leads to a
  // profile of the mirror variant: command 17 here and command 17 in the snoop table select
  // different probabilities.
  FIELDS(
    FIELD(mirrorCommand, MIRROR_COMMAND, {allChips, 0, 5}));
};

/// The sniff profile of each statistical-sampling code.
class IppdStatSampleCodeToCmd : public MetaInfo::Table<IppdStatSampleCodeToCmd> {
  // Here, too, an address means nothing without its chip: 0x20b0000 is this table on Jericho3 but
  // the snoop table on Jericho2. As all three code tables have 512 entries of one five-bit field,
  // reading back an entry would not reveal such a mix-up.
  DATA_SHEET(IppdStatSampleCodeToCmd, .chips = allChips, .entries = 512, .route = ippd,
    .address = {{jericho2, 0x20d0000}, {jericho3, 0x20b0000}});
  // The largest command, 31, is still one of the 32 profiles, so no value that fits the field
  // leads past the end of `IhbSnifActProfile`. There are two ways to change a rate: if codes 7 and
  // 8 both hold command 4, rewriting profile 4 changes both, whereas giving code 7 another command
  // leaves code 8 as it was.
  FIELDS(
    FIELD(statSamplingCommand, STAT_SAMPLING_COMMAND, {allChips, 0, 5}));
};

/// What each trap does to a packet's forwarding. A value applies only while its overwrite flag is set.
class FwdActProfileTable : public MetaInfo::Table<FwdActProfileTable> {
  // Jericho3 needs its tenth word for a single bit: `reserved` ends at 280 + 9 = 289, and nine
  // words hold 288. On Jericho2 the described bits end at 249 on each chip, because `reserved`
  // shrinks where named fields take its place: 233 + 16, 240 + 9 and 236 + 13. The addresses do
  // not follow the chip families: Jericho3 shares one with c690 and c800, while c85x and c480 have
  // the table 0x10000 higher. The 512 entries match the nine-bit default trap code of
  // `IppePinfoLlr`.
  DATA_SHEET(FwdActProfileTable, .chips = allChips, .words = {{jericho2, 9}, {jericho3, 10}}, .entries = 512,
    .route = ippd, .address = {{c690 | c800 | jericho3, 0x20e0000}, {c85x | c480, 0x20f0000}});
  // The chips agree up to bit 113. Then `statObjValidClear` has 12 bits on Jericho3 instead of 10,
  // which moves the next fields up by two, such as `statObjValue1` from 158 to 160. From
  // `destinationOffsetByQualifier` the shift is different, as `bypassFiltering` exists on Jericho2
  // only. The list is not strictly in bit order; each placement carries its own offset.
  // `outLifOverwrite` is the one flag for both out-LIF values, so fill in both. A trap to
  // destination 5 sets bits 0 and 1, 5 << 2 and the overwrite flag 1 << 23, together 0x800017.
  FIELDS(
    FIELD(trap,                                   TRAP,                                       {allChips, 0, 1})
    FIELD(fwdDestinationValid,                    FWD_DESTINATION_VALID,                      {allChips, 1, 1})
    FIELD(destinationValue,                       DESTINATION_VALUE,                          {allChips, 2, 21})
    FIELD(destinationOverwrite,                   DESTINATION_OVERWRITE,                      {allChips, 23, 1})
    FIELD(admitProfileOverwrite,                  ADMIT_PROFILE_OVERWRITE,                    {allChips, 24, 1})
    FIELD(admitProfileValue,                      ADMIT_PROFILE_VALUE,                        {allChips, 25, 3})
    FIELD(fwdStrengthOverwrite,                   FWD_STRENGTH_OVERWRITE,                     {allChips, 28, 1})
    FIELD(fwdStrengthValue,                       FWD_STRENGTH_VALUE,                         {allChips, 29, 4})
    FIELD(bytesToRemoveOverwrite,                 BYTES_TO_REMOVE_OVERWRITE,                  {allChips, 33, 1})
    FIELD(outLifOverwrite,                        OUT_LIF_OVERWRITE,                          {allChips, 34, 1})
    FIELD(outLif0Value,                           OUT_LIF_0_VALUE,                            {allChips, 35, 22})
    FIELD(outLif1Value,                           OUT_LIF_1_VALUE,                            {allChips, 57, 22})
    FIELD(eeiValue,                               EEI_VALUE,                                  {allChips, 79, 24})
    FIELD(eeiOverwrite,                           EEI_OVERWRITE,                              {allChips, 103, 1})
    FIELD(destinationAddVsi,                      DESTINATION_ADD_VSI,                        {allChips, 104, 1})
    FIELD(destinationAddVsiShift,                 DESTINATION_ADD_VSI_SHIFT,                  {allChips, 105, 2})
    FIELD(trafficClassValue,                      TRAFFIC_CLASS_VALUE,                        {allChips, 107, 3})
    FIELD(trafficClassOverwrite,                  TRAFFIC_CLASS_OVERWRITE,                    {allChips, 110, 1})
    FIELD(dropPrecedenceValue,                    DROP_PRECEDENCE_VALUE,                      {allChips, 111, 2})
    FIELD(dropPrecedenceOverwrite,                DROP_PRECEDENCE_OVERWRITE,                  {allChips, 113, 1})
    FIELD(statObjValidClear,                      STAT_OBJ_VALID_CLEAR,                       {jericho2, 114, 10},
                                                                                              {jericho3, 114, 12})
    FIELD(statObjOverwrite0,                      STAT_OBJ_OVERWRITE_0,                       {jericho2, 124, 1},
                                                                                              {jericho3, 126, 1})
    FIELD(statObjIndexToOverwrite0,               STAT_OBJ_INDEX_TO_OVERWRITE_0,              {jericho2, 125, 4},
                                                                                              {jericho3, 127, 4})
    FIELD(statObjValue0,                          STAT_OBJ_VALUE_0,                           {jericho2, 129, 20},
                                                                                              {jericho3, 131, 20})
    FIELD(statObjOffsetByQualifier0,              STAT_OBJ_OFFSET_BY_QUALIFIER_0,             {jericho2, 149, 1},
                                                                                              {jericho3, 151, 1})
    FIELD(statObjType0,                           STAT_OBJ_TYPE_0,                            {jericho2, 150, 2},
                                                                                              {jericho3, 152, 2})
    FIELD(statObjIsMeter0,                        STAT_OBJ_IS_METER_0,                        {jericho2, 152, 1},
                                                                                              {jericho3, 154, 1})
    FIELD(statObjOverwrite1,                      STAT_OBJ_OVERWRITE_1,                       {jericho2, 153, 1},
                                                                                              {jericho3, 155, 1})
    FIELD(statObjIndexToOverwrite1,               STAT_OBJ_INDEX_TO_OVERWRITE_1,              {jericho2, 154, 4},
                                                                                              {jericho3, 156, 4})
    FIELD(statObjValue1,                          STAT_OBJ_VALUE_1,                           {jericho2, 158, 20},
                                                                                              {jericho3, 160, 20})
    FIELD(statObjOffsetByQualifier1,              STAT_OBJ_OFFSET_BY_QUALIFIER_1,             {jericho2, 178, 1},
                                                                                              {jericho3, 180, 1})
    FIELD(statObjType1,                           STAT_OBJ_TYPE_1,                            {jericho2, 179, 2},
                                                                                              {jericho3, 181, 2})
    FIELD(statObjIsMeter1,                        STAT_OBJ_IS_METER_1,                        {jericho2, 181, 1},
                                                                                              {jericho3, 183, 1})
    FIELD(statObjLmReadIndexClear,                STAT_OBJ_LM_READ_INDEX_CLEAR,               {jericho2, 182, 1},
                                                                                              {jericho3, 184, 1})
    FIELD(statisticMetaData,                      STATISTIC_META_DATA,                        {jericho2, 183, 16},
                                                                                              {jericho3, 185, 16})
    FIELD(dropPrecedenceMeterCommandValue,        DROP_PRECEDENCE_METER_COMMAND_VALUE,        {jericho2, 199, 4},
                                                                                              {jericho3, 201, 4})
    FIELD(dropPrecedenceMeterCommandOverwrite,    DROP_PRECEDENCE_METER_COMMAND_OVERWRITE,    {jericho2, 203, 1},
                                                                                              {jericho3, 205, 1})
    FIELD(egressParsingIndexValue,                EGRESS_PARSING_INDEX_VALUE,                 {jericho2, 204, 3},
                                                                                              {jericho3, 206, 3})
    FIELD(egressParsingIndexOverwrite,            EGRESS_PARSING_INDEX_OVERWRITE,             {jericho2, 207, 1},
                                                                                              {jericho3, 209, 1})
    FIELD(fwdLayerIndexValue,                     FWD_LAYER_INDEX_VALUE,                      {jericho2, 208, 3},
                                                                                              {jericho3, 210, 3})
    FIELD(fwdLayerIndexOverwrite,                 FWD_LAYER_INDEX_OVERWRITE,                  {jericho2, 211, 1},
                                                                                              {jericho3, 213, 1})
    FIELD(stVsqPointerOverwrite,                  ST_VSQ_POINTER_OVERWRITE,                   {jericho2, 212, 1},
                                                                                              {jericho3, 214, 1})
    FIELD(stVsqPointerValue,                      ST_VSQ_POINTER_VALUE,                       {jericho2, 213, 8},
                                                                                              {jericho3, 215, 8})
    FIELD(latencyFlowIdOverwrite,                 LATENCY_FLOW_ID_OVERWRITE,                  {jericho2, 221, 1},
                                                                                              {jericho3, 223, 1})
    FIELD(packetIsBierInvalid,                    PACKET_IS_BIER_INVALID,                     {jericho2, 222, 1},
                                                                                              {jericho3, 224, 1})
    FIELD(forwardingLayerAdditionalInfoOverwrite, FORWARDING_LAYER_ADDITIONAL_INFO_OVERWRITE, {jericho2, 223, 1},
                                                                                              {jericho3, 225, 1})
    FIELD(forwardingLayerAdditionalInfovalue,     FORWARDING_LAYER_ADDITIONAL_INFOVALUE,      {jericho2, 224, 4},
                                                                                              {jericho3, 226, 4})
    FIELD(visibilityOverwrite,                    VISIBILITY_OVERWRITE,                       {jericho2, 228, 1},
                                                                                              {jericho3, 230, 1})
    FIELD(bypassFiltering,                        BYPASS_FILTERING,                           {jericho2, 231, 1})
    FIELD(visibilityValue,                        VISIBILITY_VALUE,                           {jericho2, 229, 1},
                                                                                              {jericho3, 231, 1})
    FIELD(learnDisable,                           LEARN_DISABLE,                              {jericho2, 230, 1},
                                                                                              {jericho3, 232, 1})
    FIELD(destinationOffsetByQualifier,           DESTINATION_OFFSET_BY_QUALIFIER,            {jericho2, 232, 1},
                                                                                              {jericho3, 233, 1})
    FIELD(snoopCodeClear,                         SNOOP_CODE_CLEAR,                           {c85x | c480, 233, 1},
                                                                                              {jericho3, 234, 1})
    FIELD(mirrorCodeClear,                        MIRROR_CODE_CLEAR,                          {c85x | c480, 234, 1},
                                                                                              {jericho3, 235, 1})
    FIELD(statisticalSamplingCodeClear,           STATISTICAL_SAMPLING_CODE_CLEAR,            {c85x | c480, 235, 1},
                                                                                              {jericho3, 236, 1})
    FIELD(snoopCodeClearValue,                    SNOOP_CODE_CLEAR_VALUE,                     {jericho3, 237, 9})
    FIELD(mirrorCodeClearValue,                   MIRROR_CODE_CLEAR_VALUE,                    {jericho3, 246, 9})
    FIELD(statisticalSamplingCodeClearValue,      STATISTICAL_SAMPLING_CODE_CLEAR_VALUE,      {jericho3, 255, 9})
    FIELD(nwkHeaderTruncateSizeClear,             NWK_HEADER_TRUNCATE_SIZE_CLEAR,             {c85x, 236, 1},
                                                                                              {jericho3, 264, 1})
    FIELD(useOamOffset,                           USE_OAM_OFFSET,                             {c85x, 237, 1},
                                                                                              {jericho3, 265, 1})
    FIELD(adjustOamOffset,                        ADJUST_OAM_OFFSET,                          {c85x, 238, 1},
                                                                                              {jericho3, 266, 1})
    FIELD(sysHdrProfileIdxOverwrite,              SYS_HDR_PROFILE_IDX_OVERWRITE,              {jericho3, 267, 1})
    FIELD(sysHdrProfileIdxValue,                  SYS_HDR_PROFILE_IDX_VALUE,                  {jericho3, 268, 4})
    FIELD(tcProfileClear,                         TC_PROFILE_CLEAR,                           {c85x, 239, 1},
                                                                                              {jericho3, 272, 1})
    FIELD(ingressReplicationProtectionDisable,    INGRESS_REPLICATION_PROTECTION_DISABLE,     {jericho3, 273, 1})
    FIELD(fallToBridgeEnable,                     FALL_TO_BRIDGE_ENABLE,                      {jericho3, 274, 1})
    FIELD(splitHorizonFilterEn,                   SPLIT_HORIZON_FILTER_EN,                    {jericho3, 275, 1})
    FIELD(sameInterfaceFilterEn,                  SAME_INTERFACE_FILTER_EN,                   {jericho3, 276, 1})
    FIELD(wexemLearnNeededOverwrite,              WEXEM_LEARN_NEEDED_OVERWRITE,               {jericho3, 277, 1})
    FIELD(wexemLearnNeededOverwriteValue,         WEXEM_LEARN_NEEDED_OVERWRITE_VALUE,         {jericho3, 278, 1})
    FIELD(localMembersOnly,                       LOCAL_MEMBERS_ONLY,                         {jericho3, 279, 1})
    FIELD(reserved,                               RESERVED,                                   {c690 | c800, 233, 16},
                                                                                              {c85x, 240, 9},
                                                                                              {c480, 236, 13},
                                                                                              {jericho3, 280, 9}));
};

// clang-format on

}  // namespace Hardware
