/*
 * Turns the current mode, port map and tool-port settings into entries of the shared software
 * tables. The chip-wide half splits the FAPs into those in TAP mode and the normal ones, then
 * writes or removes entries for each set. The per-port half finds where a tool port sits and
 * writes or clears one field there through PerPortEntry. The halves meet in the LLVP profile:
 * configureLlvpTable fills a block of entries for each profile type, and
 * writeEgressPerPortTableLlvp gives a port the number of one type. Results are not remembered
 * between calls, so a method has to run again when its inputs change.
 */
#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/duve/TapAggValues.h"
#include "platform/entities/Interface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/TimestampKeyframe.h"
#include "platform/framework/Trace.h"

// The tables that TAP aggregation keeps in the shared software tables: those of whole FAPs, and the egress fields of
// tool ports.

QEL_TRACE_FACILITY("TapAggResourceMgr");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;
using Vorin::IntfId;

/// The VLAN classification profile of tap ports.
constexpr VlanClassificationProfile tapPortVlanProfile = 1;
// The acceptable-frame-type action of the ingress entries for special-tagged frames, the same
// however many VLAN tags follow.
constexpr U8 acceptAnyFrame = 1;
/// Where the MvGre port id lies in the PPH while MvGre is decoded.
constexpr U8 mvGrePphValueWidth = 3;
constexpr U8 mvGrePphValueInnerOffset = 83;

// The FAPs split by mode, so that one pass can set up a table on those in TAP mode and undo it on
// the others.
struct FapSets {
  Fapmask tap;
  Fapmask normal;
};

// Reads the mode afresh on each call. The TAP set is cut down to the FAPs that the status lists;
// the normal set is taken as it comes, and writeGlobal passes over revisions that are not managed.
FapSets fapSets(const Status& status, const TapAgg::CliConfig& cliConfig) {
  Fapmask listed;
  for (const auto& [name, fap] : status.fapId) {
    listed.fapIdIs(fap, true);
  }
  return {getTapAggFapmask(status, cliConfig) & listed, getNormalFapmask(status, cliConfig)};
}

// Goes by the FAP in each key alone, so a FAP loses its entries at every index and in every
// instance, whoever wrote them.
void removeEntriesOf(SwTable& table, const Fapmask& faps) {
  for (const EntryKey& key : table.entry.keys()) {
    if (faps.has(key.fapId)) {
      table.delSwTableEntry(key);
    }
  }
}

}  // namespace

// The fill callback runs once for each managed FAP, before the entry is stored, and gets the FAP
// and its revision because the value of a field may differ between chips. The filled entry is then
// stored at the same index in all instances. An empty mask writes nothing.
template <class Accessor, class Fill>
void TapAggResourceMgrSm::writeGlobal(SwTable& table, const Fapmask& faps, U16 index, const Fill& fill) {
  for (const FapId fap : faps.fapIds()) {
    const FapRevision revision = in_.duveStatus->fapRevision(fap);
    // Callers may pass masks that hold FAPs of other revisions: those are skipped here without a
    // trace.
    if (!in_.fapRevMajorList->has(revision)) {
      continue;
    }
    SwTableWriter<Accessor> entry(table, fap, revision.chipType());
    fill(*entry.operator->(), fap, revision);
    entry.addToEveryInstance(index);
  }
}

