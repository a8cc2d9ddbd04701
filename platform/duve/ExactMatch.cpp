/*
 * Builds the accelerator commands that change the chips' exact-match tables, and keeps the
 * software copy of the congestion-mirroring entries. Both commands derive from one base, which
 * adds the table id to messages whose contents they fill themselves. The software table is
 * separate from the commands: adding an entry to it updates the map and the shared-memory shadow
 * but builds no command, so a caller has to do both.
 */
#include "platform/duve/ExactMatch.h"

#include "platform/duve/CmdRing.h"
#include "platform/duve/Veldra.h"

using SchanAccel::Fapmask;
using Message = SchanAccel::schan_xmsg_user_;

namespace VoveDed {

EmTableSchanCmdlet::EmTableSchanCmdlet(const Fapmask& fapmask, Pelto::Ptr<const Hardware::Duve::Status> duveStatus,
                                       PhysicalTableId tableId, Hardware::Duve::CoreInfo coreInfo)
    : ZoreRavurIdorav(fapmask, std::move(duveStatus)), tableId_(tableId) {
  coreInfoIs(coreInfo);
}

void EmTableSchanCmdlet::fillCmdlet(Message* msg, const SchanAccel::Cmdlet& cmdlet) const {
  ZoreRavurIdorav::fillCmdlet(msg, cmdlet);
  // Written after the base class has filled the message, so that its filling cannot overwrite the
  // table id.
  msg->word[Message::addressWord] = tableId_;
}

namespace Constants {

bool fapRevMajorHasMdb(Hardware::Duve::FapRevMajor revMajor) {
  constexpr Hardware::Duve::FapRevMajor firstWithMdb = 6;
  // Revision 3, which is Jericho, gives false, as does the zero revision of an unknown chip.
  return revMajor >= firstWithMdb;
}

}  // namespace Constants

namespace Utils {
namespace {

class ClearEmTableCmd final : public EmTableSchanCmdlet {
 public:
  ClearEmTableCmd(const Fapmask& fapmask, Pelto::Ptr<const Hardware::Duve::Status> duveStatus, PhysicalTableId tableId,
                  U8 appId, U8 appIdMask, Hardware::ChipType chipType)
      : EmTableSchanCmdlet(fapmask, std::move(duveStatus), tableId),
        appId_(appId),
        appIdMask_(appIdMask),
        chipType_(chipType) {}

  bool deletesOnly() const override { return true; }

  // Asked as the command is sent: the chip under a FAP id may have changed since the command was built.
  U32 duve_dwc_write(const Hardware::Duve::FapRevision& fapRev) const override {
    // The major revision alone is not enough: BCM88480_A0 and BCM88480_B0 share revision 10, yet a
    // command built for one must not reach the other. A size of 0 passes the FAP over.
    return Constants::fapRevMajorHasMdb(fapRev.revMajor()) && fapRev.chipType() == chipType_ ? Message::flushWords : 0;
  }

  void fillSchanCmdlet(Message* msg, const Hardware::Duve::FapRevision&, U8) const override {
    // Counts from the application id word to the end of the message, so the words ahead of it are
    // left out.
    constexpr U32 dataBytes = (Message::flushWords - Message::flushAppIdWord) * SchanAccel::wordBytes;
    fillCmdletHeader(msg, SchanAccel::opcodeExactMatchFlush, 0, 0, dataBytes);
    msg->word[Message::flushAppIdWord] = appId_;
    msg->word[Message::flushAppIdMaskWord] = appIdMask_;
  }

 private:
  U8 appId_;
  U8 appIdMask_;
  Hardware::ChipType chipType_;
};

}  // namespace

Pelto::Ptr<SchanAccel::SchanCmds> clearEmTable(PhysicalTableId tableId, U8 appId, U8 appIdMask,
                                               Hardware::ChipType chipType, const Fapmask& fapmask,
                                               Pelto::Ptr<const Hardware::Duve::Status> duveStatus,
                                               const Pelto::Ptr<const Hardware::Duve::MdbStatus>&) {
  auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(std::make_shared<ClearEmTableCmd>(fapmask, std::move(duveStatus), tableId, appId, appIdMask, chipType));
  return batch;
}

}  // namespace Utils

}  // namespace VoveDed

