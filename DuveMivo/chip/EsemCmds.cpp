/*
 * Builds the commands that insert, delete or look up entries in the two ESEM layouts, and the
 * clears that empty them. A factory wraps an entry in an EsemWriteCmd, which later reports its
 * message length for a FAP's revision and then fills the message, laying the image out for that
 * chip. The overloads of fillEntry and keyFields, with LayoutOf, hold what differs between source
 * and destination entries, so one command template serves both. The clears take another path: they
 * read a layout's application id from a scratch image and address the shared physical table by it.
 */
#include "DuveMivo/chip/EsemCmds.h"

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/registers/Mdb.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("MivoEsemCmds");

using Message = SchanAccel::schan_xmsg_user_;

// Size of the scratch image in appIdOf only; a command's image is sized by its layout's own table
// width.
constexpr U32 esemImageBytes = 24;

bool isJericho3(ChipType chipType) { return chipTypeToFapType(chipType) == fapTypeJericho3; }

/// A Jericho3 chip keeps the format and the interface as one raw value.
U64 rawData(const EsemResult& result) { return U64{result.format} << 32 | result.interface; }

// What each layout takes of its entry. `insert` says whether the result goes in too.

void fillEntry(EsemSnmpSrcDb& image, const EsemSrcEntry& entry, bool insert) {
  const bool jericho3 = isJericho3(image.chipType());
  // The two chip families keep the system port in different fields, so only the one that belongs
  // to the image's chip is set.
  jericho3 ? image.systemPortAggregateIs(entry.systemPort) : image.systemPortIs(entry.systemPort);
  image.globInLifIs(entry.globInLif);
  if (insert && jericho3) {
    // The format sits above bit 31: format 2 with interface 0x10 gives 0x200000010. It is widened
    // to 64 bits before the shift, as a shift by 32 would not fit a 32-bit value.
    image.rawDataIs(rawData(entry.result));
  } else if (insert) {
    image.sflowInputInterfaceIs(entry.result.interface);
    image.sflowInputFormatIs(entry.result.format);
  }
}

void fillEntry(EsemSnmpDestDb& image, const EsemDestEntry& entry, bool insert) {
  const bool jericho3 = isJericho3(image.chipType());
  constexpr U32 jericho3DestinationMask = 0xFFFF;
  // Destinations that differ only above bit 15 share one key on a Jericho3 chip: 0x12345 and
  // 0x2345 both become 0x2345, so a write or delete of one hits the other's entry too.
  image.destinationIs(jericho3 ? entry.destination & jericho3DestinationMask : entry.destination);
  if (insert && jericho3) {
    image.rawDataIs(rawData(entry.result));
  } else if (insert) {
    image.sflowOutputInterfaceIs(entry.result.interface);
    image.sflowOutputFormatIs(entry.result.format);
  }
}

// Both overloads return two values so that traceFill can pair them with the two key labels. A
// destination has one key field; the 0 only fills the second place, which a null label keeps out
// of the trace.
std::array<U32, 2> keyFields(const EsemSrcEntry& entry) { return {entry.systemPort, entry.globInLif}; }
std::array<U32, 2> keyFields(const EsemDestEntry& entry) { return {entry.destination, 0}; }

// Left undefined here, so that an entry type without a specialization fails to compile rather than
// picking a wrong layout.
template <class Entry>
struct LayoutOf;
template <>
struct LayoutOf<EsemSrcEntry> {
  using Type = EsemSnmpSrcDb;
};
template <>
struct LayoutOf<EsemDestEntry> {
  using Type = EsemSnmpDestDb;
};

// One write of one entry, sized and filled separately for each FAP revision. The descriptor and
// the entry are copied in, but the descriptor's trace handle and name are bare pointers, which
// must outlive the command.
template <class Entry>
class EsemWriteCmd final : public VoveDed::EmTableSchanCmdlet {
  using Layout = typename LayoutOf<Entry>::Type;

 public:
  EsemWriteCmd(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus,
               const EsemCmdDescriptor& descriptor, const Entry& entry, MivoEmDbsCmdCode emCommand)
      : EmTableSchanCmdlet(fapmask, std::move(duveStatus), esemSnmpPhysicalTable),
        descriptor_(descriptor),
        entry_(entry),
        emCommand_(emCommand) {}

  FapMaskTypeList fapMaskTypesList() const override { return descriptor_.faps(); }
  bool deletesOnly() const override { return emCommand_ == emDbsDelete; }

  U32 duve_dwc_write(const FapRevision& fapRev) const override {
    // A FAP without an MDB is fatal here, whereas one that has an MDB but lacks the layout just
    // gets length 0 below. The descriptor's FAP types must therefore keep out the former.
    QEL_ASSERT(VoveDed::Constants::fapRevMajorHasMdb(fapRev.revMajor()),
               "fap " << +fapRev.revMajor() << " does not have MDB");
    const ChipType chipType = fapRev.chipType();
    if (Layout::tableVariantCount(chipType) == 0) {
      return 0;
    }
    // The length is counted in words: those ahead of the image, then the image at this chip's
    // width. The fill places the image at the same offset and width, so the two must change
    // together.
    return Message::exactMatchImageWord + Layout::tableWidth(chipType, 0);
  }