void TapAggResourceMgrSm::configureLlvpTable() {
  TRACE(8, "TapAggResourceMgrSm::configureLlvpTable");
  const FapSets faps = fapSets(*in_.duveStatus, *in_.tapAggCliConfig);
  // The removal comes before the early return below, so that when the last FAP leaves TAP mode its
  // entries still go. Normal FAPs get no replacement entries.
  removeEntriesOf(*in_.egressLlvpTable, faps.normal);
  removeEntriesOf(*in_.ingressLlrLlvpTable, faps.normal);
  if (faps.tap.empty()) {
    TRACE(9, "No faps in TapAgg mode");
    return;
  }
  // Each profile type owns a run of consecutive egress entries, one for each tag format. The type
  // is the number that toolPortLlvpProfile returns for a port, so both must keep using the same
  // values.
  for (const TapAggLlvpProfileType type : allTapAggLlvpProfileTypes) {
    TapAggLlvpProfile profile;
    profile.llvpProfileIs(type);
    for (U8 format = 0; format < EthernetTagFormatJericho2::count; ++format) {
      const EthernetTagFormatJericho2 tagFormat{format};
      // Only the number of VLAN tags of the format counts here, so within one profile two formats
      // with equally many tags get the same incoming format.
      const TapAggIncomingTagFormat incoming(profile, tagFormat.numVlanTags());
      // The type picks the block and the format the place in it: type 2 with format 3 lands at 2 *
      // count + 3. Changing the count moves every block but the first.
      const auto index = static_cast<U16>(static_cast<U32>(type) * EthernetTagFormatJericho2::count + format);
      writeGlobal<EgressLlvpTable>(
          *in_.egressLlvpTable, faps.tap, index, [&](EgressLlvpTable& entry, FapId fap, const FapRevision&) {
            // The hardware code for one tag format depends on the FAP's type, so it is looked up
            // for each FAP and not once before the write.
            const U8 structure = egressHwVlanTagFormat(in_.duveStatus->fapType(fap), incoming.incomingTagFormat());
            TRACE(9, "Write IncomingTagFormat: {:#x} to llvp table index: {} on Fap: {}", structure, index, fap);
            entry.incomingTagStructureIs(structure);
            entry.packetHasPcpDeiIs(0);
            entry.packetHasCTagIs(0);
            entry.cTagOffsetIs(0);
          });
    }
  }
  // A frame may carry a VN/BR or an L2Ts tag ahead of its VLAN tags, with or without a priority tag.
  for (const bool priorityTagged : {false, true}) {
    // Writes one ingress entry on all TAP FAPs. The index is made of the VLAN profile, the special
    // tag's TPID index, the priority flag of the enclosing loop and the number of VLAN tags.
    const auto writeIngress = [&](U8 tpid, U8 vlanTags, VlanTagFormat format) {
      const U16 index = ingressLlvpIndex(tapPortVlanProfile, tpid, priorityTagged, vlanTags);
      writeGlobal<IppeLlrLlvp>(*in_.ingressLlrLlvpTable, faps.tap, index,
                               [&](IppeLlrLlvp& entry, FapId fap, const FapRevision& revision) {
                                 const U8 structure = ingressHwVlanTagFormat(revision.fapType(), format);
                                 TRACE(9,
                                       "Write IncomingTagStructure: {}(hwVlanTagFormat: {}) to IppeLlrLlvp: {} on "
                                       "Fap: {}",
                                       static_cast<U32>(format), structure, index, fap);
                                 entry.incomingTagStructureIs(structure);
                                 entry.acceptableFrameTypeActionIs(acceptAnyFrame);
                               });
    };
    // With no VLAN tag behind it, either special tag gives the same format. From one tag on, the
    // format tells the two apart but no longer depends on the count.
    writeIngress(TapAggSpecialTagTpids::tpIdVnBr, 0, VlanTagFormat::specialTagOnly);
    writeIngress(TapAggSpecialTagTpids::tpIdL2Ts, 0, VlanTagFormat::specialTagOnly);
    // Together with the zero case above this covers 0 to 7 VLAN tags, so the two TPIDs and two
    // priority states make 2 * 2 * 8 = 32 writes for each FAP.
    for (U8 vlanTags = 1; vlanTags <= 7; ++vlanTags) {
      writeIngress(TapAggSpecialTagTpids::tpIdVnBr, vlanTags, VlanTagFormat::vnBrTagged);
      writeIngress(TapAggSpecialTagTpids::tpIdL2Ts, vlanTags, VlanTagFormat::l2TsTagged);
    }
  }
}

void TapAggResourceMgrSm::configureFilteringAction() {
  TRACE(8, "TapAggResourceMgrSm::configureFilteringAction");
  const FapSets faps = fapSets(*in_.duveStatus, *in_.tapAggCliConfig);
  // Tapped traffic is forwarded whatever its addresses; elsewhere a multicast source address is dropped.
  writeFilteringActionProfileFwd(faps.tap, 0, 0);
  // Normal FAPs have their values written back instead of their entries removed, so a FAP that
  // leaves TAP mode does not keep the zeros. The second value is 0 in both modes.
  writeFilteringActionProfileFwd(faps.normal, 7, 0);
}

