/*
 * Describes, chip by chip, where the egress pipeline's tables and registers lie and which bits
 * hold each field. The classes are pure descriptions: a data sheet gives size, block and address,
 * and a field list gives a placement for each group of chips. Jericho2 keeps the per-port profiles
 * in one ETPPA table, whereas Jericho3 spreads them over two tables in ETPPA and one in ETPPC, so
 * callers must choose the class by chip. For TX mirroring, a port's entry gives a three-bit
 * profile for a VID index, and that number selects one of eight actions packed into a single
 * register.
 */
#pragma once

// The egress packet pipeline: ETPPA, ETPPB and ETPPC.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// The profiles of each egress port on Jericho2.
class EtppaPerPortTable : public MetaInfo::Table<EtppaPerPortTable> {
  // The table's length depends on the chip: port 300 has an entry on c800 and c480 but lies past
  // the end on c690 and c85x.
  DATA_SHEET(EtppaPerPortTable, .chips = jericho2, .words = 3, .entries = {{c690 | c85x, 256}, {c800 | c480, 1024}},
    .route = etppa, .address = 0x2210000);
  // Only the LLVP profile moves between chips: bits 16 to 18 on c690, 18 to 20 on the others. The
  // PRP profile, at bits 31 and 32, straddles two 32-bit words, so an image needs (31 + 2 + 31) /
  // 32 * 4 = 8 bytes before whole-word access can reach it.
  FIELDS(
    FIELD(llvpProfile,            LLVP_PROFILE,              {c690, 16, 3}, {c800 | c85x | c480, 18, 3})
    FIELD(fwdCodePortProfile,     FWD_CODE_PORT_PROFILE,     {jericho2, 29, 2})
    FIELD(prpContextPortProfile,  PRP_CONTEXT_PORT_PROFILE,  {jericho2, 31, 2})
    FIELD(termContextPortProfile, TERM_CONTEXT_PORT_PROFILE, {jericho2, 33, 4})
    FIELD(fwdContextPortProfile,  FWD_CONTEXT_PORT_PROFILE,  {jericho2, 37, 4})
    FIELD(portEmAccCmd,           PORT_EM_ACC_CMD,           {jericho2, 41, 6}));
};

/// The LLVP profile and forward-code type of each egress port on Jericho3.
class Gen5EtppaOutPerPortTable : public MetaInfo::Table<Gen5EtppaOutPerPortTable> {
  DATA_SHEET(Gen5EtppaOutPerPortTable, .chips = jericho3, .words = 4, .entries = 256, .route = etppa,
    .address = 0x1570000);
  // Both fields lie in the second word, from its bits 1 and 4. The LLVP profile has the same range
  // as on Jericho2, 0 to 7, but another offset, so raw entries of the two tables are not
  // interchangeable.
  FIELDS(
    FIELD(llvpProfile,                  LLVP_PROFILE,                     {jericho3, 33, 3})
    FIELD(forwardCodeSelectionPortType, FORWARD_CODE_SELECTION_PORT_TYPE, {jericho3, 36, 4}));
};

/// The PRP and termination profiles of each egress port on Jericho3.
class EtppaPrpPortAttributes : public MetaInfo::Table<EtppaPrpPortAttributes> {
  DATA_SHEET(EtppaPrpPortAttributes, .chips = jericho3, .entries = 256, .route = etppa, .address = 0x2c00000);
  // The two fields fill one byte: PRP profile 3 with termination profile 5 gives 0x53. A PRP
  // profile can go up to 15 here, against 3 in the two-bit field of Jericho2.
  FIELDS(
    FIELD(prpContextPortProfile,         PRP_CONTEXT_PORT_PROFILE,         {jericho3, 0, 4})
    FIELD(terminationContextPortProfile, TERMINATION_CONTEXT_PORT_PROFILE, {jericho3, 4, 4}));
};

/// The LLVP profile of each out-LIF profile.
class EtppaMappingOutlifProfile : public MetaInfo::Table<EtppaMappingOutlifProfile> {
  DATA_SHEET(EtppaMappingOutlifProfile, .chips = jericho3, .words = 2, .entries = 256, .route = etppa,
    .address = 0x1610000);
  // Bits 9 to 11 of the second word. The width equals that of the LLVP profile in the per-port
  // tables, so both sources can give 0 to 7.
  FIELDS(
    FIELD(llvpProfile, LLVP_PROFILE, {jericho3, 41, 3}));
};

