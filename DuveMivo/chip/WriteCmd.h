#pragma once

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/SchanUtils.h"

namespace Hardware::Duve::Mivo {

/// All that tells one kind of write from another, apart from its table and its fields.
struct WriteDescriptor {
  const char* className;
  CmdType cmdType = CmdType::none;
  FapMaskTypeList (*faps)() = fapMaskTypesListJericho2Jericho3;
  /// Where the command starts; its creator may choose another core.
  CoreInfo coreInfo = 0;
  U8 variant = 0;
  U16 arrayIndex = 0;
  U32 entry = 0;
  /// The instance, where that is not the core.
  std::optional<U16> identifier;
};

/// The one command that writes an entry of any table, or any register. `fill` sets the fields, in the message itself,
/// when the ring asks for it. It takes the accessor, or the accessor, the FAP's revision and the core. It may also have
/// - `entryOn(accessor, revision)`, for an entry that depends on the chip; without one the message stays all zero;
/// - `trace(revision, core)`, for an opening record of its own.
template <class Table, class Fill>
class WriteCmd : public DuveMivoSchanCmd {
 public:
  WriteCmd(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus, const WriteDescriptor& descriptor,
           Fill fill)
      : DuveMivoSchanCmd(fapmask, std::move(duveStatus), descriptor.cmdType),
        descriptor_(descriptor),
        fill_(std::move(fill)) {
    coreInfoIs(descriptor.coreInfo);
  }

  FapMaskTypeList fapMaskTypesList() const final { return descriptor_.faps(); }

  U32 duve_dwc_write(const FapRevision& fapRev) const final {
    return SchanAccel::schan_xmsg_user_::imageWord + Table::width(fapRev.chipType(), descriptor_.variant);
  }

  void fillSchanCmdlet(SchanAccel::schan_xmsg_user_* msg, const FapRevision& fapRev, U8 coreId) const final {
    if constexpr (requires { fill_.trace(fapRev, coreId); }) {
      fill_.trace(fapRev, coreId);
    } else {
      traceFill(descriptor_.className, msg, fapRev.chipType(), coreId);
    }
    *msg = {};
    Table table(fapRev.chipType(), nullptr, 0, false, descriptor_.variant);
    if (const std::optional<U32> entry = entryOn(table, fapRev)) {
      tableInitAndFillCmd(&table, this, msg,
                          table.isTable() ? SchanAccel::opcodeTableWrite : SchanAccel::opcodeRegisterWrite, *entry,
                          descriptor_.arrayIndex, descriptor_.identifier.value_or(coreId));
      if constexpr (std::is_invocable_v<const Fill&, Table&>) {
        fill_(table);
      } else {
        fill_(table, fapRev, coreId);
      }
    }
  }

 private:
  std::optional<U32> entryOn([[maybe_unused]] const Table& table, [[maybe_unused]] const FapRevision& fapRev) const {
    if constexpr (requires { fill_.entryOn(table, fapRev); }) {
      return fill_.entryOn(table, fapRev);
    } else {
      // A FAP id may stand for another chip by the time a queued command is sent: an entry that this chip lacks is not
      // written.
      if (table.isTable() && descriptor_.entry >= table.entries()) {
        traceBeyondTable(descriptor_.className, fapRev.chipType(), descriptor_.entry);
        return std::nullopt;
      }
      return descriptor_.entry;
    }
  }

  WriteDescriptor descriptor_;
  Fill fill_;
};

template <class Table, class Fill>
Pelto::Ptr<DuveMivoSchanCmd> writeCmd(const SchanAccel::Fapmask& fapmask, const Pelto::Ptr<const Status>& duveStatus,
                                      const WriteDescriptor& descriptor, Fill fill) {
  return std::make_shared<WriteCmd<Table, Fill>>(fapmask, duveStatus, descriptor, std::move(fill));
}

}  // namespace Hardware::Duve::Mivo
