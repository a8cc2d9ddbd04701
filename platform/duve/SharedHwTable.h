#pragma once

#include "platform/duve/ChipType.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/SnifProfile.h"

// The chip tables whose entries are divided among several applications. The platform knows where an entry lies and
// writes it; the application that owns the entry says what it holds.

namespace AsicUtils {
struct Position;
}

namespace SchanAccel {
class SchanCmds;
}

namespace Hardware::Duve {

struct Status;

using AppId = U8;
/// All that copies packets is one application.
inline constexpr AppId appIdMirroring = 6;

/// An entry of a shared table. What the two numbers mean is the table's.
struct TableIndex {
  U32 outerIndex = 0;
  U32 innerIndex = 0;

  QEL_FIELDS(outerIndex, innerIndex);
};

/// An entry of the two sniff tables, on some FAPs. It is written on all their cores.
struct SnifActionIndex {
  TableIndex tableIndex() const { return {snifType, snifProfile}; }

  SnifType snifType = snifTypeNone_;
  SnifProfile snifProfile;
  SchanAccel::Fapmask fapmask;

  QEL_FIELDS(snifType, snifProfile, fapmask);
};

class DuveSharedHwTable : public SchanAccel::HwTableBase {
 public:
  DuveSharedHwTable(Pelto::String name, AppId appId, Pelto::Ptr<const Status> duveStatus);

  AppId appId() const { return appId_; }
  const Pelto::Ptr<const Status>& duveStatus() const { return duveStatus_; }

  /// Appends the writes of one entry, in every variant of the table, on all cores of those FAPs of the mask that are
  /// present and have the table. The entry is filled now, so later changes of its owner's state do not reach it.
  void writeCmds(const Pelto::Ptr<SchanAccel::SchanCmds>& batch, const TableIndex& index,
                 const SchanAccel::Fapmask& fapmask) const;

 protected:
  /// A zeroed image for a subclass to fill. The mask is the whole one that `writeCmds` was given.
  struct Entry {
    U8* buf;
    U32 len;
    ChipType chipType;
    U8 variant;
    const TableIndex& index;
    const SchanAccel::Fapmask& fapmask;
  };

 private:
  virtual std::string_view accessorName() const = 0;
  virtual AsicUtils::Position positionOf(const TableIndex& index) const = 0;
  virtual void fill(const Entry& entry) const = 0;
  /// Whether the owner writes that copy of the table.
  virtual bool writesVariant(U8 /*variant*/) const { return true; }

  const AppId appId_;
  const Pelto::Ptr<const Status> duveStatus_;
};

/// Where a sniffed copy goes. Its index is (sniff type, profile).
class SnifActionHwTable : public DuveSharedHwTable {
 public:
  using DuveSharedHwTable::DuveSharedHwTable;

  virtual void setSnifActionFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index) const = 0;

 private:
  std::string_view accessorName() const final { return "SnifActionTable"; }
  AsicUtils::Position positionOf(const TableIndex& index) const final;
  void fill(const Entry& entry) const final;
};

/// Which system headers a sniffed copy carries. Its index is (sniff type, profile).
class SnifSysHeaderInfoHwTable : public DuveSharedHwTable {
 public:
  using DuveSharedHwTable::DuveSharedHwTable;

  virtual void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                          U8 variant) const = 0;

 private:
  std::string_view accessorName() const final { return "SnifSysHeaderInfoTable"; }
  AsicUtils::Position positionOf(const TableIndex& index) const final;
  void fill(const Entry& entry) const final;
};

/// What becomes of a trapped packet. Its index is (trap id, 0).
class TrapIdHwTable : public DuveSharedHwTable {
 public:
  using DuveSharedHwTable::DuveSharedHwTable;

  virtual void setTrapFields(U8* buf, ChipType chipType, U32 len, const TableIndex& trapId,
                             const SchanAccel::Fapmask& fapmask, U8 variant) const = 0;

 private:
  std::string_view accessorName() const final { return "FwdActProfileTable"; }
  AsicUtils::Position positionOf(const TableIndex& index) const final;
  void fill(const Entry& entry) const final;
};

}  // namespace Hardware::Duve