  void fillSchanCmdlet(Message* msg, const FapRevision& fapRev, U8 coreId) const override {
    const ChipType chipType = fapRev.chipType();
    *msg = {};
    // The image is a view of the message's own buffer, not a copy, so each field set on it lands
    // directly in the message. The message has to be cleared before this, or the clear would wipe
    // the image.
    Layout image(chipType, msg->from(Message::exactMatchImageWord).data(),
                 static_cast<U16>(Layout::tableWidth(chipType, 0) * SchanAccel::wordBytes), false, 0);
    emTableInitAndFillCmd(&image, this, msg, SchanAccel::opcodeExactMatch, 0, 0, 0);
    // Only an insert carries the result; for a delete or a lookup just the key is filled in.
    fillEntry(image, entry_, emCommand_ == emDbsInsert);
    image.commandIs(mdbEmDbsCmdCode(emCommand_));
    // Checked before the text is built, so that a fill costs no formatting while the trace level
    // is off.
    if (descriptor_.trace->enabled(traceLevel)) {
      traceFill(chipType, coreId, image.command());
    }
  }

 private:
  static constexpr int traceLevel = 8;

  void traceFill(ChipType chipType, U8 coreId, U16 command) const {
    Pelto::String text = Qel::format("{} chipType: {} coreId: {} fapmask: {} command: {:#x}", descriptor_.fillName,
                                     chipType, coreId, fapmask(), command);
    const auto add = [&text](const std::array<const char*, 2>& labels, const std::array<U32, 2>& values) {
      for (std::size_t field = 0; field < labels.size(); ++field) {
        if (labels[field] != nullptr) {
          text += Qel::format(" {}: {:#x}", labels[field], values[field]);
        }
      }
    };
    add(descriptor_.keyLabels, keyFields(entry_));
    // Taken from the entry, not from the message: a delete or lookup traces its result too if the
    // labels are set, though the message does not carry it.
    add(descriptor_.resultLabels, {entry_.result.interface, entry_.result.format});
    TRACE_TO(*descriptor_.trace, traceLevel, "{}", text);
  }

  EsemCmdDescriptor descriptor_;
  Entry entry_;
  MivoEmDbsCmdCode emCommand_;
};

/// The application id that a layout's tags give its entries on one chip, with the mask that covers the field.
template <class Layout>
std::pair<U8, U8> appIdOf(ChipType chipType) {
  std::array<U8, esemImageBytes> buffer{};
  // The constructor itself tags the image, so its application id can be read back without filling
  // any field. The last two arguments match those in fillSchanCmdlet, which keeps the clear on the
  // id that the writes use.
  const Layout image(chipType, buffer.data(), esemImageBytes, false, 0);
  constexpr U32 byteMask = 0xFF;
  // The mask has one bit for each bit of the field: a length of 5 gives (1 << 5) - 1 = 0x1F. The
  // cut to a byte limits it to 0xFF.
  return {static_cast<U8>(image.appId()), static_cast<U8>(((1U << image.appIdLen()) - 1) & byteMask)};
}

/// The clear of a layout on the chips of one type, addressed to all FAPs: those of that type take it as it is sent.
template <class Layout>
void clearLayout(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& duveStatus,
                 const Pelto::Ptr<const MdbStatus>& mdbStatus, ChipType chipType) {
  const auto [appId, appIdMask] = appIdOf<Layout>(chipType);
  // Both layouts live in one physical table, so the application id and its mask are what confine
  // this clear to one of them.
  cmdBatchEnqHelper(ring, VoveDed::Utils::clearEmTable(esemSnmpPhysicalTable, appId, appIdMask, chipType,
                                                       SchanAccel::Fapmask::allFaps(), duveStatus, mdbStatus));
}

}  // namespace

Pelto::Ptr<ZoreRavurIdorav> esemSrcWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                   Pelto::Ptr<const Status> duveStatus,
                                                   const EsemCmdDescriptor& descriptor, const EsemSrcEntry& entry,
                                                   MivoEmDbsCmdCode emCommand) {
  return std::make_shared<EsemWriteCmd<EsemSrcEntry>>(fapmask, std::move(duveStatus), descriptor, entry, emCommand);
}

Pelto::Ptr<ZoreRavurIdorav> esemDestWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                    Pelto::Ptr<const Status> duveStatus,
                                                    const EsemCmdDescriptor& descriptor, const EsemDestEntry& entry,
                                                    MivoEmDbsCmdCode emCommand) {
  return std::make_shared<EsemWriteCmd<EsemDestEntry>>(fapmask, std::move(duveStatus), descriptor, entry, emCommand);
}

void clearEsemTables(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& duveStatus,
                     const Pelto::Ptr<const MdbStatus>& mdbStatus, const std::set<FapType>& fapTypes) {
  // The chip types present choose the clears; which FAPs take each is settled as it is sent, by their chip types then.
  for (const auto& [fapRev, fapmask] : duveStatus->fapRevisionFapmask) {
    const ChipType chipType = fapRev.chipType();
    if (!fapTypes.contains(chipTypeToFapType(chipType))) {
      continue;
    }
    // The source layout's count answers for both layouts; the destination layout is not asked
    // separately.
    if (EsemSnmpSrcDb::tableVariantCount(chipType) == 0) {
      TRACE(3, "No ESEM tables to clear on chipType {}", chipType);
      continue;
    }
    clearLayout<EsemSnmpSrcDb>(ring, duveStatus, mdbStatus, chipType);
    clearLayout<EsemSnmpDestDb>(ring, duveStatus, mdbStatus, chipType);
  }
}

}  // namespace Hardware::Duve::Mivo
