#pragma once

#include <map>

#include "platform/duve/Catalogue.h"
#include "platform/duve/HwShadow.h"
#include "platform/duve/SchanCmd.h"

// The chips' exact-match databases, whose entries are found by key.

namespace Hardware::Duve {
struct MdbStatus;
}  // namespace Hardware::Duve

namespace SchanAccel {
class SchanCmds;
}  // namespace SchanAccel

namespace VoveDed {

using PhysicalTableId = U8;

/// The field "command" of an entry.
enum EmCommand : U16 { emLookup = 0, emInsert = 0x120, emDelete = 0x140 };

/// The base of the commands on an exact-match table. It names the table in each message that the subclass has filled.
class EmTableSchanCmdlet : public Hardware::Duve::ZoreRavurIdorav {
 public:
  EmTableSchanCmdlet(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Hardware::Duve::Status> duveStatus,
                     PhysicalTableId tableId, Hardware::Duve::CoreInfo coreInfo = 0);

  PhysicalTableId tableId() const { return tableId_; }
  void fillCmdlet(SchanAccel::schan_xmsg_user_* msg, const SchanAccel::Cmdlet& cmdlet) const final;

 private:
  PhysicalTableId tableId_;
};

namespace Constants {

/// Whether the chips of a major revision keep their exact-match tables in the modular database: Jericho2 on.
bool fapRevMajorHasMdb(Hardware::Duve::FapRevMajor revMajor);

}  // namespace Constants

namespace Utils {

/// A batch of one command, which deletes on each FAP of the mask every entry of the physical table whose application
/// id matches `appId` under `appIdMask`: every entry of the layouts that carry that id, whoever wrote them. Layouts
/// tag their entries per chip type, so only FAPs whose chip is `chipType` take the command, as its messages are made.
Pelto::Ptr<SchanAccel::SchanCmds> clearEmTable(PhysicalTableId tableId, U8 appId, U8 appIdMask,
                                               Hardware::ChipType chipType, const SchanAccel::Fapmask& fapmask,
                                               Pelto::Ptr<const Hardware::Duve::Status> duveStatus,
                                               const Pelto::Ptr<const Hardware::Duve::MdbStatus>& mdbStatus);

}  // namespace Utils

}  // namespace VoveDed

namespace Hardware::Duve {

/// What a congested packet is looked up by in the egress exact-match table (EXEM), and the FAPs that hold the entry.
class ExemKeyCongestion {
 public:
  static constexpr U32 key = 1;

  const SchanAccel::Fapmask& fapmask() const { return fapmask_; }
  void fapmaskIs(const SchanAccel::Fapmask& fapmask) { fapmask_ = fapmask; }

 private:
  SchanAccel::Fapmask fapmask_;
};

/// The result that mirrors a packet.
class ExemPayloadMirrorActionProfile {
 public:
  explicit ExemPayloadMirrorActionProfile(U8 actionProfile)
      : word_((actionProfile & profileMask) << profileOffset | mirrorResult) {}

  U32 word() const { return word_; }

 private:
  static constexpr U32 mirrorResult = 2;
  static constexpr U32 profileOffset = 6;
  static constexpr U32 profileMask = 0xF;

  U32 word_;
};

struct ExemEntry {
  static constexpr VoveDed::PhysicalTableId physicalTable = 12;
  /// The entry has no accessor class: these stand in for its name and its fields, which are the same on every chip.
  static constexpr const char* layoutName = "ExemEntry";
  static std::vector<AsicUtils::FieldInfo> fields();

  ExemKeyCongestion key;
  ExemPayloadMirrorActionProfile payload;
};

enum EmCmdType : U8 { emCmdDelete = 0, emCmdAdd = 1 };

Pelto::Ptr<ZoreRavurIdorav> exemWriteCmdFactory(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus,
                                                const ExemEntry& entry, EmCmdType cmdType);

/// The software copy of the EXEM entries of congestion mirroring. An entry is known by its key, whatever its FAPs.
class ExemTableMirrorOnCongestion : public HwTableBase {
 public:
  ExemTableMirrorOnCongestion(Pelto::String name, U32 maxEntries)
      : HwTableBase(std::move(name)), maxEntries_(maxEntries) {}

  U32 size() const override;

  const std::map<U32, ExemEntry>& exemEntry() const { return exemEntry_; }
  /// Replaces an entry of the same key.
  void addExemEntry(const ExemKeyCongestion& key, const ExemPayloadMirrorActionProfile& payload);
  void deleteExemEntry(const ExemKeyCongestion& key);

 private:
  void updateShadow() const;

  U32 maxEntries_;
  std::map<U32, ExemEntry> exemEntry_;
};

/// The entries are laid out alike on every chip, so the status is not consulted.
inline Pelto::Ptr<ExemTableMirrorOnCongestion> exemTableMirrorOnCongestionFactory(const Pelto::String& name,
                                                                                  const Pelto::Ptr<const Status>&,
                                                                                  U32 maxEntries) {
  return std::make_shared<ExemTableMirrorOnCongestion>(name, maxEntries);
}

}  // namespace Hardware::Duve