/// Where value 1 lies in the PPH.
class EtppaPphBaseFieldsCg2 : public MetaInfo::Register<EtppaPphBaseFieldsCg2> {
  DATA_SHEET(EtppaPphBaseFieldsCg2, .chips = jericho2, .words = 8, .route = etppa,
    .address = {{c690 | c800 | c480, 0x35c}, {c85x, 0x35d}});
  // Both bytes lie in the last of the eight words, so an image must have the full 32 bytes before
  // either can be reached by whole words.
  FIELDS(
    FIELD(pphPphValue1Cg2InnerOffset, PPH_PPH_VALUE_1_CG_2_INNER_OFFSET, {jericho2, 224, 8})
    FIELD(pphPphValue1Cg2Width,       PPH_PPH_VALUE_1_CG_2_WIDTH,        {jericho2, 232, 8}));
};

/// The mirror action profile of each of the egress PMF's four sniff profiles.
class CfgMapSniffToMirrorAction : public MetaInfo::Register<CfgMapSniffToMirrorAction> {
  DATA_SHEET(CfgMapSniffToMirrorAction, .chips = jericho2, .route = etppa,
    .address = {{c690 | c800 | c480, 0x90c}, {c85x, 0x90d}});
  // The first field covers all 12 bits and so overlaps the four after it: writing it replaces all
  // four profiles at once. A numbered field changes three bits only; action profile 5 for sniff
  // profile 2 is 5 << 6 = 0x140.
  FIELDS(
    FIELD(cfgMapSniffToMirrorAction, CFG_MAP_SNIFF_TO_MIRROR_ACTION, {jericho2, 0, 12})
    FIELD(epmfSnifProfile0,          EPMF_SNIF_PROFILE_0,            {jericho2, 0, 3})
    FIELD(epmfSnifProfile1,          EPMF_SNIF_PROFILE_1,            {jericho2, 3, 3})
    FIELD(epmfSnifProfile2,          EPMF_SNIF_PROFILE_2,            {jericho2, 6, 3})
    FIELD(epmfSnifProfile3,          EPMF_SNIF_PROFILE_3,            {jericho2, 9, 3}));
  // The index is the sniff profile, 0 to 3, and index n stands for the three bits from 3n up.
  INDEXED(epmfSnifProfile, epmfSnifProfile0, epmfSnifProfile3);
};

/// The protocol value that an encapsulation writes for each pair of current and next protocol.
class EgressProtocolMap : public MetaInfo::Table<EgressProtocolMap> {
  DATA_SHEET(EgressProtocolMap, .chips = allChips, .entries = 256, .route = etppb,
    .address = {{jericho2, 0x130000}, {jericho3, 0xf0000}});
  // An entry has just the 16-bit result. The pair of protocols is not stored beside it, so the
  // entry's index, 0 to 255, must express the pair.
  FIELDS(
    FIELD(currentNextProtocol, CURRENT_NEXT_PROTOCOL, {allChips, 0, 16}));
};

/// The QoS of tunnel encapsulations. ETPPB and ETPPC each have a copy.
class TunnelEncapQosMapTable : public MetaInfo::Table<TunnelEncapQosMapTable> {
  // Variant 0 is the ETPPB copy; variant 1 goes to ETPPC at addresses of its own. The copies are
  // separate, so a change meant for both needs a write to each.
  DATA_SHEET(TunnelEncapQosMapTable, .chips = allChips, .entries = 64, .route = etppb,
    .address = {{jericho2, 0x110000}, {jericho3, 0xa0000}},
    .variant1 = {etppc, {{jericho2, 0x2690000}, {jericho3, 0x2650000}}});
  // The second field starts right above the first: values 3 and 2 give 3 + (2 << 10) = 0x803.
  FIELDS(
    FIELD(pipeMappedQosDp, PIPE_MAPPED_QOS_DP,   {allChips, 0, 10})
    FIELD(pipeNwkQosVarO2, PIPE_NWK_QOS_VAR_O_2, {allChips, 10, 8}));
  RECOGNISER(TunnelEncapQosMapTable);
};