// Puts the same pair of values into three tables, entry 0 of each: the filtering action profiles
// and both VTT trap-strength tables. They have to change together, or the stages would treat the
// same source address differently.
void TapAggResourceMgrSm::writeFilteringActionProfileFwd(const Fapmask& faps, U8 saMulticast, U8 saEqualsDa) {
  TRACE(8, "TapAggResourceMgrSm::writeFilteringActionProfileFwd");
  for (const FapId fap : faps.fapIds()) {
    const Fapmask one = Fapmask::of(fap);
    writeGlobal<IppeFilteringActionProfiles>(*in_.mivoFilteringAct, one, 0,
                                             [&](IppeFilteringActionProfiles& entry, FapId, const FapRevision&) {
                                               entry.actionProfileSaMulticastFwdIs(saMulticast);
                                               entry.actionProfileSaEqualsDaFwdIs(saEqualsDa);
                                               TRACE(8,
                                                     "Write fap {} actionProfileSaMulticastFwd {}, "
                                                     "actionProfileSaEqualsDaFwd {}",
                                                     fap, saMulticast, saEqualsDa);
                                             });
    // Generic in the entry type, because the two trap-strength tables have different types with
    // the same field names.
    const auto trapStrengths = [&](auto& entry, FapId, const FapRevision&) {
      entry.vttActionProfileSaMulticastFwdIs(saMulticast);
      entry.vttActionProfileSaEqualsDaFwdIs(saEqualsDa);
    };
    writeGlobal<IppaVttTrapStrengths0>(*in_.ippaVttTrapStrengths0, one, 0, trapStrengths);
    writeGlobal<IppfVttTrapStrengths0>(*in_.ippfVttTrapStrengths0, one, 0, trapStrengths);
  }
}

void TapAggResourceMgrSm::configurePphBaseFieldsCg2Table() {
  TRACE(8, "TapAggResourceMgrSm::configurePphBaseFieldsCg2Table");
  const FapSets faps = fapSets(*in_.duveStatus, *in_.tapAggCliConfig);
  // Both sets go through the same write. A normal FAP gets width 0 and offset 0 over what TAP mode
  // left, where configureLlvpTable would remove the entry.
  for (const auto& [mask, enabled] : {std::pair{faps.tap, true}, std::pair{faps.normal, false}}) {
    const U8 width = enabled ? mvGrePphValueWidth : 0;
    const U8 offset = enabled ? mvGrePphValueInnerOffset : 0;
    writeGlobal<EtppaPphBaseFieldsCg2>(
        *in_.etppaPphBaseFieldsCg2, mask, 0, [&](EtppaPphBaseFieldsCg2& entry, FapId fap, const FapRevision&) {
          entry.pphPphValue1Cg2WidthIs(width);
          entry.pphPphValue1Cg2InnerOffsetIs(offset);
          TRACE(9, "Write PphValue1Width: {} and PphValue1Offset: {} on Fap: {}", width, offset, fap);
        });
  }
}

// Unlike the other chip-wide tables, this one does not split the FAPs by mode: every managed FAP
// gets the same protocol, the configured one in TAP mode and transparent Ethernet bridging
// otherwise. Leaving TAP mode therefore needs another call to restore the default.
void TapAggResourceMgrSm::handleGreProtocol() {
  TRACE(8, "TapAggResourceMgrSm::handleGreProtocol config mode {}", in_.tapAggCliConfig->mode());
  const U16 protocol =
      isTapAggMode() ? in_.tapAggCliConfig->greProtocol() : TapAgg::CliConfig::transparentEthernetBridging;
  TRACE(8, "TapAggResourceMgrSm::writeEgressCurrentNextProtocolMap");
  for (const FapId fap : Fapmask::allFaps().fapIds()) {
    const FapRevision revision = in_.duveStatus->fapRevision(fap);
    // Checked here as well as in writeGlobal, because the index below is already computed from the
    // revision.
    if (!in_.fapRevMajorList->has(revision)) {
      continue;
    }
    // Clears the low five bits to make room for the current protocol type, which is added below.
    const U32 nextProtocol =
        Jericho2NextProtocolNamespace::hwValue(revision, Jericho2NextProtocolNamespace::ethertype) & ~0x1FU;
    // The index is the next protocol's upper bits plus the current protocol, cut to eight bits. If
    // the revision gave 0x47 and 3, the index would be 0x40 + 3 = 0x43; a sum of 0x1E5 would
    // become 0xE5.
    const auto index = static_cast<U16>(
        (nextProtocol + Jericho2CurrentProtocolType::hwValue(revision, Jericho2CurrentProtocolType::gre)) & 0xFF);
    writeGlobal<EgressProtocolMap>(
        *in_.egressProtocolMap, Fapmask::of(fap), index, [&](EgressProtocolMap& entry, FapId, const FapRevision&) {
          TRACE(9, "Write Protocol {:#x} to Egress Protocol Map: {} on Fap: {}", protocol, index, fap);
          entry.currentNextProtocolIs(protocol);
        });
  }
}

