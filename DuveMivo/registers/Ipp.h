#pragma once

// The front of the ingress packet pipeline: link-layer resolution (IPPE) and VLAN translation (IPPF, IPPA).

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// What the VLAN tags of an incoming frame mean.
class IppeLlrLlvp : public MetaInfo::Table<IppeLlrLlvp> {
  DATA_SHEET(IppeLlrLlvp, .chips = allChips, .entries = 1024, .route = ippe, .address = 0x620000);
  FIELDS(
    FIELD(incomingVidExist,          INCOMING_VID_EXIST,           {allChips, 0, 1})
    FIELD(incomingTagExist,          INCOMING_TAG_EXIST,           {allChips, 1, 1})
    FIELD(incomingSTagExist,         INCOMING_S_TAG_EXIST,         {allChips, 3, 1})
    FIELD(acceptableFrameTypeAction, ACCEPTABLE_FRAME_TYPE_ACTION, {allChips, 4, 2})
    FIELD(incomingTagStructure,      INCOMING_TAG_STRUCTURE,       {allChips, 6, 5}));
};

/// The LLR profile of each port. Where `llrPtcProfile` has 16 bits, an entry holds the profiles of four ports.
class IppeLlrPtcTable : public MetaInfo::Table<IppeLlrPtcTable> {
  DATA_SHEET(IppeLlrPtcTable, .chips = allChips, .entries = 256, .route = ippe, .address = 0x640000);
  FIELDS(
    FIELD(llrPtcProfile, LLR_PTC_PROFILE, {c690 | c85x | jericho3, 0, 4}, {c800 | c480, 0, 16})
    FIELD(ptcProfile,    PTC_PROFILE,     {c800 | c480, 0, 4}));
};

/// Each port's default trap code with its strengths, and its default statistics code.
class IppePinfoLlr : public MetaInfo::Table<IppePinfoLlr> {
  DATA_SHEET(IppePinfoLlr, .chips = allChips, .words = 3,
    .entries = {{c690 | c85x | jericho3, 256}, {c800 | c480, 1024}}, .route = ippe, .address = 0x600000);
  FIELDS(
    FIELD(defaultCpuTrapCode,          DEFAULT_CPU_TRAP_CODE,          {allChips, 34, 9})
    FIELD(defaultActionProfileFwd,     DEFAULT_ACTION_PROFILE_FWD,     {allChips, 43, 4})
    FIELD(defaultActionProfileSnp,     DEFAULT_ACTION_PROFILE_SNP,     {allChips, 47, 3})
    FIELD(defaultActionStatisticsCode, DEFAULT_ACTION_STATISTICS_CODE, {allChips, 50, 9}));
};

/// The mirror profile of each ingress port.
class IhpLlMirrorProfile : public MetaInfo::Table<IhpLlMirrorProfile> {
  DATA_SHEET(IhpLlMirrorProfile, .chips = allChips, .entries = {{c690 | c85x | jericho3, 2048}, {c800 | c480, 8192}},
    .route = ippe, .address = 0x630000);
  FIELDS(
    FIELD(llMirrorProfile, LL_MIRROR_PROFILE, {jericho2, 0, 4}, {jericho3, 0, 5}));
};

/// The global mirror profile of each of the eight TX mirror profiles.
class TxMirrorProfileMapping : public MetaInfo::Register<TxMirrorProfileMapping> {
  DATA_SHEET(TxMirrorProfileMapping, .chips = allChips, .words = 5, .route = ippe,
    .address = {{jericho2, 0x13d}, {jericho3, 0x153}}, .spareIdentifier = true);
  FIELDS(
    FIELD(recycMirrorCodeVec,   RECYC_MIRROR_CODE_VEC, {allChips, 0, 144})
    FIELD(recycMirrorCode,      RECYC_MIRROR_CODE,     {allChips, 0, 9})
    FIELDS_0_TO_7(txMirProfile, TX_MIR_PROFILE,        {allChips, 0, 9, Every{9}}));
  INDEXED(txProfileGlobalIdMapping, txMirProfile0, txMirProfile7);
};

/// How strongly frames are filtered whose source address is a multicast address, or their destination address.
class IppeFilteringActionProfiles : public MetaInfo::Register<IppeFilteringActionProfiles> {
  DATA_SHEET(IppeFilteringActionProfiles, .chips = allChips, .route = ippe,
    .address = {{jericho2, 0x12d}, {jericho3, 0x143}});
  FIELDS(
    FIELD(actionProfileSaMulticastFwd, ACTION_PROFILE_SA_MULTICAST_FWD, {allChips, 0, 4})
    FIELD(actionProfileSaEqualsDaFwd,  ACTION_PROFILE_SA_EQUALS_DA_FWD, {allChips, 7, 4}));
};

/// The same two strengths for the VLAN translation stage of IPPF.
class IppfVttTrapStrengths0 : public MetaInfo::Register<IppfVttTrapStrengths0> {
  DATA_SHEET(IppfVttTrapStrengths0, .chips = allChips, .words = 2, .route = ippf,
    .address = {{c690, 0x16a}, {c800 | c85x | c480 | jericho3, 0x171}});
  FIELDS(
    FIELD(vttActionProfileSaMulticastFwd, VTT_ACTION_PROFILE_SA_MULTICAST_FWD, {allChips, 21, 4})
    FIELD(vttActionProfileSaEqualsDaFwd,  VTT_ACTION_PROFILE_SA_EQUALS_DA_FWD, {allChips, 28, 4}));
};

/// The same two strengths for the VLAN translation stage of IPPA.
class IppaVttTrapStrengths0 : public MetaInfo::Register<IppaVttTrapStrengths0> {
  DATA_SHEET(IppaVttTrapStrengths0, .chips = allChips, .words = 2, .route = ippa,
    .address = {{jericho2, 0x16c}, {jericho3, 0x16a}});
  FIELDS(
    FIELD(vttActionProfileSaMulticastFwd, VTT_ACTION_PROFILE_SA_MULTICAST_FWD, {allChips, 21, 4})
    FIELD(vttActionProfileSaEqualsDaFwd,  VTT_ACTION_PROFILE_SA_EQUALS_DA_FWD, {allChips, 28, 4}));
};

// clang-format on

}  // namespace Hardware