/// The TX mirror profiles of each egress port: three bits for each of eight VID indexes.
class TxLlMirrorProfile : public MetaInfo::Table<TxLlMirrorProfile> {
  DATA_SHEET(TxLlMirrorProfile, .chips = allChips, .words = {{jericho2, 1}, {jericho3, 10}},
    .entries = {{c690 | c85x | jericho3, 256}, {c800 | c480, 1024}}, .route = etppb,
    .address = {{jericho2, 0xa0000}, {jericho3, 0x20000}});
  // VID index i has the three bits from 3i up within the mirror field: index 5 is at bits 15 to 17
  // on Jericho2 and 271 to 273 on Jericho3. On Jericho3 the entry also holds 256 bits of STP
  // state, so a writer must start from the present entry or it overwrites that state.
  FIELDS(
    FIELD(ppPortStpStateTable,  PP_PORT_STP_STATE_TABLE, {jericho3, 0, 256})
    FIELD(outPortMirrorProfile, OUT_PORT_MIRROR_PROFILE, {jericho2, 0, 24}, {jericho3, 256, 24}));
};

/// The actions of the eight TX mirror profiles. A field without a number is that of profile 0.
class TxMirrorAction : public MetaInfo::Register<TxMirrorAction> {
  // The sizes follow from eight profiles packed without gaps: 8 * 41 = 328 bits take 11 words, 8 *
  // 40 = 320 exactly 10, and 8 * 12 = 96 exactly 3.
  DATA_SHEET(TxMirrorAction, .chips = allChips, .words = {{c690 | c800 | c480, 11}, {c85x, 10}, {jericho3, 3}},
    .route = etppb, .address = {{c690 | c800 | c480, 0x118}, {c85x, 0x117}, {jericho3, 0x10b}},
    .spareIdentifier = true);
  // The same bits have several names: the whole vector, a whole profile and the parts of a
  // profile, so a later write to one changes the others. A numbered member lies its number times
  // the `Every` step above member 0, the number being read from the end of the hardware name. The
  // priority of profile 3 thus starts at 33 + 3 * 41 = 156 on c690, 33 + 3 * 40 = 153 on c85x and
  // 4 + 3 * 12 = 40 on Jericho3. Without `Every`, all eight members would land on profile 0.
  FIELDS(
    FIELD(trapMirrorActionTableVector,      TRAP_MIRROR_ACTION_TABLE_VECTOR, {c690 | c800 | c480, 0, 328},
                                                                             {c85x, 0, 320}, {jericho3, 0, 96})
    FIELD(trapMirrorActionTableEntry,       TRAP_MIRROR_ACTION_TABLE_ENTRY,  {c690 | c800 | c480, 0, 41},
                                                                             {c85x, 0, 40}, {jericho3, 0, 12})
    FIELD(mirrorActionValid,                MIRROR_ACTION_VALID,             {allChips, 0, 1})
    FIELD(mirrorProbability,                MIRROR_PROBABILITY,              {jericho2, 1, 32})
    FIELD(mirrorProbabilityIdx,             MIRROR_PROBABILITY_IDX,          {jericho3, 1, 3})
    FIELD(mirrorPriority,                   MIRROR_PRIORITY,                 {c690 | c800 | c480, 33, 2},
                                                                             {c85x, 33, 1}, {jericho3, 4, 1})
    FIELD(mirrorCropPacket,                 MIRROR_CROP_PACKET,              {c690 | c800 | c480, 35, 1},
                                                                             {c85x, 34, 1}, {jericho3, 5, 2})
    FIELD(mirrorAppendOriginalFtmh,         MIRROR_APPEND_ORIGINAL_FTMH,     {c690 | c800 | c480, 36, 1},
                                                                             {c85x, 35, 1}, {jericho3, 7, 1})
    FIELD(mirrorRecycleCmd,                 MIRROR_RECYCLE_CMD,              {c690 | c800 | c480, 37, 4},
                                                                             {c85x, 36, 4}, {jericho3, 8, 4})
    FIELDS_0_TO_7(mirProfile,               MIR_PROFILE,                     {c690 | c800 | c480, 0, 41, Every{41}},
                                                                             {c85x, 0, 40, Every{40}},
                                                                             {jericho3, 0, 12, Every{12}})
    FIELDS_0_TO_7(mirrorActionValid,        MIRROR_ACTION_VALID,             {c690 | c800 | c480, 0, 1, Every{41}},
                                                                             {c85x, 0, 1, Every{40}},
                                                                             {jericho3, 0, 1, Every{12}})
    FIELDS_0_TO_7(mirrorProbability,        MIRROR_PROBABILITY,              {c690 | c800 | c480, 1, 32, Every{41}},
                                                                             {c85x, 1, 32, Every{40}})
    FIELDS_0_TO_7(mirrorProbabilityIdx,     MIRROR_PROBABILITY_IDX,          {jericho3, 1, 3, Every{12}})
    FIELDS_0_TO_7(mirrorPriority,           MIRROR_PRIORITY,                 {c690 | c800 | c480, 33, 2, Every{41}},
                                                                             {c85x, 33, 1, Every{40}},
                                                                             {jericho3, 4, 1, Every{12}})
    FIELDS_0_TO_7(mirrorCropPacket,         MIRROR_CROP_PACKET,              {c690 | c800 | c480, 35, 1, Every{41}},
                                                                             {c85x, 34, 1, Every{40}},
                                                                             {jericho3, 5, 2, Every{12}})
    FIELDS_0_TO_7(mirrorAppendOriginalFtmh, MIRROR_APPEND_ORIGINAL_FTMH,     {c690 | c800 | c480, 36, 1, Every{41}},
                                                                             {c85x, 35, 1, Every{40}},
                                                                             {jericho3, 7, 1, Every{12}})
    FIELDS_0_TO_7(mirrorRecycleCmd,         MIRROR_RECYCLE_CMD,              {c690 | c800 | c480, 37, 4, Every{41}},
                                                                             {c85x, 36, 4, Every{40}},
                                                                             {jericho3, 8, 4, Every{12}}));
  // Not each profile fits whole-word access. With 41 bits a profile, number 3 starts at bit 123,
  // which is bit 27 of its word; 27 + 41 = 68 exceeds 64, so it spans three words.
  INDEXED(profileById, mirProfile0, mirProfile7);
  INDEXED(mirrActionValidById, mirrorActionValid0, mirrorActionValid7);
  // For Jericho2 only. On Jericho3 these members have a layout of width 0, and the index form
  // below takes their place.
  INDEXED(mirrProbabilityById, mirrorProbability0, mirrorProbability7);
  // Jericho3 has a three-bit index where Jericho2 has a 32-bit probability, so a value for one
  // must not be written to the other.
  INDEXED(mirrProbabilityByIdx, mirrorProbabilityIdx0, mirrorProbabilityIdx7);
  // Two bits on c690, c800 and c480 but one on c85x and Jericho3: priority 2 fits the first group
  // only.
  INDEXED(mirrPriorityById, mirrorPriority0, mirrorPriority7);
  // A single bit on Jericho2, but two bits on Jericho3, where values up to 3 fit.
  INDEXED(mirrCropPacketById, mirrorCropPacket0, mirrorCropPacket7);
  INDEXED(mirrAppendOriginalFtmhById, mirrorAppendOriginalFtmh0, mirrorAppendOriginalFtmh7);
  // The top four bits of each profile. For profile 7 on c85x they are 316 to 319, the last of the
  // register's ten words.
  INDEXED(mirrRecycleCmdById, mirrorRecycleCmd0, mirrorRecycleCmd7);
};