namespace Hardware::Duve {
namespace {

// The command takes bits 0 to 8, the key 9 to 40 and the payload 64 to 95. That makes 96 bits, or
// three 32-bit words, so `exemEntryWords` must grow with any field placed beyond them.
constexpr AsicUtils::FieldInfo commandField{.name = "command", .offset = 0, .width = 9};
constexpr AsicUtils::FieldInfo keyField{.name = "key", .offset = 9, .width = 32};
constexpr AsicUtils::FieldInfo payloadField{.name = "payload", .offset = 64, .width = 32};
constexpr U32 exemEntryWords = 3;

class ExemWriteCmd final : public VoveDed::EmTableSchanCmdlet {
 public:
  ExemWriteCmd(const Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus, const ExemEntry& entry, EmCmdType cmdType)
      : EmTableSchanCmdlet(fapmask, std::move(duveStatus), ExemEntry::physicalTable),
        entry_(entry),
        cmdType_(cmdType) {}

  U32 dwc_write() const override { return Message::exactMatchImageWord + exemEntryWords; }
  // Whatever is not an add counts as a delete; `fillSchanCmdlet` makes the same test when it picks
  // the command, and the two must agree.
  bool deletesOnly() const override { return cmdType_ != emCmdAdd; }

  void fillSchanCmdlet(Message* msg, const FapRevision&, U8) const override {
    fillCmdletHeader(msg, SchanAccel::opcodeExactMatch, 0, 0, exemEntryWords * SchanAccel::wordBytes);
    // Field offsets count from the start of the entry's image, not of the message, hence the
    // shifted pointer. Each number is first placed at bit 0 of a scratch value, from which
    // `encode` moves it to the field's offset.
    const auto put = [image = msg->from(Message::exactMatchImageWord)](const AsicUtils::FieldInfo& field, U32 number) {
      Raw1024 value;
      value.bitsIs(0, field.width, number);
      field.encode(image, value);
    };
    put(commandField, cmdType_ == emCmdAdd ? VoveDed::emInsert : VoveDed::emDelete);
    put(keyField, entry_.key.key);
    put(payloadField, entry_.payload.word());
  }

 private:
  ExemEntry entry_;
  EmCmdType cmdType_;
};

/// An entry in the hardware shadow; all zeros where there is none.
struct ShadowEntry {
  // The struct is copied to shared memory byte for byte, so the order and size of its members are
  // the format that readers see.
  Fapmask fapmask;
  U32 key = 0;
  U32 payload = 0;
};

}  // namespace

std::vector<AsicUtils::FieldInfo> ExemEntry::fields() { return {commandField, keyField, payloadField}; }

Pelto::Ptr<ZoreRavurIdorav> exemWriteCmdFactory(const Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus,
                                                const ExemEntry& entry, EmCmdType cmdType) {
  return std::make_shared<ExemWriteCmd>(fapmask, std::move(duveStatus), entry, cmdType);
}

// Covers the full capacity, however few entries there are. An entry takes 16 bytes of mask and two
// words of 4, so a table of 4 takes 96 bytes.
U32 ExemTableMirrorOnCongestion::size() const { return maxEntries_ * U32{sizeof(ShadowEntry)}; }

void ExemTableMirrorOnCongestion::addExemEntry(const ExemKeyCongestion& key,
                                               const ExemPayloadMirrorActionProfile& payload) {
  // `ExemKeyCongestion::key` is one constant, so the map holds at most one entry: a second add
  // replaces the first, even if its FAPs differ.
  exemEntry_.insert_or_assign(key.key, ExemEntry{key, payload});
  updateShadow();
}

void ExemTableMirrorOnCongestion::deleteExemEntry(const ExemKeyCongestion& key) {
  // Erasing an absent key changes nothing, though the shadow is still rewritten.
  exemEntry_.erase(key.key);
  updateShadow();
}

void ExemTableMirrorOnCongestion::updateShadow() const {
  std::vector<ShadowEntry> shadow;
  for (const auto& [key, entry] : exemEntry_) {
    shadow.push_back({entry.key.fapmask(), key, entry.payload.word()});
  }
  // Pads with zero entries up to the capacity. The write below reads `size()` bytes from this
  // vector, and the zeros wipe entries that have since been deleted.
  shadow.resize(maxEntries_);
  // Without a chunk the entries live in the map alone; one attached later is filled at the next
  // add or delete.
  if (veldraChunk()) {
    veldraChunk()->write(veldraOffset(), shadow.data(), size());
  }
}

}  // namespace Hardware::Duve