// Works on whole FAPs in normal mode and needs no port map, so it also removes entries whose port
// can no longer be looked up. FAPs in TAP mode are left to reconcilePerPortTables, which does not
// go through the forwarding-context table.
void TapAggResourceMgrSm::initPerPortTables() {
  TRACE(8, "TapAggResourceMgrSm::initPerPortTables");
  for (const FapId fap : getNormalFapmask(*in_.duveStatus, *in_.tapAggCliConfig).fapIds()) {
    in_.egressPerPortTableLlvp->removeEntriesForFap(fap);
    in_.egressPerPortTableFwdCtx->removeEntriesForFap(fap);
    in_.egressPerPortTableTermCtx->removeEntriesForFap(fap);
    // With TAP aggregation off no port is a tool port, and a start writes no tool port's command.
    if (!tapAggEnabled_) {
      in_.egressPerPortTableEmCmd->removeEntriesForFap(fap);
    }
  }
}

void TapAggResourceMgrSm::reconcilePerPortTables() {
  // The port map places no port until it has a FAP: at a start, and while no coprocessor serves one. Reconciled then,
  // every tool port would lose its egress fields until the FAP comes, whose coming reconciles them anyway.
  if (in_.fapPortData->fap.empty()) {
    return;
  }
  for (SwTable* table :
       {in_.egressPerPortTableLlvp.get(), in_.egressPerPortTableTermCtx.get(), in_.egressPerPortTableEmCmd.get()}) {
    for (const EntryKey& key : table->entry.keys()) {
      // Reads a key back the way PerPortEntry made it: the index is the FAP port and the instance
      // is the core. A key with FAP 1, index 5 and instance 0 stands for port 5 on core 0 of FAP
      // 1.
      const IntfId intf =
          in_.fapPortData->portMapToIntf(PortMap{key.fapId, FapPortId(key.index), LocalCoreId(key.instance)});
      // Being a tool port is all that is asked. The value of a surviving entry is not checked, so
      // bringing it up to date is left to the write methods.
      if (!in_.mivoStatus->toolPortHas(intf)) {
        TRACE(8, "TapAggResourceMgrSm::reconcilePerPortTables {} is no tool port", intf);
        table->delSwTableEntry(key);
      }
    }
  }
}

namespace {

/// Where a port's per-port entries lie, and the writer of one field of them. Making it sets up the table's mask for
/// the port's FAP; clearing removes the entry.
template <auto FieldMask>
class PerPortEntry {
 public:
  // The place is looked up when the object is made and does not follow the port afterwards, so an
  // entry at a port's former place is not reached from here. The writer is built from the FAP and
  // revision, so those members must stay declared before it.
  PerPortEntry(SwTable& table, const FapPortData& ports, const Status& status, IntfId intf)
      : portMap(ports.intfToPortMap(intf)),
        core(ports.intfToLocalCoreId(intf)),
        revision(status.fapRevision(portMap.fapId)),
        writer_(table, portMap.fapId, revision.chipType(), {FieldMask}) {}

  // Sets fields in the writer only; nothing reaches the table until add() is called.
  EtppaPerPortTable* operator->() { return writer_.operator->(); }
  void add() { writer_.add(index(), static_cast<U8>(core.value())); }
  void clear(std::string_view tableName, IntfId intf) {
    TRACE(8, "Clearing {} for {} ({}, core {})", tableName, intf, portMap.fapPortId, core);
    writer_.del(index(), static_cast<U8>(core.value()));
  }