/// The mirror action profile that mirrors nothing.
class CfgMirrorActionNullProfile : public MetaInfo::Register<CfgMirrorActionNullProfile> {
  DATA_SHEET(CfgMirrorActionNullProfile, .chips = jericho2, .route = etppb,
    .address = {{c690 | c800 | c480, 0x123}, {c85x, 0x121}});
  // Three bits give 0 to 7, the range of the eight profiles in `TxMirrorAction`.
  FIELDS(
    FIELD(cfgMirrorActionNullProfile, CFG_MIRROR_ACTION_NULL_PROFILE, {jericho2, 0, 3}));
};

/// What the VLAN tags of an outgoing frame mean.
class EgressLlvpTable : public MetaInfo::Table<EgressLlvpTable> {
  DATA_SHEET(EgressLlvpTable, .chips = jericho2, .entries = 1024, .route = etppc,
    .address = {{c690, 0x2120000}, {c800 | c480, 0x2130000}, {c85x, 0x21b0000}});
  // The four fields fill one byte. `IppeLlrLlvp` on the ingress side has a five-bit tag structure
  // too, but from bit 6 instead of 3, so an entry of one table cannot be copied to the other.
  FIELDS(
    FIELD(cTagOffset,           C_TAG_OFFSET,           {jericho2, 0, 1})
    FIELD(packetHasCTag,        PACKET_HAS_C_TAG,       {jericho2, 1, 1})
    FIELD(packetHasPcpDei,      PACKET_HAS_PCP_DEI,     {jericho2, 2, 1})
    FIELD(incomingTagStructure, INCOMING_TAG_STRUCTURE, {jericho2, 3, 5}));
};

