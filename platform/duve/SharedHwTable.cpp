#include "platform/duve/SharedHwTable.h"

#include "platform/duve/Catalogue.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/SchanCmd.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve {
namespace {

using AsicUtils::AccessorClass;
using AsicUtils::Position;
using SchanAccel::schan_xmsg_user_;

/// One entry as each type of chip lays it out.
using Images = std::map<ChipType, std::vector<U8>>;

/// Writes an entry that has been filled already. A FAP of a type for which there is no image is passed over.
class EntryWriteCmd : public ZoreRavurIdorav {
 public:
  EntryWriteCmd(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus, const AccessorClass& table,
                Position position, Images images)
      : ZoreRavurIdorav(fapmask, std::move(duveStatus)),
        table_(table),
        position_(position),
        images_(std::move(images)) {
    coreInfoIs(allCores);
  }

  U32 duve_dwc_write(const FapRevision& fapRev) const override {
    const auto image = images_.find(fapRev.chipType());
    return image == images_.end()
               ? 0
               : schan_xmsg_user_::imageWord + static_cast<U32>(image->second.size()) / SchanAccel::wordBytes;
  }

  void fillSchanCmdlet(schan_xmsg_user_* msg, const FapRevision& fapRev, U8 coreId) const override {
    Position position = position_;
    position.identifier = coreId;
    const auto address = table_.address(fapRev.chipType(), position);
    QEL_ASSERT(address, table_.name() << " has no entry " << position.tableEntry << " on core " << coreId);

    const std::vector<U8>& image = images_.at(fapRev.chipType());
    fillCmdletHeader(msg, SchanAccel::opcodeTableWrite, address->accType, address->dstBlk,
                     static_cast<U32>(image.size()));
    msg->word[schan_xmsg_user_::addressWord] = address->schanAddr;
    std::ranges::copy(image, msg->from(schan_xmsg_user_::imageWord).begin());
  }

 private:
  const AccessorClass& table_;
  const Position position_;
  const Images images_;
};

SnifActionIndex snifActionIndexOf(const TableIndex& index, const SchanAccel::Fapmask& fapmask) {
  QEL_ASSERT(index.outerIndex < snifTypeNone_, "Unhandled SnifType: " << index.outerIndex);
  return {static_cast<SnifType>(index.outerIndex), SnifProfile(index.innerIndex), fapmask};
}

}  // namespace

DuveSharedHwTable::DuveSharedHwTable(Pelto::String name, AppId appId, Pelto::Ptr<const Status> duveStatus)
    : HwTableBase(std::move(name)), appId_(appId), duveStatus_(std::move(duveStatus)) {}

void DuveSharedHwTable::writeCmds(const Pelto::Ptr<SchanAccel::SchanCmds>& batch, const TableIndex& index,
                                  const SchanAccel::Fapmask& fapmask) const {
  const AccessorClass* table = AsicUtils::Catalogue::find(accessorName());
  QEL_ASSERT(table, "no accessor class " << accessorName());

  std::map<U8, Images> imagesByVariant;
  for (const auto& [revision, faps] : duveStatus_->fapRevisionFapmask) {
    if ((faps & fapmask).empty()) {
      continue;
    }
    const ChipType chipType = revision.chipType();
    for (U8 variant = 0; variant < table->variantCount(chipType); ++variant) {
      if (!writesVariant(variant)) {
        continue;
      }
      const U32 len = table->create(chipType, variant)->width() * SchanAccel::wordBytes;
      std::vector<U8>& image = imagesByVariant[variant][chipType] = std::vector<U8>(len);
      fill({image.data(), len, chipType, variant, index, fapmask});
    }
  }

  Position position = positionOf(index);
  for (auto& [variant, images] : imagesByVariant) {
    position.variant = variant;
    batch->cmdEnq(std::make_shared<EntryWriteCmd>(fapmask, duveStatus_, *table, position, std::move(images)));
  }
}

Position SnifActionHwTable::positionOf(const TableIndex& index) const {
  return {.arrayIndex = static_cast<U16>(index.outerIndex), .tableEntry = index.innerIndex};
}

void SnifActionHwTable::fill(const Entry& entry) const {
  setSnifActionFields(entry.buf, entry.chipType, entry.len, snifActionIndexOf(entry.index, entry.fapmask));
}

Position SnifSysHeaderInfoHwTable::positionOf(const TableIndex& index) const {
  // The chip keeps the profiles in the order snoop, sample, mirror, which is not that of the types' numbers.
  constexpr U32 profiles = SnifProfile::max + 1;
  const U32 firstEntry = index.outerIndex == snifTypeSample_   ? profiles
                         : index.outerIndex == snifTypeMirror_ ? 2 * profiles
                                                               : 0;
  return {.tableEntry = firstEntry + index.innerIndex};
}

void SnifSysHeaderInfoHwTable::fill(const Entry& entry) const {
  setSnifSysHeaderInfoFields(entry.buf, entry.chipType, entry.len, snifActionIndexOf(entry.index, entry.fapmask),
                             entry.variant);
}

Position TrapIdHwTable::positionOf(const TableIndex& index) const { return {.tableEntry = index.outerIndex}; }

void TrapIdHwTable::fill(const Entry& entry) const {
  setTrapFields(entry.buf, entry.chipType, entry.len, entry.index, entry.fapmask, entry.variant);
}

}  // namespace Hardware::Duve