  const PortMap portMap;
  const LocalCoreId core;
  const FapRevision revision;

 private:
  // The port's number within its FAP, cut to 16 bits; reconcilePerPortTables relies on the index
  // being just that.
  U16 index() const { return static_cast<U16>(portMap.fapPortId.value()); }

  SwTableWriter<EtppaPerPortTable> writer_;
};

}  // namespace

// Returns the profile type's number, or nothing for a strip mode it does not know, upon which the
// caller clears the entry.
std::optional<U8> TapAggResourceMgrSm::toolPortLlvpProfile(IntfId intf,
                                                           const VaveZirUze::ToolPortConfig& toolPort) const {
  TapAggLlvpProfile profile;
  const auto identity = toolPort.identityMode();
  profile.tagsToAdd = identity == Bridging::Input::identityDot1q || identity == Bridging::Input::identityQinq ? 2 : 0;
  switch (toolPort.dot1qStrip()) {
    case Bridging::stripNone: profile.tagsToStrip = 0; break;
    case Bridging::stripOuter: profile.tagsToStrip = 1; break;
    case Bridging::stripBoth: profile.tagsToStrip = 2; break;
    default:
      TRACE(3, "toolPortLlvpProfile Unsupported dot1qStrip mode: {}", toolPort.dot1qStrip());
      return std::nullopt;
  }
  // A keyframe profile overrides the tags to add only if the status names one for this interface
  // and the configuration still has it. A port that strips the outer tag then ends with 0 to add
  // and 1 to strip, whatever its identity mode. Either source may be null, which leaves the
  // settings as they are.
  if (const auto keyframeProfile =
          in_.timestampKeyframeStatus ? in_.timestampKeyframeStatus->intfProfile.get(intf) : std::nullopt) {
    TRACE(8, "toolPortLlvpProfile overwriting LLVP profile based on Timestamp Keyframe configuration on intf:{}", intf);
    if (in_.timestampKeyframeConfig && in_.timestampKeyframeConfig->keyframeProfileHas(*keyframeProfile)) {
      profile.tagsToAdd = 0;
    }
  }
  const TapAggLlvpProfileType type = profile.llvpProfile();
  TRACE(8, "toolPortLlvpProfile tagsToAdd: {} tagsToStrip: {} llvpProfile: {}", profile.tagsToAdd, profile.tagsToStrip,
        static_cast<U32>(type));
  return static_cast<U8>(type);
}

void TapAggResourceMgrSm::writeEgressPerPortTableLlvp(IntfId intf, bool clear) {
  TRACE(8, "TapAggResourceMgrSm::writeEgressPerPortTableLlvp : {}", intf);
  PerPortEntry<&EtppaPerPortTable::llvpProfileMask> entry(*in_.egressPerPortTableLlvp, *in_.fapPortData,
                                                          *in_.duveStatus, intf);
  // A port that is no tool port is treated like an explicit clear, so a caller need not know
  // whether the port has just lost that role.
  const auto toolPort = in_.mivoStatus->toolPort(intf);
  if (clear || !toolPort) {
    entry.clear("egressPerPortTableLlvp", intf);
    return;
  }
  // A strip that has no profile takes the port's entry away: what it held was chosen for settings that are gone.
  const auto profile = toolPortLlvpProfile(intf, *toolPort);
  if (!profile) {
    entry.clear("egressPerPortTableLlvp", intf);
    return;
  }
  TRACE(8, "Write LlvpProfile {} for intf {} ({} to {}, core {})", *profile, intf, *profile, entry.portMap.fapPortId,
        entry.core);
  entry->llvpProfileIs(*profile);
  entry.add();
}