/// The forwarding-context profile of each egress port on Jericho3.
class EtppcTerminationPortAttributes : public MetaInfo::Table<EtppcTerminationPortAttributes> {
  DATA_SHEET(EtppcTerminationPortAttributes, .chips = jericho3, .words = 4, .entries = 256, .route = etppc,
    .address = 0x21e0000);
  // On Jericho2 the matching four bits are at bit 37 of `EtppaPerPortTable`, so both the class and
  // the block change with the chip.
  FIELDS(
    FIELD(forwardingContextPortProfile, FORWARDING_CONTEXT_PORT_PROFILE, {jericho3, 15, 4}));
};

/// The mirror action profile of the action stack.
class CfgStackMirrorActionProfile : public MetaInfo::Register<CfgStackMirrorActionProfile> {
  DATA_SHEET(CfgStackMirrorActionProfile, .chips = allChips, .route = etppc,
    .address = {{c690, 0x836}, {c800 | c480, 0x84f}, {c85x, 0x83b}, {jericho3, 0x841}});
  FIELDS(
    FIELD(cfgStackMirrorActionProfile, CFG_STACK_MIRROR_ACTION_PROFILE, {allChips, 0, 3}));
};

/// The stack action profiles of the two traps and of mirroring.
class CfgMapStackActionProfileIdx : public MetaInfo::Register<CfgMapStackActionProfileIdx> {
  DATA_SHEET(CfgMapStackActionProfileIdx, .chips = allChips, .route = etppc,
    .address = {{c690, 0x832}, {c800 | c480, 0x84b}, {c85x, 0x837}, {jericho3, 0x83c}});
  // Three four-bit numbers share the register, so setting one must preserve the other two. Trap 1
  // with profile 1, trap 2 with 2 and mirroring with 3 read as 0x321.
  FIELDS(
    FIELD(cfgMapStackActionProfileIdxTrap1,  CFG_MAP_STACK_ACTION_PROFILE_IDX_TRAP_1, {allChips, 0, 4})
    FIELD(cfgMapStackActionProfileIdxTrap2,  CFG_MAP_STACK_ACTION_PROFILE_IDX_TRAP_2, {allChips, 4, 4})
    FIELD(cfgMapStackActionProfileIdxMirror, CFG_MAP_STACK_ACTION_PROFILE_IDX_MIRROR, {allChips, 8, 4}));
};

/// The two profiles that stand in for the result of an ESEM look-up that misses.
class CfgPemEsemDefaultResultProfile : public MetaInfo::Register<CfgPemEsemDefaultResultProfile> {
  DATA_SHEET(CfgPemEsemDefaultResultProfile, .chips = jericho2, .route = etppc,
    .address = {{c690, 0x80f}, {c800 | c480, 0x810}, {c85x, 0x812}});
  // Both profiles share one byte: 3 for the first and 5 for the second give 0x53.
  FIELDS(
    FIELD(cfgPemEsemDefaultResultProfile1, CFG_PEM_ESEM_DEFAULT_RESULT_PROFILE_1, {jericho2, 0, 4})
    FIELD(cfgPemEsemDefaultResultProfile2, CFG_PEM_ESEM_DEFAULT_RESULT_PROFILE_2, {jericho2, 4, 4}));
};

// clang-format on

}  // namespace Hardware