void TapAggResourceMgrSm::writeEgressPerPortTableTermCtx(IntfId intf, bool clear) {
  using Item = Jericho2EgressPortTermProfile::Item;
  TRACE(8, "TapAggResourceMgrSm::writeEgressPerPortTableTermCtx : {}", intf);
  PerPortEntry<&EtppaPerPortTable::termContextPortProfileMask> entry(*in_.egressPerPortTableTermCtx, *in_.fapPortData,
                                                                     *in_.duveStatus, intf);
  const auto toolPort = in_.mivoStatus->toolPort(intf);
  if (clear || !toolPort) {
    entry.clear("egressPerPortTableTermCtx", intf);
    return;
  }
  Item item = Jericho2EgressPortTermProfile::none;
  const char* feature = nullptr;
  // One port holds one termination profile, so the order decides: MPLS pop wins over the tag
  // strips, and the combined VN and BR strip must be tested before the single ones, or it would
  // never be chosen.
  if (toolPort->mplsPop()) {
    item = Jericho2EgressPortTermProfile::mplsPop, feature = "MPLS Pop";
  } else if (toolPort->vnStrip() && toolPort->brStrip()) {
    item = Jericho2EgressPortTermProfile::vnBrTagStrip, feature = "VN/BR Tag Strip";
  } else if (toolPort->vnStrip()) {
    item = Jericho2EgressPortTermProfile::vnTagStrip, feature = "VN Tag Strip";
  } else if (toolPort->brStrip()) {
    item = Jericho2EgressPortTermProfile::brTagStrip, feature = "BR Tag Strip";
  }
  const auto ethIntfConfig = in_.ethIntfConfigDir ? in_.ethIntfConfigDir->intfConfig(intf) : nullptr;
  // Header timestamping takes the port's only profile, whatever was chosen above. The message is
  // logged only when that displaces a feature, and again on each rewrite while both are
  // configured.
  if (ethIntfConfig && ethIntfConfig->timestampMode() == Interface::timestampModeHeader) {
    if (feature) {
      Qel::log(TAPAGG_TIMESTAMP_FEATURE_OVERRIDE, feature, intf);
    }
    item = Jericho2EgressPortTermProfile::timestamp;
  }
  // A profile that the chip lacks takes the port's entry away: what it held was chosen for settings that are gone,
  // often only a step of the ones being filled in (VN strip on the way to VN and BR strip).
  if (!Jericho2EgressPortTermProfile::exists(entry.revision, item)) {
    TRACE(3, "Profile {} not supported for chipType {}", static_cast<U32>(item), entry.revision.chipType());
    entry.clear("egressPerPortTableTermCtx", intf);
    return;
  }
  TRACE(8, "Write TermCtxProfile {} for intf {}", static_cast<U32>(item), intf);
  // The item is a chip-independent name; its hardware number depends on the revision, hence the
  // existence check before this lookup.
  entry->termContextPortProfileIs(Jericho2EgressPortTermProfile::hwValue(entry.revision, item));
  entry.add();
}

void TapAggResourceMgrSm::writeEgressPerPortTableEmCmd(IntfId intf, bool clear) {
  TRACE(8, "TapAggResourceMgrSm::writeEgressPerPortTableEmCmd : {}", intf);
  PerPortEntry<&EtppaPerPortTable::portEmAccCmdMask> entry(*in_.egressPerPortTableEmCmd, *in_.fapPortData,
                                                           *in_.duveStatus, intf);
  const auto toolPort = in_.mivoStatus->toolPort(intf);
  const auto mvGreMode = toolPort ? toolPort->mvGreTaggingMode() : Bridging::Input::mvGreNone;
  std::optional<Jericho2EsemCmds> command;
  // MvGre tagging comes before encryption, since the port has a single command field. Modes 2 and
  // 4 take the two-tag command and every other mode except none the one-tag command.
  if (mvGreMode == 2 || mvGreMode == 4) {
    command = esemCmdMvGreTwoTags;
  } else if (mvGreMode != Bridging::Input::mvGreNone) {
    command = esemCmdMvGreOneTag;
  } else if (in_.duveStatus->forwardingEngineEncryption(entry.portMap.fapId) && !clear) {
    command = esemCmdEncryption;
  }
  if (!command) {
    entry.clear("egressPerPortTableEmCmd", intf);
    return;
  }
  TRACE(8, "Write esemCmd {} for intf {}", static_cast<U32>(*command), intf);
  entry->portEmAccCmdIs(*command);
  entry.add();
}

}  // namespace Hardware::Duve::Mivo
